/*
 * Drives WechatLoginDialog through QR-code sign-in against one StubServiceServer shared by every
 * test. Tests script replies for the code request, the code image, the scene poll and the user
 * details. initTestCase waits for the UserInfoManage singleton's first signed-out fetch so it
 * cannot use up a later test's script, and init clears the server log and stored token and resets
 * the request timeout before each test. Tests reach form widgets by object name through part, then
 * check which panel shows, what the server was asked, what was stored in CONFIG.dat and what
 * UserInfoManage reports.
 */
#include "AccountTestEnvironment.h"
#include "HttpGet.h"
#include "IniFile.h"
#include "ServiceEndpoints.h"
#include "ModalDriver.h"
#include "SettingsStore.h"
#include "StubServiceServer.h"
#include "UserInfoManage.h"
#include "WechatLoginDialog.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

const QString qrPath = QStringLiteral("/v1/user/getVxLoginQrcode");
const QString scenePath = QStringLiteral("/v1/user/checkScene");
const QString infoPath = QStringLiteral("/v1/user/info");
const QString imagePath = QStringLiteral("/qr.png");

// A poll answer with code 1 and empty data means the code has not yet been scanned; a code of 0
// instead carries the token as data.
const StubServiceServer::Reply notScannedYet =
    StubServiceServer::json("{\"code\":1,\"data\":\"\"}");

} // namespace

// The sign-in dialog against the stand-in service, with no main window registered.
class WechatLoginDialogTest : public QObject
{
    Q_OBJECT

private:
    StubServiceServer *server = nullptr;

    // The reply's url points at imagePath on this same server, so the dialog's image download is
    // served from the script as well.
    StubServiceServer::Reply qrReply(qint64 scene) const
    {
        return StubServiceServer::json(QStringLiteral("{\"scene_id\":%1,\"url\":\"%2\"}")
                                           .arg(scene)
                                           .arg(server->baseAddress() + imagePath)
                                           .toUtf8());
    }

    // qFatal stops the whole run when a form object is missing, rather than letting a test
    // dereference null after a rename in the form.
    template <typename T> static T *part(QWidget &dialog, const char *name)
    {
        T *found = dialog.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("form object %s missing", name);
        return found;
    }

    // A code counts as shown only once the label holds a pixmap and the loading panel widget_login
    // is hidden; either alone is not enough.
    static bool qrShown(QWidget &dialog)
    {
        const QPixmap picture = part<QLabel>(dialog, "img_qrcode")->pixmap(Qt::ReturnByValue);
        return !picture.isNull() && !part<QWidget>(dialog, "widget_login")->isVisible();
    }

private slots:
    void initTestCase()
    {
        server = new StubServiceServer(this);
        QVERIFY(server->startPlain());
        pointServicesAt(*server);
        clearStoredToken();
        // The store's own first fetch, signed out, settles before any dialog runs.
        server->script(infoPath, {StubServiceServer::json("{\"code\":401}")});
        // The spy is made after the script so the singleton's first fetch, already on its way, is
        // answered signed out.
        QSignalSpy first(UserInfoManage::instance(), &UserInfoManage::GetUserInfoResultSignal);
        QVERIFY(first.wait(testWaitMs));
    }

    void init()
    {
        server->clearLog();
        clearStoredToken();
        // Some tests change the request timeout; resetting it here keeps that from reaching the
        // next test.
        setRequestTimeoutMs(testRequestTimeoutMs);
    }

