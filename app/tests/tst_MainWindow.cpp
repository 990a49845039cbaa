/*
 * Drives the real MainWindow, its pages, account popup and dialogs, against a scripted
 * StubServiceServer, checking navigation, sign-in state from a stored token, help-link storage,
 * exit confirmation, the more menu, the about box, logout, form geometry, navigation styles and
 * splash timing. RequestWatch, an application-wide event filter, counts the queued calls reaching
 * UserNetRequest and HelpUrlRequest objects, so cleanup and storeFetchesDone can wait until every
 * request a case started has run and been answered. init clears the config file and re-scripts
 * /v1/user/info and /v1/config before each case, and cleanup closes popups, hides top-level
 * widgets, destroys the window and then waits for those requests. Modal dialogs are handled by
 * callbacks handed to onNextModal or watchNextModal before the click that opens them.
 */
#include "AboutDialog.h"
#include "AccountTestEnvironment.h"
#include "DimOverlay.h"
#include "WindowWaits.h"
#include "HelpUrlRequest.h"
#include "ImageWordButton.h"
#include "MainWindow.h"
#include "MemberCenterDialog.h"
#include "ModalDriver.h"
#include "MoreDialog.h"
#include "SettingsStore.h"
#include "StartDialog.h"
#include "StubServiceServer.h"
#include "UserInfoManage.h"
#include "UserNetRequest.h"
#include "WechatLoginDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Registers the reply type so it can be a QTest data column, as in loginStateFromStoredToken_data
// and helpLinkStorage_data.
Q_DECLARE_METATYPE(StubServiceServer::Reply)

namespace {

// The bound of a wait on the window's requests to the stand-in service and their answers:
// seconds on a machine at load 30, so the bound is a safety net only.
const int kWaitMs = 60000;

// The name label's text before any fetch has answered; a token the service rejects leaves it
// shown, and nameOnceFetched waits for it to change.
const QString placeholderName = QStringLiteral("用户0906");
// Compared as an exact string, so any change to the window's signed-in style sheet, spacing
// included, fails the comparison: the head portrait picture and no text.
const QString signedInLoginStyle =
    QStringLiteral("#btn_login{background:transparent;border-image: "
                   "url(:/Resources/table/table_head_portrait_small.png);}");
// The signed-out look compared exactly: a text button with its own hover and pressed colours.
const QString signedOutLoginStyle =
    QStringLiteral("#btn_login{background:transparent;font: 14px \"Microsoft YaHei UI\";color: "
                   "#333333;}#btn_login:hover{color:#389BFD;}#btn_login:pressed{color:#2C7CCA;}");

// A successful user-info body with the nickname spliced in as is: userDetails("小明") gives
// {"code":0,"data":{"id":906,"nickname":"小明"}}.
StubServiceServer::Reply userDetails(const QByteArray &nickname)
{
    return StubServiceServer::json("{\"code\":0,\"data\":{\"id\":906,\"nickname\":\"" + nickname +
                                   "\"}}");
}

// The widget set on the given row of the left navigation list, cast to ImageWordButton; row 0
// holds the PDF-to-file button and row 1 the file-to-PDF one.
ImageWordButton *navigationButton(MainWindow *window, int row)
{
    auto *list = child<QListWidget>(window, "listWidget_LeftFunction");
    return qobject_cast<ImageWordButton *>(list->itemWidget(list->item(row)));
}

// Both conditions together mark the selected button: hover turned off, and its current style equal
// to its selected style.
bool isSelectedLook(ImageWordButton *button)
{
    return !button->hoverEnabled() && button->currentStyle() == button->selectedStyle();
}

// Assembles the three-rule style sheet expected of a navigation button;
// navigationButtonsCarryTheirStyles also checks row 0 against a literal, so an error here cannot
// hide a matching error in the window.
QString navigationStyle(const QString &icon, const QString &textColour, const QString &background)
{
    return "#label_icon{image: url(" + icon +
           ");}#label_text{font: 14px \"Microsoft YaHei UI\";color: " + textColour +
           ";}#widget{background-color: " + background + ";border-radius: 4px;}";
}

// The first DimOverlay among the window's descendants, found by type rather than by name.
QWidget *dimOverlay(MainWindow *window)
{
    return window->findChild<DimOverlay *>();
}

// Delivers Enter straight to the widget, so hover handlers run synchronously without moving the
// real cursor.
void sendEnter(QWidget *widget)
{
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(widget, &enter);
}

// Follows the requests that the window and the user-details store send to the service. Each
// is a thread that only posts its start to its object in this thread, where the request then
// runs and waits for its answer: seen as that start arrives, the store's worker is caught,
// and the help-link requests that have run are counted.
class RequestWatch : public QObject
{
public:
    // Installed on the application object, the filter sees events for every object in the process,
    // including request objects created deep inside the window and the store.
    RequestWatch() { QCoreApplication::instance()->installEventFilter(this); }
    // Removed on destruction so the application never calls a filter that no longer exists.
    ~RequestWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    // A QPointer reads as null once the request object is deleted, which storeFetchesDone treats
    // as not done.
    QPointer<UserNetRequest> storeRequest;
    int storeCalls = 0; // queued calls the store's worker has had here
    // Compared with m_windowsBuilt in cleanup and reset in init; each window built sends one
    // help-link request.
    int helpLinkRuns = 0;

protected:
    // QEvent::MetaCall is how queued slot calls are delivered, so each start posted to a request
    // object is counted here before it runs.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall) {
            if (auto *request = qobject_cast<UserNetRequest *>(watched)) {
                storeRequest = request;
                ++storeCalls;
            } else if (qobject_cast<HelpUrlRequest *>(watched))
                ++helpLinkRuns;
        }
        // Returning false lets every event through unchanged; the filter only counts.
        return false;
    }
};

