/*
 * Drives the message box, the more menu and the about box through their real widgets under QtTest.
 * It checks exec results, sizes, attributes, child widgets found by object name, and label texts.
 * Clicks inside a modal dialog are queued with onNextModal before exec is called, because exec
 * blocks until the dialog closes. Links that the menu opens over https go to the catcher field,
 * which is installed once in initTestCase, so its opened list builds up across the test functions
 * in the order they run.
 */
#include "AboutDialog.h"
#include "CShadowWindow.h"
#include "WindowWaits.h"
#include "MessageBoxDialog.h"
#include "ModalDriver.h"
#include "MoreDialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

// Receives what the menu hands to the desktop instead of starting a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Every URL handed to the slot, in arrival order; it is never cleared, so later checks also
    // see the entries of earlier test functions.
    QList<QUrl> opened;

public slots:
    // Named by the string "open" when registered as the https handler, so it must stay a slot
    // taking one const QUrl& argument.
    void open(const QUrl &url) { opened << url; }
};

class TestSharedDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messageBoxResults_data();
    void messageBoxResults();
    void messageBoxTexts();
    void moreMenuAbout();
    void moreMenuServiceAddress();
    void aboutBoxShowsTheVersion();

private:
    UrlCatcher catcher;
};

void TestSharedDialogs::initTestCase()
{
    // Registered before any test runs; the handler object lives as long as the test object, since
    // catcher is a member of it.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
}

void TestSharedDialogs::messageBoxResults_data()
{
    // Each row gives the object name of the button to click, or "escape" for a key press, with the
    // exec result expected; only btn_ok accepts.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("确定") << "btn_ok" << int(QDialog::Accepted);
    QTest::newRow("取消") << "btn_cancel" << int(QDialog::Rejected);
    QTest::newRow("close button") << "btn_close" << int(QDialog::Rejected);
    QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
}

void TestSharedDialogs::messageBoxResults()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    MessageBoxDialog box(nullptr);
    box.setMessage(QStringLiteral("确定删除吗？"),
                   QStringLiteral("只会删除该条记录，本地文件不会删除"));
    // Set up before exec, which runs its own event loop and returns only once the dialog closes;
    // how is captured by value because the lambda runs later.
    onNextModal([how](QWidget *modal) {
        if (how == QLatin1String("escape"))
            QTest::keyClick(modal, Qt::Key_Escape);
        else if (auto *button = modal->findChild<QPushButton *>(how))
            QTest::mouseClick(button, Qt::LeftButton);
    });
    QCOMPARE(box.exec(), result);
}

void TestSharedDialogs::messageBoxTexts()
{
    MessageBoxDialog box(nullptr);
    QCOMPARE(box.windowTitle(), QStringLiteral("Dialog"));
    // The fixed size is checked here before show and again after it, so showing must not resize
    // the box.
    QCOMPARE(box.size(), QSize(416, 212));
    QVERIFY(box.testAttribute(Qt::WA_TranslucentBackground));
    // Translucent with no shadow object, the reverse of the more menu, which has a shadow but an
    // opaque background.
    QCOMPARE(box.shadow(), nullptr);
    // Each listed object name must exist as a QWidget descendant; the name itself is the failure
    // message, so the missing one is reported.
    for (const char *name : {"widgeMain1212", "widget", "widget_2", "widget_3", "widget_5",
                             "widget_6", "img_tipsicon", "btn_close", "btn_ok", "btn_cancel"})
        QVERIFY2(box.findChild<QWidget *>(QLatin1String(name)), name);
    QCOMPARE(box.findChild<QPushButton *>(QStringLiteral("btn_ok"))->text(),
             QStringLiteral("确定"));
    QCOMPARE(box.findChild<QPushButton *>(QStringLiteral("btn_cancel"))->text(),
             QStringLiteral("取消"));

    // An empty tips text must yield an empty label_tips, while the main text lands in label.
    box.setMessage(QStringLiteral("确定清空吗？"), QString());
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("label"))->text(),
             QStringLiteral("确定清空吗？"));
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("label_tips"))->text(), QString());
    box.show();
    QCOMPARE(box.size(), QSize(416, 212));
    // The pictures of the close button and the tips icon are in the resources.
    QVERIFY(!QPixmap(QStringLiteral(":/Resources/public/icon_public_close.png")).isNull());
    // The tips icon must load at 24 by 24 pixels.
    QCOMPARE(QPixmap(QStringLiteral(":/Resources/icon/icon_pop-up_tips.png")).size(),
             QSize(24, 24));
}

