#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Far above the moment the guard takes to end what a killed test left: a safety net only.
const int kGoneWithinMs = 20000;
const int kWaitMs = 60000;

// Whether the process runs; one ended but not yet reaped by its new parent runs no more.
bool runs(pid_t pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int nameEnd = line.lastIndexOf(')');
    return nameEnd > 0 && line.mid(nameEnd + 2, 1) != "Z";
}

// Held from the moment the helper is known, so that the test ends it however the test ends
// (the helper also ends by itself once this test has gone).
class Helper
{
public:
    void hold(pid_t pid)
    {
        m_pid = pid;
#ifdef SYS_pidfd_open
        m_pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
#endif
    }
    ~Helper()
    {
        if (m_pid <= 0)
            return;
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
        if (m_pidFd >= 0) {
            ::syscall(SYS_pidfd_send_signal, m_pidFd, SIGKILL, nullptr, 0);
            ::close(m_pidFd);
            return;
        }
#endif
        ::kill(m_pid, SIGKILL);
    }

private:
    pid_t m_pid = 0;
    int m_pidFd = -1;
};

// A test program started as ctest's wrapper starts one: in a process group of its own.
class TestInItsOwnGroup : public QProcess
{
protected:
    void setupChildProcess() override { ::setpgid(0, 0); }
};

} // namespace

// The process guard linked into every test (TestProcessGuard.cpp), as it is used: a test that
// started a helper in a session of its own is killed with SIGKILL, as a time limit kills it,
// and the helper goes with it.
class TestProcessGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void helperInASessionOfItsOwnEndsWithAKilledTest_data()
    {
        QTest::addColumn<bool>("wholeGroup");
        QTest::newRow("the test alone killed") << false;
        // As a run ended from outside ends it: the guard has left the test's group.
        QTest::newRow("the test's process group killed") << true;
    }

    void helperInASessionOfItsOwnEndsWithAKilledTest()
    {
        QFETCH(bool, wholeGroup);
        Helper helper;
        TestInItsOwnGroup probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QStringLiteral(QUORVANE_GUARD_PROBE_PATH),
                    {QString::number(QCoreApplication::applicationPid())});
        QVERIFY2(probe.waitForStarted(kWaitMs), qPrintable(probe.errorString()));
        QVERIFY(QTest::qWaitFor([&] { return probe.canReadLine(); }, kWaitMs));
        bool ok = false;
        const pid_t helperPid = probe.readLine().trimmed().toInt(&ok);
        QVERIFY(ok && helperPid > 0);
        helper.hold(helperPid);
        QVERIFY(runs(helperPid));
        // The helper has a session of its own (once it has made it): a kill of the test's group
        // would miss it.
        QVERIFY(QTest::qWaitFor([&] { return ::getsid(helperPid) == helperPid; }, kWaitMs));

        const pid_t test = pid_t(probe.processId());
        QVERIFY(::getpgid(test) == test);
        QVERIFY(::kill(wholeGroup ? -test : test, SIGKILL) == 0);
        QVERIFY(probe.waitForFinished(kWaitMs));
        QDeadlineTimer deadline(kGoneWithinMs);
        while (runs(helperPid) && !deadline.hasExpired())
            QTest::qWait(50);
        QVERIFY2(!runs(helperPid),
                 qPrintable(QString("the helper %1 still runs %2 ms after its test was killed")
                                .arg(helperPid)
                                .arg(kGoneWithinMs)));
    }
};

QTEST_GUILESS_MAIN(TestProcessGuardTest)
#include "tst_TestProcessGuard.moc"