    void signInFromQrCodeToUserDetails()
    {
        server->script(qrPath, {qrReply(880011)});
        server->script(imagePath, {StubServiceServer::json(pngPicture(Qt::black, 120))});
        // Two poll answers: the first says not scanned, the second hands out tok-qr, so the dialog
        // has to poll at least twice.
        server->script(scenePath, {notScannedYet,
                                   StubServiceServer::json("{\"code\":0,\"data\":\"tok-qr\"}")});
        server->script(infoPath,
                       {StubServiceServer::json(
                           "{\"code\":0,\"data\":{\"id\":4321,\"nickname\":\"扫码用户\"}}")});

        WechatLoginDialog dialog;
        QSignalSpy signedIn(&dialog, &WechatLoginDialog::LoginSuccessSignal);
        dialog.show();
        QVERIFY(part<QWidget>(dialog, "widget_login")->isVisible());
        QVERIFY(!part<QWidget>(dialog, "widget_failed")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(qrShown(dialog), testWaitMs);

        QVERIFY(signedIn.wait(testWaitMs));
        QCOMPARE(signedIn.size(), 1);
        QVERIFY(configFilePath().endsWith("/CONFIG.dat"));
        QCOMPARE(QSettings(configFilePath(), QSettings::IniFormat).value("user/token").toString(),
                 QStringLiteral("tok-qr"));
        const auto fetches = server->requestsFor(infoPath);
        QVERIFY(!fetches.isEmpty());
        // The last details fetch carries the new token, so the token was stored before
        // UserInfoManage fetched.
        QCOMPARE(fetches.last().header("Authorization"), QByteArray("tok-qr"));
        QCOMPARE(UserInfoManage::instance()->userInfo().nickname, QStringLiteral("扫码用户"));
        QCOMPARE(UserInfoManage::instance()->userInfo().id, QStringLiteral("4321"));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), testWaitMs);
        // Exactly two polls: polling stops once the token arrives.
        QCOMPARE(server->requestsFor(scenePath).size(), 2);
        QCOMPARE(server->requestsFor(scenePath)[0].query.queryItemValue("scene_id"),
                 QStringLiteral("880011"));
    }

    // A code that cannot be had is shown as a failure at once, not as loading for ever.
    void failedCodeShowsFailurePanel_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("service unreachable") << "unreachable";
        QTest::newRow("code request refused") << "refused";
        QTest::newRow("reply without an image address") << "no image";
        QTest::newRow("image not found") << "image missing";
    }

    void failedCodeShowsFailurePanel()
    {
        QFETCH(QString, failure);
        // Only "refused" and "no image" change the code reply; "no image" leaves out url, and the
        // other rows receive a full reply.
        server->script(qrPath,
                       {failure == "refused"    ? StubServiceServer::json("", 500)
                        : failure == "no image" ? StubServiceServer::json("{\"scene_id\":905}")
                                                : qrReply(905)});
        // A 404 for the image is what fails the "image missing" row; the other rows never reach it
        // or fail earlier.
        server->script(imagePath, {StubServiceServer::json("", 404)});
        StubServiceServer closed;
        // The server is started only to learn a free address, then closed, so the dialog's
        // requests meet a refused connection.
        if (failure == "unreachable") {
            QVERIFY(closed.startPlain());
            setServiceBaseAddresses(closed.baseAddress(), closed.baseAddress());
            closed.close();
        }

        WechatLoginDialog dialog;
        // Endpoints are restored right after the dialog is built, yet the failure still shows, so
        // the code request goes to the address in force at construction.
        pointServicesAt(*server);
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>(dialog, "widget_failed")->isVisible(), testWaitMs);
        QVERIFY(!part<QWidget>(dialog, "widget_login")->isVisible());
        QCOMPARE(part<QLabel>(dialog, "label_failed")->text(),
                 QStringLiteral("加载失败，点击刷新"));
    }

    // From the failure panel, "刷新" and the panel's own button both ask for a new code.
    void refreshFromFailurePanelShowsNewCode_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("刷新") << "btn_refrash";
        QTest::newRow("panel button") << "btn_retry";
    }

    void refreshFromFailurePanelShowsNewCode()
    {
        QFETCH(QString, button);
        // The first code request fails with 503 and the second gives scene 906, so one refresh is
        // needed to see a code.
        server->script(qrPath, {StubServiceServer::json("", 503), qrReply(906)});
        server->script(imagePath, {StubServiceServer::json(pngPicture(Qt::black, 90))});
        server->script(scenePath, {notScannedYet});

        WechatLoginDialog dialog;
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(part<QWidget>(dialog, "widget_failed")->isVisible(), testWaitMs);
        QTest::mouseClick(part<QPushButton>(dialog, qPrintable(button)), Qt::LeftButton);
        // The click swaps the failure panel for loading at once, before the new code arrives.
        QVERIFY(!part<QWidget>(dialog, "widget_failed")->isVisible());
        QVERIFY(part<QWidget>(dialog, "widget_login")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(qrShown(dialog), testWaitMs);
        QVERIFY(!part<QWidget>(dialog, "widget_failed")->isVisible());
        QCOMPARE(server->requestsFor(qrPath).size(), 2);
    }

    // A token the settings store refuses (far beyond any real one) is a failed sign-in:
    // nothing is stored, no details are asked for, and the failure panel offers a new code.
    void refusedTokenIsAFailedSignIn()
    {
        writeConfigValue("user", "token", "tok-before");
        server->script(qrPath, {StubServiceServer::json("", 404)});
        WechatLoginDialog dialog;
        QSignalSpy detailsAsked(&dialog, &WechatLoginDialog::StartGetUserInfoSignal);
        dialog.show();
        // LoginSuccessSlot is called directly with a token of maximumIniFileBytes characters,
        // which the settings store refuses, so the earlier token must survive.
        dialog.LoginSuccessSlot(QString(maximumIniFileBytes, 'x'));
        QCOMPARE(detailsAsked.size(), 0);
        QVERIFY(part<QWidget>(dialog, "widget_failed")->isVisible());
        QCOMPARE(readConfigValue("user/token"), QStringLiteral("tok-before"));
    }

    // The new code comes later than the next poll would: the code it replaces, which the
    // loading panel covers from the click on, is polled no more.
    void refreshShowsLoadingUntilNewCodeArrives()
    {
        StubServiceServer::Reply slowCode = qrReply(902);
        // The second code arrives 2500 ms after the click and its image 400 ms after that, long
        // enough for a poll of the old scene to slip in.
        slowCode.delayMs = 2500;
        server->script(qrPath, {qrReply(901), slowCode});
        StubServiceServer::Reply slowImage = StubServiceServer::json(pngPicture(Qt::blue, 90));
        slowImage.delayMs = 400;
        server->script(imagePath, {StubServiceServer::json(pngPicture(Qt::black, 90)), slowImage});
        server->script(scenePath, {notScannedYet});

        WechatLoginDialog dialog;
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(qrShown(dialog), testWaitMs);

        const int pollsBefore = server->requestsFor(scenePath).size();
        QTest::mouseClick(part<QPushButton>(dialog, "btn_refrash"), Qt::LeftButton);
        QVERIFY(part<QWidget>(dialog, "widget_login")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(qrShown(dialog), testWaitMs);
        QCOMPARE(server->requestsFor(qrPath).size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(server->requestsFor(scenePath).size() > pollsBefore, testWaitMs);
        // Every poll after the click carries 902, so scene 901 was not polled while the new code
        // was on its way.
        for (const auto &poll : server->requestsFor(scenePath).mid(pollsBefore))
            QCOMPARE(poll.query.queryItemValue("scene_id"), QStringLiteral("902"));
    }

    void unreadableImageKeepsLoadingPanelButPolls_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::newRow("no picture") << QByteArray("this is no picture");
        // A small file whose declared size would decode into hundreds of megabytes.
        QImage huge(5000, 5000, QImage::Format_Mono);
        huge.fill(0);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        huge.save(&png, "PNG");
        QTest::newRow("picture larger than any QR code") << png.data();
    }

    void unreadableImageKeepsLoadingPanelButPolls()
    {
        QFETCH(QByteArray, picture);
        server->script(qrPath, {qrReply(903)});
        server->script(imagePath, {StubServiceServer::json(picture)});
        server->script(scenePath, {notScannedYet});

        WechatLoginDialog dialog;
        dialog.show();
        // Polling starts even though the image never decodes: the label stays empty and loading
        // stays shown.
        QTRY_VERIFY_WITH_TIMEOUT(!server->requestsFor(scenePath).isEmpty(), testWaitMs);
        QVERIFY(part<QWidget>(dialog, "widget_login")->isVisible());
        QVERIFY(part<QLabel>(dialog, "img_qrcode")->pixmap(Qt::ReturnByValue).isNull());
    }

    void failedDetailsFetchKeepsDialogOpen()
    {
        server->script(qrPath, {qrReply(904)});
        server->script(imagePath, {StubServiceServer::json(pngPicture(Qt::black))});
        server->script(scenePath, {StubServiceServer::json("{\"code\":0,\"data\":\"tok-bad\"}")});
        server->script(infoPath, {StubServiceServer::json("{\"code\":401}")});

        WechatLoginDialog dialog;
        QSignalSpy signedIn(&dialog, &WechatLoginDialog::LoginSuccessSignal);
        QSignalSpy results(UserInfoManage::instance(), &UserInfoManage::GetUserInfoResultSignal);
        dialog.show();
        // The details fetch fails with 401, and UserInfoManage reports false.
        QVERIFY(results.wait(testWaitMs));
        QCOMPARE(results.first().at(0).toBool(), false);

        // The token is kept even though its details were refused.
        QCOMPARE(readConfigValue("user/token"), QStringLiteral("tok-bad"));
        const int polls = server->requestsFor(scenePath).size();
        const QString frame = part<QLabel>(dialog, "img_loadding")->styleSheet();
        // Over 1.3 s the dialog stays open with no success, makes no further polls, and the
        // loading animation stays on the same frame.
        QTest::qWait(1300);
        QVERIFY(dialog.isVisible());
        QCOMPARE(signedIn.size(), 0);
        QCOMPARE(server->requestsFor(scenePath).size(), polls);
        QCOMPARE(part<QLabel>(dialog, "img_loadding")->styleSheet(), frame);
    }

    void loadingAnimationRunsFramesOneToNine()
    {
        server->script(qrPath, {StubServiceServer::json("", 404)});
        WechatLoginDialog dialog;
        QLabel *animation = part<QLabel>(dialog, "img_loadding");
        QStringList frames;
        for (int tick = 0; tick < 10; ++tick) {
            // Each call to CheckLoginState moves the animation on one frame; ten calls show the
            // wrap, since tick 9 gives 9 % 9 + 1 = 1.
            dialog.CheckLoginState();
            frames << animation->styleSheet();
        }
        for (int tick = 0; tick < 10; ++tick) {
            const int frame = tick % 9 + 1;
            QCOMPARE(frames[tick],
                     QStringLiteral("#img_loadding{border-image: "
                                    "url(:/Resources/gif/login_load/icon_login_load_00%1.png);}")
                         .arg(frame));
            const QString picture =
                QStringLiteral(":/Resources/gif/login_load/icon_login_load_00%1.png").arg(frame);
            // Each frame named in the style sheet must also exist as a resource, not only as text.
            QVERIFY2(!QPixmap(picture).isNull(), qPrintable(picture));
        }
    }

    // Closed while its QR code request waits for an answer, the dialog goes at once; its
    // modal run ends once that request gives up (the request's own wait lies beneath it).
    void closeEndsDialogEvenWhileServiceHangs()
    {
        server->script(qrPath, {StubServiceServer::hang()});
        // A hung code request is ended only by hungRequestTimeoutMs, so most bounds how long the
        // run may last after the close.
        setRequestTimeoutMs(hungRequestTimeoutMs);
        const qint64 most = mostTakenByRequestBoundTo(hungRequestTimeoutMs);

        WechatLoginDialog dialog;
        QSignalSpy signedIn(&dialog, &WechatLoginDialog::LoginSuccessSignal);
        QElapsedTimer clock;
        bool requestWaiting = false;
        bool goneAtOnce = false;
        qint64 closedAt = 0;
        // Runs once exec has shown the dialog: it waits until the code request is logged, notes
        // the time, clicks btn_close and checks the dialog is hidden at once.
        onNextModal([&](QWidget *modal) {
            requestWaiting = QTest::qWaitFor(
                [this] { return !server->requestsFor(qrPath).isEmpty(); }, testWaitMs);
            closedAt = clock.elapsed();
            if (auto *close = modal->findChild<QPushButton *>(QStringLiteral("btn_close")))
                QTest::mouseClick(close, Qt::LeftButton);
            goneAtOnce = !modal->isVisible();
        });
        clock.start();
        // exec blocks until the close has taken effect and the hung request has given up.
        const int result = dialog.exec();
        QVERIFY(requestWaiting);
        QVERIFY(goneAtOnce);
        // A close counts as Rejected, with no sign-in signal and no token stored.
        QCOMPARE(result, int(QDialog::Rejected));
        // Closed while the request waited, the run ends no later than the request gives up.
        const qint64 afterClose = clock.elapsed() - closedAt;
        QVERIFY2(afterClose < most,
                 qPrintable(QStringLiteral("%1 ms of at most %2").arg(afterClose).arg(most)));
        QCOMPARE(signedIn.size(), 0);
        QVERIFY(readConfigValue("user/token").isEmpty());
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(WechatLoginDialogTest)
#include "tst_wechatlogindialog.moc"
