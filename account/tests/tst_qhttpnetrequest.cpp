/*
 * Drives QHttpNetRequest against a fresh StubServiceServer for each test: init starts the server
 * on plain HTTP and hands it to pointServicesAt, and cleanup deletes it. Most tests call StartSlot
 * or CheckLoginStateSlot directly. Each request waits in a local event loop and has finished when
 * the call returns, so spies and the server's request log can be checked straight after. One test
 * goes through start() and waits for the signal instead. Scripts set what the QR request, the
 * image download and the scene polls receive, and each test removes the image file it leaves
 * behind.
 */
#include "AccountTestEnvironment.h"
#include "FileUtils.h"
#include "HttpGet.h"
#include "QHttpNetRequest.h"
#include "ServiceEndpoints.h"
#include "SettingsStore.h"
#include "StubServiceServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using Reply = StubServiceServer::Reply;
Q_DECLARE_METATYPE(StubServiceServer::Reply)

namespace {

// These paths must match the ones the class asks for: qrPath is given to setParams, and scenePath
// is the path of the polling address that CheckLoginStateSlot builds.
const QString qrPath = QStringLiteral("/v1/user/getVxLoginQrcode");
const QString scenePath = QStringLiteral("/v1/user/checkScene");
// Served by the test server, and sent by qrReply as the full address of the QR image.
const QString imagePath = QStringLiteral("/qr.png");

// A missing file reads as empty, so comparing it with an expected picture fails rather than
// erroring.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class QHttpNetRequestTest : public QObject
{
    Q_OBJECT

private:
    QByteArray qrReply(qint64 scene) const
    {
        return QStringLiteral("{\"scene_id\": %1, \"url\": \"%2\"}")
            .arg(scene)
            .arg(server->baseAddress() + imagePath)
            .toUtf8();
    }

    // A request that has fetched a QR code for scene and is polling.
    void fetchQrCode(QHttpNetRequest &request, qint64 scene)
    {
        server->script(qrPath, {StubServiceServer::json(qrReply(scene))});
        server->script(imagePath, {StubServiceServer::json(pngPicture(Qt::black))});
        request.setParams(serviceUrl(qrPath), QStringLiteral("30000"), installChannel());
        // StartSlot returns only after the QR reply and the image download have been handled. A
        // running poll timer here therefore shows that the image was stored.
        request.StartSlot();
        QVERIFY(request.isPolling());
    }

    StubServiceServer *server = nullptr;

private slots:
    void init()
    {
        // A new server per test keeps one test's scripts and request log out of the next.
        server = new StubServiceServer(this);
        QVERIFY(server->startPlain());
        pointServicesAt(*server);
    }

    void cleanup()
    {
        // Deleting the server aborts the connections still open, such as hung ones.
        delete server;
        server = nullptr;
    }

    void startFetchesQrCodeWithHeadersAndStoresImage()
    {
        const QByteArray picture = pngPicture(Qt::darkGreen);
        server->script(qrPath, {StubServiceServer::json(qrReply(4242))});
        server->script(imagePath, {StubServiceServer::json(picture)});

        QHttpNetRequest request;
        QSignalSpy downloaded(&request, &QHttpNetRequest::DownloadResultSignal);
        request.setParams(serviceUrl(qrPath), QStringLiteral("30000"), installChannel());
        // start() goes through the thread, whose run posts StartSignal back to this thread. The
        // request therefore runs only once the spy's wait spins the event loop.
        request.start(QThread::InheritPriority);
        QVERIFY(downloaded.wait(testWaitMs));

        QCOMPARE(downloaded.first().at(0).toBool(), true);
        QCOMPARE(downloaded.first().at(1).toString(), request.imageFilePath());
        QVERIFY(request.imageFilePath().startsWith(tempWorkDir()));
        QVERIFY(tempWorkDir().endsWith("/TzQuorvane/"));
        QCOMPARE(readFile(request.imageFilePath()), picture);
        // The scene id comes from the QR reply, and the timer is started only after the image was
        // stored.
        QCOMPARE(request.currentSceneId(), qint64(4242));
        QVERIFY(request.isPolling());

        const auto qr = server->requestsFor(qrPath);
        QCOMPARE(qr.size(), 1);
        QCOMPARE(qr[0].method, QByteArray("GET"));
        // The QR request carries the client headers from setParams and deviceId, while the image
        // request below gets the plain service headers only.
        QCOMPARE(sentServiceHeaders(qr[0]),
                 serviceHeadersWith({{"app_id", "30000"},
                                     {"channel", "default"},
                                     {"device_id", deviceId().toLocal8Bit()}}));

        const auto image = server->requestsFor(imagePath);
        QCOMPARE(image.size(), 1);
        QCOMPARE(sentServiceHeaders(image[0]), serviceHeadersWith());
        QFile::remove(request.imageFilePath());
    }

    void qrReplyOutcomes_data()
    {
        // A downloadSignals of 0 means no image was fetched, and for those rows the test expects
        // QrCodeFailedSignal instead.
        QTest::addColumn<QByteArray>("qrBody");
        QTest::addColumn<Reply>("qrReply");
        QTest::addColumn<Reply>("imageReply");
        QTest::addColumn<int>("downloadSignals");
        QTest::addColumn<bool>("downloadResult");
        QTest::addColumn<qint64>("scene");
        QTest::addColumn<bool>("polling");

        const Reply picture = StubServiceServer::json(pngPicture(Qt::red));
        const Reply missing = StubServiceServer::json("", 404);
        // "URL" in a body stands for the stand-in's image address.
        QTest::newRow("no scene id: image shown, polls stay idle")
            << QByteArray("{\"url\": \"URL\"}") << Reply() << picture << 1 << true << qint64(0)
            << true;
        // takeSceneId reads only JSON numbers, so a quoted id leaves the scene at 0. Ticks then
        // send nothing, since 0 is at most the placeholder limit of 10, even though isPolling is
        // true.
        QTest::newRow("scene id as text is ignored")
            << QByteArray("{\"scene_id\": \"77\", \"url\": \"URL\"}") << Reply() << picture << 1
            << true << qint64(0) << true;
        // 77.9 is truncated to 77, while 1e30 is not below 2^63 and leaves the scene at 0.
        QTest::newRow("fractional scene id is cut")
            << QByteArray("{\"scene_id\": 77.9, \"url\": \"URL\"}") << Reply() << picture << 1
            << true << qint64(77) << true;
        QTest::newRow("scene id beyond 64 bits is ignored")
            << QByteArray("{\"scene_id\": 1e30, \"url\": \"URL\"}") << Reply() << picture << 1
            << true << qint64(0) << true;
        // The scene is taken before the url is checked, so it is kept even when no image follows.
        QTest::newRow("no url: nothing downloaded, scene kept")
            << QByteArray("{\"scene_id\": 55}") << Reply() << picture << 0 << false << qint64(55)
            << false;
        QTest::newRow("url to a local file is not followed")
            << QByteArray("{\"scene_id\": 55, \"url\": \"file:///etc/hostname\"}") << Reply()
            << picture << 0 << false << qint64(55) << false;
        QTest::newRow("url not a string") << QByteArray("{\"scene_id\": 55, \"url\": 3}") << Reply()
                                          << picture << 0 << false << qint64(55) << false;
        // These fail only after the QR reply was accepted: one DownloadResultSignal with false is
        // sent, the scene is set, and polling never starts.
        QTest::newRow("image not found") << QByteArray("{\"scene_id\": 55, \"url\": \"URL\"}")
                                         << Reply() << missing << 1 << false << qint64(55) << false;
        QTest::newRow("image connection dropped")
            << QByteArray("{\"scene_id\": 55, \"url\": \"URL\"}") << Reply()
            << StubServiceServer::drop() << 1 << false << qint64(55) << false;
        QTest::newRow("image never arrives")
            << QByteArray("{\"scene_id\": 55, \"url\": \"URL\"}") << Reply()
            << StubServiceServer::hang() << 1 << false << qint64(55) << false;
        // A status of 500 is refused by evaluateServiceReply before any field is read, so no scene
        // is taken.
        QTest::newRow("qr status 500")
            << QByteArray("{\"scene_id\": 55, \"url\": \"URL\"}")
            << StubServiceServer::json("", 500) << picture << 0 << false << qint64(0) << false;
        QTest::newRow("qr body not json") << QByteArray("{\"scene_id\": 55, \"url\": ") << Reply()
                                          << picture << 0 << false << qint64(0) << false;
        QTest::newRow("qr body a json array") << QByteArray("[{\"scene_id\": 55}]") << Reply()
                                              << picture << 0 << false << qint64(0) << false;
        QTest::newRow("qr connection dropped") << QByteArray() << StubServiceServer::drop()
                                               << picture << 0 << false << qint64(0) << false;
    }

    void qrReplyOutcomes()
    {
        QFETCH(QByteArray, qrBody);
        QFETCH(Reply, qrReply);
        QFETCH(Reply, imageReply);
        QFETCH(int, downloadSignals);
        QFETCH(bool, downloadResult);
        QFETCH(qint64, scene);
        QFETCH(bool, polling);

        // A default or error reply with no body gets the row's body, with URL replaced by the
        // server's image address. So the status-500 row sends a valid body, and only its status
        // can refuse it; a drop keeps its empty body.
        if (qrReply.body.isEmpty() && !qrReply.drop)
            qrReply.body = qrBody.replace("URL", (server->baseAddress() + imagePath).toUtf8());
        server->script(qrPath, {qrReply});
        server->script(imagePath, {imageReply});
        setRequestTimeoutFor(imageReply);

        QHttpNetRequest request;
        QSignalSpy downloaded(&request, &QHttpNetRequest::DownloadResultSignal);
        QSignalSpy failed(&request, &QHttpNetRequest::QrCodeFailedSignal);
        request.setParams(serviceUrl(qrPath), QStringLiteral("30000"), installChannel());
        // Runs synchronously, so every signal of the row has been emitted when the call returns.
        request.StartSlot();

        QCOMPARE(downloaded.size(), downloadSignals);
        // A reply that leads to no picture at all is a failed QR code request.
        QCOMPARE(failed.size(), downloadSignals == 0 ? 1 : 0);
        if (downloadSignals)
            QCOMPARE(downloaded.first().at(0).toBool(), downloadResult);
        QCOMPARE(request.currentSceneId(), scene);
        QCOMPARE(request.isPolling(), polling);
        QFile::remove(request.imageFilePath());
    }

    void pollingHandsOutTokenThenStops()
    {
        QHttpNetRequest request;
        QSignalSpy signedIn(&request, &QHttpNetRequest::LoginSuccessSignal);
        // The first poll answers code 1, not yet scanned, and the second answers code 0 with a
        // token. The last reply would repeat, but the sign-in stops the timer.
        server->script(scenePath, {StubServiceServer::json("{\"code\": 1, \"data\": \"\"}"),
                                   StubServiceServer::json("{\"code\": 0, \"data\": \"tok-9\"}")});
        // 987654321012 lies beyond 32 bits, so the query check below shows that the full 64-bit id
        // is sent.
        fetchQrCode(request, 987654321012LL);

        // The wait runs the event loop, so the one-second timer drives both polls.
        QVERIFY(signedIn.wait(testWaitMs));
        QCOMPARE(signedIn.size(), 1);
        QCOMPARE(signedIn.first().at(0).toString(), QStringLiteral("tok-9"));
        QVERIFY(!request.isPolling());

        const auto polls = server->requestsFor(scenePath);
        // Exactly two polls: none follow the token, as the timer was stopped before the signal.
        QCOMPARE(polls.size(), 2);
        QCOMPARE(polls[0].query.queryItemValue("scene_id"), QStringLiteral("987654321012"));
        QCOMPARE(sentServiceHeaders(polls[0]), serviceHeadersWith());
        QFile::remove(request.imageFilePath());
    }

    void pollRepliesThatAreNotASignIn_data()
    {
        QTest::addColumn<Reply>("reply");
        // Each reply must leave the sign-in waiting. A sign-in takes an accepted reply whose code
        // is the number zero and whose data is a string.
        QTest::newRow("not scanned yet")
            << StubServiceServer::json("{\"code\": 1, \"data\": \"x\"}");
        QTest::newRow("code as text")
            << StubServiceServer::json("{\"code\": \"0\", \"data\": \"x\"}");
        QTest::newRow("code missing") << StubServiceServer::json("{\"data\": \"x\"}");
        QTest::newRow("token a number") << StubServiceServer::json("{\"code\": 0, \"data\": 5}");
        QTest::newRow("status 503")
            << StubServiceServer::json("{\"code\": 0, \"data\": \"x\"}", 503);
        QTest::newRow("broken json") << StubServiceServer::json("{\"code\": 0, \"data\": \"x\"");
        QTest::newRow("dropped") << StubServiceServer::drop();
        QTest::newRow("never answered") << StubServiceServer::hang();
    }

    void pollRepliesThatAreNotASignIn()
    {
        QFETCH(Reply, reply);
        QHttpNetRequest request;
        QSignalSpy signedIn(&request, &QHttpNetRequest::LoginSuccessSignal);
        // Scene 500 is above the placeholder limit, so the direct call below does poll.
        fetchQrCode(request, 500);
        server->script(scenePath, {reply});
        setRequestTimeoutFor(reply);
        const qint64 most = mostTakenByRequestFor(reply);

        QElapsedTimer clock;
        clock.start();
        // Called directly rather than by the timer, so the one poll has ended when the call
        // returns.
        request.CheckLoginStateSlot();
        QVERIFY2(clock.elapsed() < most,
                 qPrintable(QStringLiteral("%1 ms of at most %2").arg(clock.elapsed()).arg(most)));

        // Qt sends a GET once more when the connection drops before any answer.
        QVERIFY(!server->requestsFor(scenePath).isEmpty());
        QCOMPARE(signedIn.size(), 0);
        // A poll that brings no token leaves the timer running for the next tick.
        QVERIFY(request.isPolling());
        QFile::remove(request.imageFilePath());
    }

    void placeholderSceneIdsNeverPoll_data()
    {
        // Scene ids at or below 10, negative ones included, are never polled, even though the
        // timer runs.
        QTest::addColumn<qint64>("scene");
        QTest::newRow("ten") << qint64(10);
        QTest::newRow("negative") << qint64(-300);
    }

    void placeholderSceneIdsNeverPoll()
    {
        QFETCH(qint64, scene);
        QHttpNetRequest request;
        fetchQrCode(request, scene);
        request.CheckLoginStateSlot();
        QCOMPARE(server->requestsFor(scenePath).size(), 0);
        QFile::remove(request.imageFilePath());
    }

    void tickDuringWaitingPollIsSkipped()
    {
        QHttpNetRequest request;
        fetchQrCode(request, 600);
        Reply slow = StubServiceServer::json("{\"code\": 1}");
        slow.delayMs = 2600; // the one-second poll timer ticks twice meanwhile
        server->script(scenePath, {slow});

        // The call waits about 2.6 s in its local loop. The ticks inside it find pollWaiting set
        // and return at once, so the server sees a single poll.
        request.CheckLoginStateSlot();
        QCOMPARE(server->requestsFor(scenePath).size(), 1);
        QFile::remove(request.imageFilePath());
    }

    // A new code asked for while a poll of the old one waits: the old code's sign-in, which
    // that poll brings back, no longer counts, and polling goes on for the new code.
    void answerForReplacedCodeSignsNoOneIn()
    {
        QHttpNetRequest request;
        QSignalSpy signedIn(&request, &QHttpNetRequest::LoginSuccessSignal);
        fetchQrCode(request, 901);
        Reply late = StubServiceServer::json("{\"code\": 0, \"data\": \"tok-old\"}");
        late.delayMs = 1000;
        server->script(scenePath, {late});
        server->script(qrPath, {StubServiceServer::json(qrReply(902))});

        // Queued to run inside the poll's local wait. StartSlot raises codeRequests, fetches scene
        // 902 and restarts the timer, so the old poll's answer, arriving a second later, no longer
        // matches and is deleted unread.
        QTimer::singleShot(0, &request, [&request] { request.StartSlot(); });
        request.CheckLoginStateSlot();

        const auto polls = server->requestsFor(scenePath);
        // Ticks for the new code during the wait find pollWaiting set, so the old poll remains the
        // only one.
        QCOMPARE(polls.size(), 1);
        QCOMPARE(polls[0].query.queryItemValue("scene_id"), QStringLiteral("901"));
        QCOMPARE(request.currentSceneId(), qint64(902));
        QCOMPARE(signedIn.size(), 0);
        QVERIFY(request.isPolling());
        QFile::remove(request.imageFilePath());
    }

    void newQrCodeRewritesSameFileCompletely()
    {
        QHttpNetRequest request;
        QSignalSpy downloaded(&request, &QHttpNetRequest::DownloadResultSignal);
        // The first image is far longer than the second, so any leftover tail would show up in the
        // file comparison.
        const QByteArray large = pngPicture(Qt::blue, 400) + QByteArray(20000, 'x');
        const QByteArray small = pngPicture(Qt::yellow, 8);
        server->script(
            qrPath, {StubServiceServer::json(qrReply(100)), StubServiceServer::json(qrReply(200))});
        server->script(imagePath, {StubServiceServer::json(large), StubServiceServer::json(small)});
        request.setParams(serviceUrl(qrPath), QStringLiteral("30000"), installChannel());

        // Two codes in a row, each answered in order by its own scripted QR reply and image.
        request.StartSlot();
        request.StartSlot();

        QCOMPARE(downloaded.size(), 2);
        // Both codes use the one file path fixed at construction.
        QCOMPARE(downloaded[1].at(1).toString(), downloaded[0].at(1).toString());
        QCOMPARE(request.currentSceneId(), qint64(200));
        // Exactly the small picture, because the truncating open dropped the rest of the large
        // one.
        QCOMPARE(readFile(request.imageFilePath()), small);
        QFile::remove(request.imageFilePath());
    }

    // A file that cannot be opened, or a write that fails or stops short, is no new QR code.
    void imageThatCannotBeStoredReportsFailure_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<int>("imageBytes");
        // A directory at the image path makes the open fail. /dev/full opens but fails every
        // write: a small image fails only when the buffer is flushed at close, which file.error
        // catches, while a large one makes write return short.
        QTest::newRow("folder in the way") << false << 0;
        QTest::newRow("disk full, small image held in the write buffer") << true << 0;
        QTest::newRow("disk full, large image written at once") << true << 200000;
    }

