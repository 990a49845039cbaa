/*
 * Tests UserNetRequest, the user-details fetch, against a StubServiceServer that init creates
 * fresh for each test and cleanup deletes. Each test scripts replies for the info path, configures
 * the request with setParams, and runs the fetch either on the request's own thread via start or
 * on the calling thread via StartSlot. It then checks the headers the server logged, the
 * GetUserInfoResultSignal emissions and the details read back through userInfo. Because init
 * clears the stored token, every test begins signed out unless it writes a token itself.
 */
#include "AccountTestEnvironment.h"
#include "FileUtils.h"
#include "HttpGet.h"
#include "ServiceEndpoints.h"
#include "SettingsStore.h"
#include "StubServiceServer.h"
#include "UserNetRequest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>

using Reply = StubServiceServer::Reply;
// Registers Reply with the meta-type system so QTest::addColumn<Reply> and QFETCH can carry
// scripted replies through the replyOutcomes table.
Q_DECLARE_METATYPE(StubServiceServer::Reply)

namespace {

// Every test both scripts and inspects this path, and each URL handed to setParams is built from
// it, so the server log under this key holds exactly the fetches made.
const QString infoPath = QStringLiteral("/v1/user/info");

} // namespace

class UserNetRequestTest : public QObject
{
    Q_OBJECT

private:
    // Created anew before each test, so scripts and request logs never carry over from one test to
    // the next.
    StubServiceServer *server = nullptr;

private slots:
    void init()
    {
        server = new StubServiceServer(this);
        QVERIFY(server->startPlain());
        // startPlain is verified first so the endpoints are pointed at a server that is already
        // listening, and the token is cleared so no earlier sign-in leaks into this test.
        pointServicesAt(*server);
        clearStoredToken();
    }

    void cleanup()
    {
        // Deleted here rather than left to the QObject parent, so the server is closed before the
        // next init makes its own; resetting the pointer keeps a stale one from being used.
        delete server;
        server = nullptr;
    }

    void sendsTokenChannelAndDeviceHeaders()
    {
        QVERIFY(QDir().mkpath(applicationDataDir()));
        {
            // The channel comes from Install/channel in APP.ini in the application data directory;
            // the inner scope destroys the QSettings so the value is on disk before
            // installChannel() reads it.
            QSettings appIni(applicationDataDir() + "/APP.ini", QSettings::IniFormat);
            appIni.setValue("Install/channel", "store-7");
        }
        // Space, slash, plus and equals signs check that the token reaches the header byte for
        // byte, with no encoding applied.
        writeConfigValue("user", "token", "eyJ0 token/with+chars=");
        server->script(infoPath, {StubServiceServer::json("{\"code\":0,\"data\":{}}")});

        UserNetRequest request;
        QSignalSpy results(&request, &UserNetRequest::GetUserInfoResultSignal);
        request.setParams(serviceUrl(infoPath), "30000", installChannel());
        // start runs the fetch on the request's own thread, so the test waits on the spy instead
        // of reading the log straight away.
        request.start(QThread::InheritPriority);
        QVERIFY(results.wait(testWaitMs));

        const auto sent = server->requestsFor(infoPath);
        QCOMPARE(sent.size(), 1);
        // The Authorization header carries the raw token with no scheme prefix, alongside the app
        // id, channel and device id.
        QCOMPARE(sentServiceHeaders(sent[0]),
                 serviceHeadersWith({{"app_id", "30000"},
                                     {"channel", "store-7"},
                                     {"device_id", deviceId().toLocal8Bit()},
                                     {"Authorization", "eyJ0 token/with+chars="}}));
        // Removing APP.ini lets later tests fall back to the "default" channel, which
        // signedOutFetchSendsEmptyAuthorization expects.
        QFile::remove(applicationDataDir() + "/APP.ini");
    }