void TestSharedDialogs::moreMenuAbout()
{
    // Built with an empty service address; it must be a popup with a shadow and an opaque
    // background, and it is shown and waited for until exposed so the later click reaches a mapped
    // window.
    MoreDialog menu(nullptr, QString());
    QVERIFY(menu.windowFlags() & Qt::Popup);
    QVERIFY(!menu.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(menu.shadow());
    QCOMPARE(menu.size(), QSize(126, 108));
    menu.show();
    QVERIFY(waitForExposed(&menu));

    // The slot records visibility at the moment of emission: the signal must fire once while the
    // menu is still open, and the menu hides only afterwards.
    bool openWhenSignalled = false;
    int signals_ = 0;
    connect(&menu, &MoreDialog::ShowAboutWndSignal, this, [&] {
        ++signals_;
        openWhenSignalled = menu.isVisible();
    });
    QTest::mouseClick(menu.findChild<QPushButton *>(QStringLiteral("btn_About")), Qt::LeftButton);
    QCOMPARE(signals_, 1);
    QVERIFY(openWhenSignalled);
    QVERIFY(!menu.isVisible());

    menu.show(); // hidden, not destroyed: it opens again
    QVERIFY(menu.isVisible());
}

void TestSharedDialogs::moreMenuServiceAddress()
{
    // The address given at construction is what clicking btn_KeFu must hand to the desktop; the
    // catcher records it instead of a browser opening, and the menu hides.
    const QString address = QStringLiteral("https://help.quorvane.test/kefu?from=app");
    MoreDialog menu(nullptr, address);
    menu.show();
    QTest::mouseClick(menu.findChild<QPushButton *>(QStringLiteral("btn_KeFu")), Qt::LeftButton);
    QVERIFY(!menu.isVisible());
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(address)});

    // With an empty address the click still hides the menu but opens nothing, so the catcher still
    // holds just the one URL from above.
    MoreDialog empty(nullptr, QString());
    empty.show();
    QTest::mouseClick(empty.findChild<QPushButton *>(QStringLiteral("btn_KeFu")), Qt::LeftButton);
    QVERIFY(!empty.isVisible());
    QCOMPARE(catcher.opened.size(), 1);
    QCOMPARE(empty.serviceUrl(), QString());
}

void TestSharedDialogs::aboutBoxShowsTheVersion()
{
    // Size, product name and version label are compared exactly.
    AboutDialog about(nullptr);
    QCOMPARE(about.size(), QSize(360, 386));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("label_ProgramName"))->text(),
             QStringLiteral("Quorvane"));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("label_version"))->text(),
             QStringLiteral("版本：5.16.1.0"));
    // Its texts are Chinese, as all of the program's are: the product's name is its one word
    // in Latin letters.
    QVERIFY(about.findChild<QLabel *>(QStringLiteral("label_copyright"))
                ->text()
                .contains(QStringLiteral("版权所有")));
    // Once the product name is removed, no label text may contain a Latin letter; the full label
    // text is the failure message.
    for (const QLabel *label : about.findChildren<QLabel *>()) {
        const QString text = label->text().remove(QStringLiteral("Quorvane"));
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                 qPrintable(label->text()));
    }
    QCOMPARE(QPixmap(QStringLiteral(":/Resources/icon/icon_about_logo.png")).size(), QSize(74, 74));
    // Closing through btn_close must end exec with Rejected.
    onNextModal([](QWidget *modal) {
        if (auto *close = modal->findChild<QPushButton *>(QStringLiteral("btn_close")))
            QTest::mouseClick(close, Qt::LeftButton);
    });
    QCOMPARE(about.exec(), int(QDialog::Rejected));
}

QTEST_MAIN(TestSharedDialogs)
#include "tst_SharedDialogs.moc"