    void imageThatCannotBeStoredReportsFailure()
    {
        QFETCH(bool, diskFull);
        QFETCH(int, imageBytes);
        QHttpNetRequest request;
        QSignalSpy downloaded(&request, &QHttpNetRequest::DownloadResultSignal);
        if (diskFull) {
            QVERIFY(QFile::exists("/dev/full"));
            // The link makes the image path lead to /dev/full, so storeImage opens that device.
            QVERIFY(QFile::link("/dev/full", request.imageFilePath()));
        } else {
            QVERIFY(QDir().mkpath(request.imageFilePath()));
        }
        server->script(qrPath, {StubServiceServer::json(qrReply(300))});
        server->script(imagePath, {StubServiceServer::json(pngPicture(Qt::black) +
                                                           QByteArray(imageBytes, 'x'))});
        request.setParams(serviceUrl(qrPath), QStringLiteral("30000"), installChannel());

        request.StartSlot();

        QCOMPARE(downloaded.size(), 1);
        QCOMPARE(downloaded.first().at(0).toBool(), false);
        // The poll timer starts only after an image was stored, so it stays stopped.
        QVERIFY(!request.isPolling());
        if (diskFull)
            QFile::remove(request.imageFilePath());
        else
            QDir().rmdir(request.imageFilePath());
    }