    void signedOutFetchSendsEmptyAuthorization()
    {
        server->script(infoPath, {StubServiceServer::json("{\"code\":401}")});
        UserNetRequest request;
        request.setParams(serviceUrl(infoPath), "30000", installChannel());
        // StartSlot returns only once the fetch has ended, so the server log is complete on the
        // next line.
        request.StartSlot();
        const auto sent = server->requestsFor(infoPath);
        QCOMPARE(sent.size(), 1);
        // Signed out, the Authorization header is still sent but empty; contrast
        // tokenThatBreaksTheHeaderIsNotSent, where it is left out altogether.
        QCOMPARE(sentServiceHeaders(sent[0]),
                 serviceHeadersWith({{"app_id", "30000"},
                                     {"channel", "default"},
                                     {"device_id", deviceId().toLocal8Bit()},
                                     {"Authorization", ""}}));
    }

    // Every fetch starts from stored details {"7", "old"}, so rows show what a reply changes.
    void replyOutcomes_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("nickname");

        // Status defaults to 200, so only the rows that give a second argument test the HTTP
        // status.
        auto json = [](const char *body, int status = 200) {
            return StubServiceServer::json(body, status);
        };
        QTest::newRow("details replaced")
            << json("{\"code\":0,\"data\":{\"id\":123456,\"nickname\":\"小王\"}}") << true
            << "123456" << QStringLiteral("小王");
        QTest::newRow("empty data keeps details") << json("{\"code\":0,\"data\":{}}") << true << "7"
                                                  << "old";
        // Fields are judged one by one: an id given as text is skipped while the nickname in the
        // same reply is still taken.
        QTest::newRow("id as text ignored")
            << json("{\"code\":0,\"data\":{\"id\":\"99\",\"nickname\":\"n\"}}") << true << "7"
            << "n";
        QTest::newRow("nickname not text ignored")
            << json("{\"code\":0,\"data\":{\"id\":8,\"nickname\":5}}") << true << "8"
            << "old";
        // 5000000000 lies outside the 32-bit range, and unlike a wrongly typed id it is not
        // ignored: it overwrites the stored 7 with "0".
        QTest::newRow("id beyond 32 bits reads 0")
            << json("{\"code\":0,\"data\":{\"id\":5000000000}}") << true << "0"
            << "old";
        // From here on, each row fails the whole reply, and the stored details stay at {"7",
        // "old"}.
        QTest::newRow("code non-zero") << json("{\"code\":401,\"data\":{\"id\":1}}") << false << "7"
                                       << "old";
        QTest::newRow("code as text")
            << json("{\"code\":\"0\",\"data\":{\"id\":1}}") << false << "7"
            << "old";
        QTest::newRow("code missing") << json("{\"data\":{\"id\":1}}") << false << "7"
                                      << "old";
        QTest::newRow("data not an object") << json("{\"code\":0,\"data\":\"x\"}") << false << "7"
                                            << "old";
        QTest::newRow("status 500") << json("{\"code\":0,\"data\":{\"id\":1}}", 500) << false << "7"
                                    << "old";
        // Not an error to Qt, but not the answer either.
        QTest::newRow("status 201") << json("{\"code\":0,\"data\":{\"id\":1}}", 201) << false << "7"
                                    << "old";
        QTest::newRow("broken json") << json("{\"code\":0,") << false << "7"
                                     << "old";
        QTest::newRow("empty body") << json("") << false << "7"
                                    << "old";
        QTest::newRow("json array") << json("[0]") << false << "7"
                                    << "old";
        // drop closes the connection unanswered; hang never answers, so only the request's timeout
        // can end that row.
        QTest::newRow("connection dropped") << StubServiceServer::drop() << false << "7"
                                            << "old";
        QTest::newRow("never answered") << StubServiceServer::hang() << false << "7"
                                        << "old";