// Records whether the dim overlay was still shown when the window got its close event.
class CloseWatcher : public QObject
{
public:
    // The filter sits on the window only, and the watcher lives on the test's stack for less time
    // than the window.
    explicit CloseWatcher(MainWindow *window) : window(window) { window->installEventFilter(this); }

    bool closeSeen = false;
    bool overlayVisibleAtClose = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The overlay is sampled at the moment the close event arrives, so exitConfirmation can
        // require it to be hidden before the window closes.
        if (watched == window && event->type() == QEvent::Close) {
            closeSeen = true;
            overlayVisibleAtClose = dimOverlay(window)->isVisible();
        }
        // Never blocks the close; the test checks what the window does with it.
        return false;
    }

private:
    MainWindow *window;
};

} // namespace

// The real main window, with its pages and account services, against a stand-in service.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Builds the user-details store and waits out its first fetch here, so that fetch cannot land
    // in the first test case.
    void initTestCase()
    {
        // Plain HTTP server; every service address used below points at it.
        QVERIFY(m_service.startPlain());
        m_service.script("/v1/user/info", {userDetails("小明")});
        m_service.script("/v1/config", {StubServiceServer::json("{\"qqUrl\":\"\"}")});
        // Before anything builds the user-details store, which keeps the address it is given.
        pointServicesAt(m_service);
        // Starts the store with no stored token, user id or help link.
        QFile::remove(configFilePath());
        QSignalSpy firstFetch(UserInfoManage::instance(), &UserInfoManage::GetUserInfoResultSignal);
        // The first access to UserInfoManage::instance() above starts a fetch; the spy must exist
        // before that fetch answers.
        QVERIFY(firstFetch.wait(kWaitMs));
    }

    // Runs before every case so each sees the same config and scripted replies.
    void init()
    {
        // No stored token, help link or folder survives from the case before.
        QFile::remove(configFilePath());
        m_service.script("/v1/user/info", {userDetails("小明")});
        m_service.script("/v1/config", {StubServiceServer::json("{\"qqUrl\":\"\"}")});
        // Later requestsFor counts cover only this case's requests.
        m_service.clearLog();
        // Both counters feed the wait in cleanup.
        m_windowsBuilt = 0;
        m_requests.helpLinkRuns = 0;
    }

    // Order matters: modals and popups go first, then the window, and only then the waits for
    // requests that outlive it.
    void cleanup()
    {
        ModalDriver::endWhatTheRowLeft();
        // Repeated because closing one popup can leave another as the active popup.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        // Popups such as MemberCenterDialog may outlive the window; hiding them keeps
        // visibleTopLevel from finding a stale one in the next case.
        for (QWidget *widget : QApplication::topLevelWidgets())
            widget->hide();
        // Destroys the window; its help-link request keeps running, hence the wait below.
        m_window.reset();
        // The requests started in this case end before the next one scripts the service: the
        // help-link request of every window built (which outlives its window) and the store's
        // fetches.
        QVERIFY(
            QTest::qWaitFor([this] { return m_requests.helpLinkRuns >= m_windowsBuilt; }, kWaitMs));
        // A store fetch still running would answer from the next case's scripted replies.
        QVERIFY(storeFetchesDone());
    }

    // Checks that clicking a navigation button switches the stacked page, moves the selected look
    // and makes the shown page reload the shared output folder.
    void navigationSwitchesPagesAndRefreshesTheFolder()
    {
        QTemporaryDir folders;
        openWindow();
        auto *stack = child<QStackedWidget>(m_window.get(), "stackedWidget");
        // The PDF-to-file page is shown first.
        QCOMPARE(stack->currentIndex(), 0);
        QCOMPARE(stack->widget(0)->objectName(), QString("PagePdf2File"));
        QCOMPARE(stack->widget(1)->objectName(), QString("PageFile2Pdf"));
        QCOMPARE(navigationButton(m_window.get(), 0)->text(), QString("PDF转文件"));
        QCOMPARE(navigationButton(m_window.get(), 1)->text(), QString("文件转PDF"));
        // Row 0 starts selected and row 1 does not.
        QVERIFY(isSelectedLook(navigationButton(m_window.get(), 0)));
        QVERIFY(!isSelectedLook(navigationButton(m_window.get(), 1)));

        // Each step stores a new shared folder first, as the other page would, then clicks.
        const int steps[] = {1, 0, 0, 1, 1};
        // Gives each step its own folder, out0 to out4; clicks repeat the current page twice (0
        // then 0, 1 then 1), so a click on the selected button must reload the folder too.
        int step = 0;
        for (int page : steps) {
            const QString folder = folders.filePath(QStringLiteral("out%1").arg(step++));
            // The convert/FileConvertOutPutDir key the pages share; writing it before the click
            // shows the page rereads it when shown.
            writeConfigValue("convert", "FileConvertOutPutDir", folder);
            QTest::mouseClick(navigationButton(m_window.get(), page), Qt::LeftButton);

            QCOMPARE(stack->currentIndex(), page);
            QVERIFY(isSelectedLook(navigationButton(m_window.get(), page)));
            // The other button loses the selected look and gets hover back.
            QVERIFY(!isSelectedLook(navigationButton(m_window.get(), 1 - page)));
            QVERIFY(navigationButton(m_window.get(), 1 - page)->hoverEnabled());
            // The shown page's field holds the folder written just before this click, not an older
            // one.
            QCOMPARE(child<QLineEdit>(stack->widget(page), "lineEdit_OutPutDir")->text(), folder);
        }
    }

    // One row per way the stored token can fare; shownName is what the name label ends with.
    void loginStateFromStoredToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<StubServiceServer::Reply>("reply");
        QTest::addColumn<QString>("shownName"); // empty: no user name shown
        QTest::newRow("no token: signed out") << "" << userDetails("小明") << "";
        QTest::newRow("accepted token: nickname")
            << "tok-accepted" << userDetails("小明") << "小明";
        // The HTTP status rejects this token although the body says code 0.
        QTest::newRow("token rejected by status")
            << "tok-rejected" << StubServiceServer::json("{\"code\":0,\"data\":{}}", 401)
            << placeholderName;
        // Status 200 by default, but a nonzero code rejects the token.
        QTest::newRow("token rejected by code")
            << "tok-expired" << StubServiceServer::json("{\"code\":10001,\"data\":{}}")
            << placeholderName;
    }

    // Checks the header that a stored token produces at once, then the name the fetch puts in it.
    void loginStateFromStoredToken()
    {
        QFETCH(QString, token);
        QFETCH(StubServiceServer::Reply, reply);
        QFETCH(QString, shownName);
        // The signed-out row stores an empty token.
        writeConfigValue("user", "token", token);
        m_service.script("/v1/user/info", {reply});
        QSignalSpy fetched(UserInfoManage::instance(), &UserInfoManage::GetUserInfoResultSignal);

        // The fetch runs as soon as events are processed: look before that happens.
        m_window.reset(buildWindow());
        // Widgets are fetched before showWindow, whose wait runs events and so the fetch.
        auto *login = child<QPushButton>(m_window.get(), "btn_login");
        auto *name = child<QLabel>(m_window.get(), "label_username");
        // Read before any events run: the text the form starts with.
        const QString nameAtOnce = name->text();
        showWindow();
        // Signed-in state follows only from a nonempty stored token, so a token the service later
        // rejects still counts as signed in.
        const bool loggedIn = !token.isEmpty();
        QCOMPARE(m_window->isLoggedIn(), loggedIn);
        QCOMPARE(login->text(), loggedIn ? QString() : QString("登录"));
        QCOMPARE(login->styleSheet(), loggedIn ? signedInLoginStyle : signedOutLoginStyle);
        QCOMPARE(name->isVisible(), loggedIn);
        // A user id is stored in both states.
        QVERIFY(!readConfigValue("user/uuid").isEmpty());
        if (!loggedIn) {
            // An empty stored token stays empty.
            QCOMPARE(readConfigValue("user/token"), QString());
            return;
        }

        // The placeholder shows at once; the fetch then runs with the stored token.
        QCOMPARE(nameAtOnce, placeholderName);
        // Waits for the store's result signal rather than for the label, so the request is logged
        // by then.
        QVERIFY(QTest::qWaitFor([&] { return !fetched.isEmpty(); }, kWaitMs));
        const auto requests = m_service.requestsFor("/v1/user/info");
        QVERIFY(!requests.isEmpty());
        // The stored token is sent as the Authorization header exactly, with no prefix.
        QCOMPARE(requests.last().header("Authorization"), token.toUtf8());
        // Rejected rows end on placeholderName, accepted ones on the nickname.
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), shownName, kWindowWaitMs);
        QVERIFY(storeFetchesDone()); // no later fetch changes it
        QCOMPARE(name->text(), shownName);
        QVERIFY(m_window->isLoggedIn());
        // Even a rejected token stays stored.
        QCOMPARE(readConfigValue("user/token"), token);
    }

    // Signed in, the login button does nothing; signed out, it opens the sign-in dialog over the
    // overlay.
    void loginButtonOpensTheDialogOnlyWhenSignedOut_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in: nothing happens") << true;
        QTest::newRow("signed out: the sign-in dialog over the overlay") << false;
    }

    void loginButtonOpensTheDialogOnlyWhenSignedOut()
    {
        QFETCH(bool, signedIn);
        // Sets the state through the stored token alone.
        writeConfigValue("user", "token", signedIn ? "tok" : "");
        openWindow();
        // QR-code requests are counted only from the click on.
        m_service.clearLog();

        // The sign-in dialog's QR request path, checked both inside the modal callback and after
        // it.
        const QString qrPath = "/v1/user/getVxLoginQrcode";
        bool dialogRan = false;
        bool overlayShown = false;
        bool qrAsked = false;
        // A dialog that comes at all comes at once; signed in, a second shows none came.
        const int dialogWithinMs = signedIn ? 1000 : kWaitMs;
        // The callback records the dialog type and the overlay, waits for the QR request, then
        // closes the dialog.
        onNextModal(
            [&](QWidget *modal) {
                dialogRan = qobject_cast<WechatLoginDialog *>(modal) != nullptr;
                overlayShown = dimOverlay(m_window.get())->isVisible();
                // The dialog asks for its QR code soon after it shows, not at once.
                qrAsked = QTest::qWaitFor([&] { return !m_service.requestsFor(qrPath).isEmpty(); },
                                          kWaitMs);
                // Closing through the dialog's own button leaves the user signed out.
                pressButton(modal, "btn_close");
            },
            dialogWithinMs);
        QTest::mouseClick(child<QPushButton>(m_window.get(), "btn_login"), Qt::LeftButton);
        // No modal ends this case when signed in, so the wait outlasts the callback's one-second
        // window by 100 ms.
        if (signedIn)
            QTest::qWait(dialogWithinMs + 100);

        // Each check follows from signedIn: dialog, overlay and QR request only when signed out.
        QCOMPARE(dialogRan, !signedIn);
        QCOMPARE(overlayShown, !signedIn);
        QVERIFY(!dimOverlay(m_window.get())->isVisible());
        // A closed dialog leaves no child of the window behind.
        QVERIFY(m_window->findChildren<WechatLoginDialog *>().isEmpty());
        QCOMPARE(m_window->isLoggedIn(), signedIn);
        QCOMPARE(qrAsked, !signedIn);
        QCOMPARE(m_service.requestsFor(qrPath).isEmpty(), signedIn);
    }

    // Each row: stored link before, the /v1/config reply, whether the menu opens before the reply,
    // the link the menu shows and the link stored afterwards.
    void helpLinkStorage_data()
    {
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<StubServiceServer::Reply>("reply");
        QTest::addColumn<bool>("menuBeforeReply");
        QTest::addColumn<QString>("menuLink");
        QTest::addColumn<QString>("storedAfter");
        // The link the successful replies carry.
        const QString link = "https://kefu.example/qq";
        const QString old = "https://old.example/qq";
        const auto linkReply = StubServiceServer::json("{\"qqUrl\":\"" + link.toUtf8() + "\"}");
        // Same reply held back 800 ms, leaving time to open the menu while the request waits.
        auto lateLinkReply = linkReply;
        lateLinkReply.delayMs = 800;
        QTest::newRow("first start: link stored") << "" << linkReply << false << link << link;
        QTest::newRow("new link replaces the stored one")
            << old << linkReply << false << link << link;
        // A 500 status keeps the old link even though the body carries one.
        QTest::newRow("failed request keeps the stored link")
            << old << StubServiceServer::json("{\"qqUrl\":\"https://x\"}", 500) << false << ""
            << old;
        // An empty link is not stored.
        QTest::newRow("empty link keeps the stored link")
            << old << StubServiceServer::json("{\"code\":0,\"qqUrl\":\"\"}") << false << "" << old;
        // A number in place of the link string is ignored.
        QTest::newRow("link not a string")
            << old << StubServiceServer::json("{\"qqUrl\":7}") << false << "" << old;
        // The menu keeps the old link it was built with, while the store gets the new one.
        QTest::newRow("menu opened before the reply keeps its copy")
            << old << lateLinkReply << true << old << link;
    }

    // Follows the help link from the /v1/config reply into the stored config and the more menu,
    // including a menu opened while the reply is still pending.
    void helpLinkStorage()
    {
        QFETCH(QString, storedBefore);
        QFETCH(StubServiceServer::Reply, reply);
        QFETCH(bool, menuBeforeReply);
        QFETCH(QString, menuLink);
        QFETCH(QString, storedAfter);
        // An empty storedBefore writes nothing; init removed the file, so the key is absent.
        if (!storedBefore.isEmpty())
            writeConfigValue("user", "help", storedBefore);
        m_service.script("/v1/config", {reply});

        // Built but not shown, so the timer below exists before any event runs.
        m_window.reset(buildWindow());
        auto *more = child<QPushButton>(m_window.get(), "btn_More");
        // The request waits for its reply in a local event loop, so a user can open the
        // menu meanwhile: here once the service has the request, the reply still held back.
        if (menuBeforeReply) {
            // Parented to the button, so it dies with the window if it never fires.
            auto *opener = new QTimer(more);
            // Polls every 10 ms, and clicks once the service has logged the request, while the
            // late reply is still held back.
            connect(opener, &QTimer::timeout, more, [this, more, opener] {
                if (m_service.requestsFor("/v1/config").isEmpty())
                    return;
                opener->stop();
                QTest::mouseClick(more, Qt::LeftButton);
            });
            // Runs only once showWindow starts processing events.
            opener->start(10);
        }
        // Shows the window; its wait runs the events that send the request.
        showWindow();
        if (!menuBeforeReply) {
            // The request waits for its reply in a local event loop beneath this one: once
            // the service has logged it, the reply has been taken as well.
            QVERIFY(QTest::qWaitFor([&] { return !m_service.requestsFor("/v1/config").isEmpty(); },
                                    kWaitMs));
            // The reply is already handled here, so the stored link can be read at once.
            QCOMPARE(readConfigValue("user/help"), storedAfter);
            QTest::mouseClick(more, Qt::LeftButton);
        }
        // Waits because in the late row the menu was opened by the timer, whose click may not have
        // run yet.
        QVERIFY(QTest::qWaitFor([] { return visibleTopLevel<MoreDialog>() != nullptr; }, kWaitMs));
        auto *menu = visibleTopLevel<MoreDialog>();
        // The menu's link is the one the window held when the menu was built.
        QCOMPARE(menu->serviceUrl(), menuLink);
        // Waits only when the stored value should change; for unchanged rows the comparison after
        // it decides at once.
        if (storedAfter != storedBefore) {
            // The wait's result is dropped on purpose; the QCOMPARE below reports a timeout with
            // both values.
            static_cast<void>(QTest::qWaitFor(
                [&] { return readConfigValue("user/help") != storedBefore; }, kWaitMs));
        }
        QCOMPARE(readConfigValue("user/help"), storedAfter);
        QCOMPARE(menu->serviceUrl(), menuLink);

        const auto requests = m_service.requestsFor("/v1/config");
        // One /v1/config request per window, even with the menu opened meanwhile.
        QCOMPARE(requests.size(), 1);
        // The request carries an app_id header with the value "30000".
        QCOMPARE(requests.first().header("app_id"), QByteArray("30000"));
    }

    // Only ok closes; cancel and the dialog's close button both keep the window.
    void exitConfirmation_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("ok closes the window") << "btn_ok" << true;
        QTest::newRow("cancel keeps it") << "btn_cancel" << false;
        QTest::newRow("close button keeps it") << "btn_close" << false;
    }

    // Checks the exit question's texts, the overlay while it runs and its removal before any
    // close.
    void exitConfirmation()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        openWindow();
        // A known size makes the overlay's area computable: at 1000 by 700 it must be QRect(8, 8,
        // 984, 684).
        m_window->resize(1000, 700);
        // Must be installed before the click, as the close event arrives during it.
        CloseWatcher watcher(m_window.get());

        QStringList texts;
        QRect overlayArea;
        bool overlayShown = false;
        // Reads the question, the overlay and its area while the modal runs, then answers with the
        // row's button.
        onNextModal([&](QWidget *modal) {
            for (QLabel *label : modal->findChildren<QLabel *>())
                texts << label->text();
            overlayShown = dimOverlay(m_window.get())->isVisible();
            overlayArea = dimOverlay(m_window.get())->geometry();
            pressButton(modal, answer);
        });
        // The title-bar close button asks first instead of closing.
        QTest::mouseClick(child<QPushButton>(m_window.get(), "btn_close"), Qt::LeftButton);

        QVERIFY(texts.contains("确定退出软件吗？"));
        QVERIFY(texts.contains("如有任务在执行中，会自动取消"));
        QVERIFY(overlayShown);
        // The overlay covers the window inset by 8 pixels on each side.
        QCOMPARE(overlayArea, QRect(8, 8, m_window->width() - 16, m_window->height() - 16));
        QVERIFY(!dimOverlay(m_window.get())->isVisible());
        // A close event arrives only when the answer was ok.
        QCOMPARE(watcher.closeSeen, closes);
        // The overlay is already hidden when the close event comes.
        QVERIFY(!watcher.overlayVisibleAtClose);
        QCOMPARE(m_window->isVisible(), !closes);
    }

    // Checks that the one menu opens below its button wherever the window was moved, with no
    // overlay.
    void moreMenuFollowsItsButton()
    {
        openWindow();
        auto *more = child<QPushButton>(m_window.get(), "btn_More");
        // Two window places, so a menu placed only once would fail the second.
        for (const QPoint &windowPlace : {QPoint(40, 30), QPoint(200, 120)}) {
            m_window->move(windowPlace);
            QTest::mouseClick(more, Qt::LeftButton);
            auto *menu = visibleTopLevel<MoreDialog>();
            QVERIFY(menu);
            // The menu's top-left sits 25 pixels below the button's global top-left.
            QCOMPARE(menu->pos(), more->mapToGlobal(QPoint(0, 0)) + QPoint(0, 25));
            QVERIFY(!dimOverlay(m_window.get())->isVisible());
            // Hidden, not closed, so the next click can reuse it.
            menu->hide();
        }
        // One menu for the life of the window.
        int menus = 0;
        // Counts every MoreDialog among top-level widgets; two clicks must still leave exactly
        // one.
        for (QWidget *widget : QApplication::topLevelWidgets())
            menus += qobject_cast<MoreDialog *>(widget) ? 1 : 0;
        QCOMPARE(menus, 1);
    }

    // Checks that the about box from the more menu is a modal child of the window shown over the
    // overlay, and is gone afterwards.
    void aboutBoxRunsOverTheOverlay()
    {
        openWindow();
        QTest::mouseClick(child<QPushButton>(m_window.get(), "btn_More"), Qt::LeftButton);
        auto *menu = visibleTopLevel<MoreDialog>();
        QVERIFY(menu);

        bool aboutShown = false;
        bool overlayShown = false;
        onNextModal([&](QWidget *modal) {
            // The about box must be parented to the window, not the menu.
            aboutShown =
                qobject_cast<AboutDialog *>(modal) && modal->parentWidget() == m_window.get();
            overlayShown = dimOverlay(m_window.get())->isVisible();
            modal->close();
        });
        QTest::mouseClick(child<QPushButton>(menu, "btn_About"), Qt::LeftButton);
        // The click's callback may run after the click returns, hence the retrying check.
        QTRY_VERIFY_WITH_TIMEOUT(aboutShown, 5000);
        QVERIFY(overlayShown);
        // Waits for the modal run to end before the overlay check.
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kWindowWaitMs);
        QVERIFY(!dimOverlay(m_window.get())->isVisible());
        // The closed about box is deleted, not merely hidden.
        QVERIFY(m_window->findChildren<AboutDialog *>().isEmpty());
        QVERIFY(m_window->isVisible());
    }

    // Both hover targets per state: the user name label and the login button.
    void accountPopupOnHover_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("hovered");
        QTest::newRow("signed in, over the user name") << true << "label_username";
        QTest::newRow("signed in, over the head portrait") << true << "btn_login";
        QTest::newRow("signed out, over the user name") << false << "label_username";
        QTest::newRow("signed out, over the login button") << false << "btn_login";
    }

    // Checks the account popup on hover: only when signed in, at a fixed offset from the login
    // button, fetching once per opening.
    void accountPopupOnHover()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, hovered);
        writeConfigValue("user", "token", signedIn ? "tok" : "");
        // The spy exists before the window, so the window's own start fetch is caught.
        QSignalSpy fetched(UserInfoManage::instance(), &UserInfoManage::GetUserInfoResultSignal);
        openWindow();
        m_window->move(300, 200);
        auto *login = child<QPushButton>(m_window.get(), "btn_login");
        // The hovered widget is looked up by the row's object name.
        auto *target = m_window->findChild<QWidget *>(hovered);
        if (signedIn) // the window's own fetch at its start
            QVERIFY(QTest::qWaitFor([&] { return !fetched.isEmpty(); }, kWaitMs));
        // From here on, counts cover only fetches caused by the popup.
        m_service.clearLog();
        fetched.clear();

        sendEnter(target);
        auto *popup = visibleTopLevel<MemberCenterDialog>();
        QCOMPARE(popup != nullptr, signedIn);
        if (!signedIn) {
            // Signed out, hovering starts no fetch.
            QVERIFY(storeFetchesDone());
            QVERIFY(m_service.requestsFor("/v1/user/info").isEmpty());
            return;
        }
        // Offset (-52, 28) from the login button's global top-left; with the button at (900, 230),
        // the popup sits at (848, 258).
        const QPoint place = login->mapToGlobal(QPoint(0, 0)) + QPoint(-52, 28);
        QCOMPARE(popup->pos(), place);
        // Opening asks the store once or twice, as its request thread may still run from
        // the first ask: the count is taken once every fetch asked for has been answered.
        QVERIFY(storeFetchesDone());
        // One or two requests, as explained above; the count must match the signals.
        const int fetches = m_service.requestsFor("/v1/user/info").size();
        QVERIFY(fetches > 0);
        QCOMPARE(fetched.size(), fetches);

        // Hovering again while it shows neither moves it nor fetches again.
        m_window->move(350, 260);
        // Both targets hovered while the popup is shown.
        sendEnter(login);
        sendEnter(child<QLabel>(m_window.get(), "label_username"));
        QVERIFY(storeFetchesDone()); // a fetch asked for now has been answered
        // The same popup object, still shown.
        QCOMPARE(visibleTopLevel<MemberCenterDialog>(), popup);
        // The window moved, but the shown popup stays where it opened.
        QCOMPARE(popup->pos(), place);
        // No fetch came from hovering while it showed.
        QCOMPARE(m_service.requestsFor("/v1/user/info").size(), fetches);

        // Once hidden, the same popup comes back at the new place.
        popup->hide();
        // Opening again after hiding repositions the same popup.
        sendEnter(target);
        QCOMPARE(visibleTopLevel<MemberCenterDialog>(), popup);
        // The new place follows the window's move by (50, 60).
        QCOMPARE(popup->pos(), login->mapToGlobal(QPoint(0, 0)) + QPoint(-52, 28));
    }

    // Two asks at once, the second while the first one's thread still runs (as the account
    // popup asks as it opens), fetch twice, and a wait for the store's fetches waits for both.
    // The second thread's start races that wait: rounds make a miss show.
    void userDetailsAskedTwiceAtOnceAreFetchedTwice()
    {
        // A stored token so the window's start fetch runs.
        writeConfigValue("user", "token", "tok");
        openWindow();
        // Drains the window's start fetch before the rounds count requests.
        QVERIFY(storeFetchesDone());
        // Thirty rounds to catch the race between the second start and the wait.
        for (int round = 0; round < 30; ++round) {
            m_service.clearLog();
            // Called twice without an event loop between them.
            UserInfoManage::instance()->refresh();
            UserInfoManage::instance()->refresh();
            QVERIFY(storeFetchesDone());
            // Exactly two requests; one would mean the second ask was lost.
            QCOMPARE(m_service.requestsFor("/v1/user/info").size(), 2);
        }
    }

    // Only ok signs out.
    void logoutFromTheAccountPopup_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("signsOut");
        QTest::newRow("confirmed") << "btn_ok" << true;
        QTest::newRow("cancelled") << "btn_cancel" << false;
    }

    // Checks that logout from the account popup asks first over the overlay, and when confirmed
    // clears the token, the nickname and the signed-in header.
    void logoutFromTheAccountPopup()
    {
        QFETCH(QString, answer);
        QFETCH(bool, signsOut);
        writeConfigValue("user", "token", "tok");
        openWindow();
        auto *name = child<QLabel>(m_window.get(), "label_username");
        // The fetch must have set the nickname before logout can show it cleared.
        QCOMPARE(nameOnceFetched(name), QString("小明"));
        sendEnter(name);
        auto *popup = visibleTopLevel<MemberCenterDialog>();
        QVERIFY(popup);

        bool overlayShown = false;
        onNextModal([&](QWidget *modal) {
            overlayShown = dimOverlay(m_window.get())->isVisible();
            pressButton(modal, answer);
        });
        // click() on the popup's button runs its handler synchronously.
        child<QPushButton>(popup, "btn_exitlogin")->click();

        QVERIFY(overlayShown);
        QVERIFY(!dimOverlay(m_window.get())->isVisible());
        // Cancelled, every part of the signed-in state stays.
        QCOMPARE(m_window->isLoggedIn(), !signsOut);
        QCOMPARE(name->isVisible(), !signsOut);
        // Logout stores an empty token; cancel keeps "tok".
        QCOMPARE(readConfigValue("user/token"), signsOut ? QString() : QString("tok"));
        // The store's user details lose their nickname only on logout.
        QCOMPARE(UserInfoManage::instance()->userInfo().nickname.isEmpty(), signsOut);
        if (signsOut) {
            auto *login = child<QPushButton>(m_window.get(), "btn_login");
            QCOMPARE(login->text(), QString("登录"));
            QCOMPARE(login->styleSheet(), signedOutLoginStyle);
            // Signed out, hovering shows no popup any more.
            popup->hide();
            // Signed out, hovering over the login button opens no popup.
            sendEnter(login);
            QVERIFY(!visibleTopLevel<MemberCenterDialog>());
        }
    }

    // Each row: a form object, its minimum and maximum size and, for a button or label, its
    // starting text.
    void formShapesTheWindow_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("maximum");
        QTest::addColumn<QString>("text");
        // QWIDGETSIZE_MAX, the value Qt uses for an unconstrained maximum.
        const int open = QWIDGETSIZE_MAX;
        QTest::newRow("left column") << "LeftWidget" << QSize(157, 0) << QSize(157, open) << "";
        QTest::newRow("logo row") << "widget_Logo" << QSize(0, 48) << QSize(open, 48) << "";
        QTest::newRow("program icon")
            << "widget_ProgramIcon" << QSize(48, 48) << QSize(48, 48) << "";
        QTest::newRow("name row") << "widget_2" << QSize(0, 22) << QSize(open, 22) << "";
        QTest::newRow("program name")
            << "label_ProgramName" << QSize(0, 0) << QSize(open, open) << "Quorvane";
        QTest::newRow("list holder") << "widget" << QSize(0, 96) << QSize(open, open) << "";
        QTest::newRow("navigation list")
            << "listWidget_LeftFunction" << QSize(140, 0) << QSize(140, open) << "";
        QTest::newRow("header") << "HeadWidget" << QSize(0, 49) << QSize(open, 49) << "";
        // A 32 by 32 button that carries the text on a fresh form; the signed-out style shows it.
        QTest::newRow("login") << "btn_login" << QSize(32, 32) << QSize(32, 32) << "登录";
        // The label starts with the placeholder name from the form.
        QTest::newRow("user name")
            << "label_username" << QSize(0, 0) << QSize(open, open) << "用户0906";
        QTest::newRow("more") << "btn_More" << QSize(30, 24) << QSize(30, 24) << "更多";
        QTest::newRow("minimise") << "btn_min" << QSize(24, 24) << QSize(24, 24) << "";
        QTest::newRow("close") << "btn_close" << QSize(24, 24) << QSize(24, 24) << "";
    }

    // Checks one object per row against the form's sizes, plus window-wide values repeated each
    // time.
    void formShapesTheWindow()
    {
        QFETCH(QString, object);
        QFETCH(QSize, minimum);
        QFETCH(QSize, maximum);
        QFETCH(QString, text);
        // A fresh form, before anything changes its texts.
        auto *window = buildWindow();
        // Held by m_window so cleanup deletes it.
        m_window.reset(window);
        auto *widget = window->findChild<QWidget *>(object);
        QVERIFY(widget);
        QCOMPARE(widget->minimumSize(), minimum);
        QCOMPARE(widget->maximumSize(), maximum);
        // Every checked button shows a pointing-hand cursor, is not flat and carries the row's
        // text.
        if (auto *button = qobject_cast<QPushButton *>(widget)) {
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(!button->isFlat());
            QCOMPARE(button->text(), text);
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            QCOMPARE(label->text(), text);
        }
        QCOMPARE(window->objectName(), QString("MainWindow"));
        QCOMPARE(window->windowTitle(), QString());
        // The window's default size is 1100 by 720.
        QCOMPARE(window->size(), QSize(1100, 720));
        auto *list = child<QListWidget>(window, "listWidget_LeftFunction");
        // Two navigation rows, each 120 by 40 with 6 pixels between them and no scroll bars.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->sizeHint(), QSize(120, 40));
        QCOMPARE(list->item(1)->sizeHint(), QSize(120, 40));
        QCOMPARE(list->spacing(), 6);
        QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void navigationButtonsCarryTheirStyles_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("icon");
        for (int row : {0, 1}) {
            // Base icon paths without extension; the selected style adds "_select" before ".png".
            const QString icon = row == 0 ? ":/Resources/icon/icon_pdf_to_file"
                                          : ":/Resources/icon/icon_file_to_pdf";
            QTest::addRow("row %d", row) << row << icon;
        }
    }

    // Checks every style each navigation button carries, and that its pictures exist as resources.
    void navigationButtonsCarryTheirStyles()
    {
        QFETCH(int, row);
        QFETCH(QString, icon);
        m_window.reset(buildWindow());
        ImageWordButton *button = navigationButton(m_window.get(), row);
        QCOMPARE(button->objectName(), QString("ImageWordButton"));
        // Normal look: grey text on a pale blue background.
        const QString normal = navigationStyle(icon + ".png", "#5C5C5C", "#F0F5FF");
        if (row == 0) {
            // A literal check, so the helper and the window cannot both be wrong in the same way.
            QCOMPARE(normal,
                     QString("#label_icon{image: url(:/Resources/icon/icon_pdf_to_file.png);}"
                             "#label_text{font: 14px \"Microsoft YaHei UI\";color: "
                             "#5C5C5C;}#widget{background-color: #F0F5FF;border-radius: "
                             "4px;}"));
        }
        QCOMPARE(button->normalStyle(), normal);
        // Hover and pressed share one style with a white background.
        QCOMPARE(button->hoverStyle(), navigationStyle(icon + ".png", "#5C5C5C", "#FFFFFF"));
        QCOMPARE(button->pressedStyle(), navigationStyle(icon + ".png", "#5C5C5C", "#FFFFFF"));
        QCOMPARE(button->selectedStyle(),
                 navigationStyle(icon + "_select.png", "#389BFD", "rgba(56, 155, 253, 51)"));
        for (const QString &style : {button->normalStyle(), button->selectedStyle()}) {
            // Takes the text between the first "url(" and the next ")", e.g.
            // :/Resources/icon/icon_pdf_to_file.png from the normal style of row 0.
            const QString path = style.section("url(", 1).section(')', 0, 0);
            QVERIFY2(QFile::exists(path), qPrintable(path));
        }
    }

    // Checks the splash's form and that its own timer, started at construction, ends its modal run
    // after about one second.
    void splashShowsItselfForOneSecond()
    {
        // A one-second timer of the test's own tells how late this machine runs timers now.
        const qint64 oneSecond = oneSecondTimerMs();
        // Its timer starts as it is made: timed from there, not from when it is shown.
        QElapsedTimer clock;
        // Started before the splash is built, since its timer starts in the constructor.
        clock.start();
        StartDialog splash(nullptr);
        // Size, frameless translucent window, texts and background picture, all fixed by the form.
        QCOMPARE(splash.size(), QSize(486, 209));
        QCOMPARE(splash.minimumSize(), QSize(486, 209));
        QCOMPARE(splash.windowTitle(), QString("Dialog"));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(splash.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(child<QLabel>(&splash, "label")->text(), QString("Quorvane"));
        QCOMPARE(child<QLabel>(&splash, "label_2")->text(), QString("启动中..."));
        QVERIFY(
            splash.styleSheet().contains("border-image:url(:/Resources/table/table_starting.png)"));
        QVERIFY(QFile::exists(":/Resources/table/table_starting.png"));

        // Nothing but its own timer ends the modal run.
        watchNextModal([](QWidget *) {}, kWaitMs);
        // Returns only when the splash's own timer ends the run.
        splash.exec();
        const qint64 shown = clock.elapsed();
        // At least 950 ms tolerates coarse timers; the top is the measured one-second timer plus 2
        // s, e.g. a 1400 ms timer allows up to 3400 ms.
        QVERIFY2(shown >= 950 && shown < oneSecond + 2000,
                 qPrintable(QString("%1 ms, a one-second timer %2 ms").arg(shown).arg(oneSecond)));
        // The splash hid itself.
        QVERIFY(!splash.isVisible());
    }

    // Checks a sign-in that completes through the dialog: the scanned token is stored and the
    // header turns signed in.
    void signInThroughTheDialogTurnsTheHeader()
    {
        // The QR address points back at this server's /qr.png.
        m_service.script("/v1/user/getVxLoginQrcode",
                         {StubServiceServer::json(QStringLiteral("{\"scene_id\":77,\"url\":\"%1\"}")
                                                      .arg(m_service.baseAddress() + "/qr.png")
                                                      .toUtf8())});
        // The QR picture the dialog loads.
        m_service.script("/qr.png", {StubServiceServer::json(pngPicture(Qt::black, 90))});
        // The scan check answers with the token to store.
        m_service.script("/v1/user/checkScene",
                         {StubServiceServer::json("{\"code\":0,\"data\":\"tok-scanned\"}")});
        // The fetch after sign-in reports a new nickname.
        m_service.script("/v1/user/info", {userDetails("扫码用户")});
        openWindow();
        QVERIFY(!m_window->isLoggedIn());

        bool overlayShown = false;
        watchNextModal([&](QWidget *) { overlayShown = dimOverlay(m_window.get())->isVisible(); },
                       kWaitMs);
        // The callback only records the overlay and presses nothing, so the dialog must end its
        // run itself once the scan check answers.
        QTest::mouseClick(child<QPushButton>(m_window.get(), "btn_login"), Qt::LeftButton);

        QVERIFY(overlayShown);
        QVERIFY(!dimOverlay(m_window.get())->isVisible());
        QVERIFY(m_window->findChildren<WechatLoginDialog *>().isEmpty());
        QVERIFY(m_window->isLoggedIn());
        QCOMPARE(child<QPushButton>(m_window.get(), "btn_login")->styleSheet(), signedInLoginStyle);
        // The token from the scan check is stored.
        QCOMPARE(readConfigValue("user/token"), QString("tok-scanned"));
        auto *name = child<QLabel>(m_window.get(), "label_username");
        QVERIFY(name->isVisible());
        // The name shown is the one from the fetch after sign-in.
        QCOMPARE(nameOnceFetched(name), QString("扫码用户"));
    }

    // Checks that destroying the window clears the store's pointer to it and the surviving popup
    // then asks its logout question with no parent.
    void closedWindowLeavesNoOwnerBehind()
    {
        writeConfigValue("user", "token", "tok");
        openWindow();
        // The store points at the window while it exists.
        QCOMPARE(UserInfoManage::instance()->mainWindow(), m_window.get());
        sendEnter(child<QLabel>(m_window.get(), "label_username"));
        auto *popup = visibleTopLevel<MemberCenterDialog>();
        QVERIFY(popup);
        // The popup stays shown after the window is destroyed.
        m_window.reset();
        // The store now holds null instead of a dangling pointer.
        QCOMPARE(UserInfoManage::instance()->mainWindow(), nullptr);

        // The popup outlives the window; its logout question then runs without an owner.
        bool asked = false;
        onNextModal([&](QWidget *modal) {
            // The question shown has no parent widget.
            asked = modal->parentWidget() == nullptr;
            pressButton(modal, "btn_cancel");
        });
        // Cancel leaves the state unchanged.
        child<QPushButton>(popup, "btn_exitlogin")->click();
        QVERIFY(asked);
    }

private:
    // True once every fetch of the user-details store asked for so far has run and been
    // answered: the store's worker thread has ended (each start posts its fetch before the
    // thread ends), and the fetches it posted have run here, each to its answer. A start
    // asked for while the thread was still running starts it again only once its end is
    // handled here, which may be in the very calls run now: rounds go on until one finds
    // nothing more to run.
    bool storeFetchesDone()
    {
        // The worker RequestWatch last saw; none seen yet counts as not done.
        UserNetRequest *request = m_requests.storeRequest;
        if (!request)
            return false;
        for (;;) {
            // QThread::wait: false when the thread is still running after kWaitMs.
            if (!request->wait(kWaitMs))
                return false;
            // A change in this count after the send below means more fetches ran.
            const int callsBefore = m_requests.storeCalls;
            // Runs here, at once, only the queued calls for the request, each fetch up to its
            // answer.
            QCoreApplication::sendPostedEvents(request, QEvent::MetaCall);
            // Done only when a round ran nothing new and the thread was not started again;
            // otherwise another round.
            if (m_requests.storeCalls == callsBefore && !request->isRunning())
                return true;
        }
    }

    // Counted so cleanup knows how many help-link requests to wait for.
    MainWindow *buildWindow()
    {
        ++m_windowsBuilt;
        return new MainWindow(nullptr);
    }

    // The user name once the window's fetch has replaced the placeholder.
    static QString nameOnceFetched(const QLabel *name)
    {
        // The wait's result is dropped; on timeout the placeholder is returned for the caller's
        // QCOMPARE to report.
        static_cast<void>(
            QTest::qWaitFor([name] { return name->text() != placeholderName; }, kWaitMs));
        return name->text();
    }

    // How long a one-second timer takes to end a nested event loop.
    static qint64 oneSecondTimerMs()
    {
        // A nested loop, like the splash's exec, so the measurement matches how the splash is run.
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        return clock.elapsed();
    }

    // Builds a fresh window, replacing any earlier one, and shows it.
    void openWindow()
    {
        m_window.reset(buildWindow());
        showWindow();
    }

    // Shows at a fixed place, so the menu and popup positions tests compute from it repeat.
    void showWindow()
    {
        m_window->move(100, 80);
        m_window->show();
        // A QVERIFY in a helper returns only from the helper, so a failure here is reported but
        // does not stop the caller.
        QVERIFY(waitForExposed(m_window.get()));
    }

    // Declared first, so it is destroyed last: members go in reverse, the window before the
    // server, with the filter still installed.
    RequestWatch m_requests;
    StubServiceServer m_service;
    std::unique_ptr<MainWindow> m_window;
    // Reset by init for each case.
    int m_windowsBuilt = 0;
};

// Creates the application the widgets need and runs every private slot as a test.
QTEST_MAIN(MainWindowTest)
#include "tst_MainWindow.moc"