    void hungQrRequestEndsAtBound()
    {
        // The hang never answers, so only the request bound can end the call.
        setRequestTimeoutMs(hungRequestTimeoutMs);
        server->script(qrPath, {StubServiceServer::hang()});
        QHttpNetRequest request;
        QSignalSpy downloaded(&request, &QHttpNetRequest::DownloadResultSignal);
        request.setParams(serviceUrl(qrPath), QStringLiteral("30000"), installChannel());
        const qint64 most = mostTakenByRequestBoundTo(hungRequestTimeoutMs);

        QElapsedTimer clock;
        clock.start();
        request.StartSlot();
        const qint64 elapsed = clock.elapsed();
        const QString times = QStringLiteral("%1 ms of at most %2").arg(elapsed).arg(most);
        // At least the bound, less a small clock allowance, shows that the bound ended the call
        // rather than an early error.
        QVERIFY2(elapsed >= hungRequestTimeoutMs - 100, qPrintable(times));
        QVERIFY2(elapsed < most, qPrintable(times));
        QCOMPARE(downloaded.size(), 0);
        // The scene stays 0 and no image download was reported.
        QCOMPARE(request.currentSceneId(), qint64(0));
    }
};

QTEST_MAIN(QHttpNetRequestTest)
#include "tst_qhttpnetrequest.moc"