        // Bodies are bounded at a few MB, compressed or not.
        const QByteArray longDetails =
            "{\"code\":0,\"data\":{\"id\":1,\"nickname\":\"n\",\"pad\":\"" +
            QByteArray(30 << 20, 'x') + "\"}}";
        // Takes the first 5 MiB (5 << 20 bytes) of the 30 MiB document and closes the string and
        // objects again, so the body stays well-formed JSON yet lies beyond the bound.
        Reply tooLong = StubServiceServer::json(longDetails.left(5 << 20) + "\"}}");
        QTest::newRow("body beyond the bound") << tooLong << false << "7"
                                               << "old";
        // qCompress puts a four-byte length before its zlib stream; mid(4) strips it so the body
        // is a plain deflate stream. The 30 MiB run of 'x' packs into a small body, so the bound
        // has to apply to the decoded size.
        Reply deflated = StubServiceServer::json(qCompress(longDetails, 9).mid(4));
        deflated.headers = "Content-Encoding: deflate\r\n";
        QTest::newRow("compressed body beyond the bound") << deflated << false << "7"
                                                          << "old";
    }

    void replyOutcomes()
    {
        QFETCH(Reply, reply);
        QFETCH(bool, result);
        QFETCH(QString, id);
        QFETCH(QString, nickname);
        // The first scripted reply seeds the details {7, old} for the first StartSlot; the row's
        // reply answers the second fetch.
        server->script(infoPath, {StubServiceServer::json(
                                      "{\"code\":0,\"data\":{\"id\":7,\"nickname\":\"old\"}}"),
                                  reply});
        UserNetRequest request;
        request.setParams(serviceUrl(infoPath), "30000", installChannel());
        request.StartSlot();
        // Confirms the seed landed, so any later value of 7 means the row's reply changed nothing.
        QCOMPARE(request.userInfo().id, QStringLiteral("7"));

        QSignalSpy results(&request, &UserNetRequest::GetUserInfoResultSignal);
        setRequestTimeoutFor(reply);
        // The timeout is fitted to the row's reply and most is the longest the second fetch may
        // take, so a hung or oversized reply must still end within that bound.
        const qint64 most = mostTakenByRequestFor(reply);
        QElapsedTimer clock;
        clock.start();
        request.StartSlot();
        QVERIFY2(clock.elapsed() < most,
                 qPrintable(QStringLiteral("%1 ms of at most %2").arg(clock.elapsed()).arg(most)));

        // A fetch reports exactly once, whether it succeeds or fails.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().at(0).toBool(), result);
        QCOMPARE(request.userInfo().id, id);
        QCOMPARE(request.userInfo().nickname, nickname);
    }

    // A token with a line break (handed out by a reply) would start headers of its own; one
    // with a zero byte would be cut or refused wherever it is read.
    void tokenThatBreaksTheHeaderIsNotSent_data()
    {
        QTest::addColumn<QString>("breaker");
        QTest::newRow("CR LF") << "\r\n";
        QTest::newRow("LF") << "\n";
        QTest::newRow("CR") << "\r";
        QTest::newRow("zero byte") << QString(QChar(0));
    }

    void tokenThatBreaksTheHeaderIsNotSent()
    {
        QFETCH(QString, breaker);
        // The text after the breaker would become a header of its own if the token were sent raw.
        writeConfigValue("user", "token", "tok" + breaker + "X-Injected: yes");
        server->script(infoPath, {StubServiceServer::json("{\"code\":401}")});
        UserNetRequest request;
        request.setParams(serviceUrl(infoPath), "30000", installChannel());
        request.StartSlot();
        const auto sent = server->requestsFor(infoPath);
        QCOMPARE(sent.size(), 1);
        // The token is dropped entirely rather than cut at the breaker, and the request still goes
        // out with its other headers.
        QVERIFY(!sent[0].hasHeader("X-Injected"));
        QVERIFY(!sent[0].hasHeader("Authorization"));
        QCOMPARE(sent[0].header("app_id"), QByteArray("30000"));
    }

    void unreachableServiceReportsFailure()
    {
        // The address is taken before closing, so the URL points at a port where nothing listens.
        const QString closedAddress = server->baseAddress();
        server->close();
        UserNetRequest request;
        QSignalSpy results(&request, &UserNetRequest::GetUserInfoResultSignal);
        request.setParams(closedAddress + infoPath, "30000", installChannel());
        request.StartSlot();
        // Even a refused connection ends in one result, false, by the time StartSlot returns.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().at(0).toBool(), false);
    }

    // Quitting the application ends every local wait at once; the fetch must still report,
    // as a failure, rather than leave its reply unanswered.
    void applicationQuitDuringWaitReportsFailure()
    {
        server->script(infoPath, {StubServiceServer::hang()});
        // A bound far beyond the quit, so that only the quit can have ended the wait.
        constexpr int boundMs = 2 * testWaitMs;
        setRequestTimeoutMs(boundMs);
        UserNetRequest request;
        QSignalSpy results(&request, &UserNetRequest::GetUserInfoResultSignal);
        request.setParams(serviceUrl(infoPath), "30000", installChannel());
        // Both timers are queued so the fetch starts inside exec, and the exit at 300 ms arrives
        // while the fetch waits on the hung reply.
        QTimer::singleShot(0, &request, &UserNetRequest::StartSlot);
        QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(0); });

        QElapsedTimer clock;
        clock.start();
        QCoreApplication::exec();
        QVERIFY2(clock.elapsed() < boundMs / 2, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().at(0).toBool(), false);
    }

    // A refresh asked for just after a result comes while the thread of the last start may
    // still be on its way out: the fetch is made all the same, and once only, so that the
    // thread's later ends do not start it again and again.
    void aStartWhileTheLastIsEndingIsMadeOnce()
    {
        server->script(infoPath, {StubServiceServer::json(
                                     "{\"code\":0,\"data\":{\"id\":1,\"nickname\":\"a\"}}")});
        UserNetRequest request;
        request.setParams(serviceUrl(infoPath), "30000", installChannel());
        QSignalSpy results(&request, &UserNetRequest::GetUserInfoResultSignal);
        // Holds the thread of the first start inside its run until the second is asked for.
        std::atomic<int> runs{0};
        QSemaphore firstRunning, secondAskedFor;
        // A DirectConnection runs the lambda on the thread that emits StartSignal, so the first
        // run blocks there until the test has made its second start.
        connect(
            &request, &ServiceRequestThread::StartSignal, &request,
            [&] {
                if (++runs == 1) {
                    firstRunning.release();
                    secondAskedFor.acquire();
                }
            },
            Qt::DirectConnection);
        // Order: start the first run, wait until it is held inside the run, call start again while
        // that thread is still running, then let the first run go on.
        request.start(QThread::InheritPriority);
        firstRunning.acquire();
        request.start(QThread::InheritPriority);
        secondAskedFor.release();
        // Two results, one per start, show that the second start was not lost while the first
        // thread was busy.
        QVERIFY(QTest::qWaitFor([&] { return results.size() >= 2; }, testWaitMs));
        // A fetch from the stand-in takes milliseconds, so a start made again on every end
        // would bring many more within this quiet time.
        QTest::qWait(1500);
        // Exactly two requests within the quiet time rules out a fetch started again each time the
        // thread ends.
        QCOMPARE(server->requestsFor(infoPath).size(), 2);
        QCOMPARE(results.size(), 2);
    }

    void clearedDetailsAreEmpty()
    {
        server->script(infoPath, {StubServiceServer::json(
                                     "{\"code\":0,\"data\":{\"id\":1,\"nickname\":\"a\"}}")});
        UserNetRequest request;
        request.setParams(serviceUrl(infoPath), "30000", installChannel());
        // Before any fetch, both fields are empty rather than holding defaults.
        QVERIFY(request.userInfo().id.isEmpty() && request.userInfo().nickname.isEmpty());
        request.StartSlot();
        QCOMPARE(request.userInfo().nickname, QStringLiteral("a"));
        // clearUserInfo empties both fields that the fetch filled.
        request.clearUserInfo();
        QVERIFY(request.userInfo().id.isEmpty() && request.userInfo().nickname.isEmpty());
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(UserNetRequestTest)
#include "tst_usernetrequest.moc"
