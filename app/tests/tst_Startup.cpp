/*
 * Tests the startup decisions: whether high-DPI scaling is wanted for a screen size, which startup
 * mode the command line selects, and the single-instance check. The single-instance check runs
 * through single_instance_probe, a program next to the test binary, which prints one line, "first"
 * or "running". A first instance is ended here by closing its standard input. startProbe starts
 * each probe and waits until its first line can be read. The shared-segment and lock-file cases
 * check that leftovers from killed runs or other users leave that outcome unchanged.
 */
#include "HandOffSegment.h"
#include "HighDpiSetup.h"
#include "StartupMode.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The bound of a wait on a probe process: a Qt program started on a machine at load 30 takes
// seconds, so the bound is a safety net only.
const int kWaitMs = 60000;

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void highDpiDecision_data()
    {
        // Scaling is wanted only when the width exceeds 2323 and the height exceeds 1539:
        // 2324x1540 scales, but 2323 wide or 1539 high does not, whatever the other side; without
        // a known size there is no scaling, even at 3840x2160.
        QTest::addColumn<bool>("haveSize");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scaling");
        QTest::newRow("just large enough") << true << QSize(2324, 1540) << true;
        QTest::newRow("4k") << true << QSize(3840, 2160) << true;
        QTest::newRow("width at the bound") << true << QSize(2323, 2000) << false;
        QTest::newRow("height at the bound") << true << QSize(3000, 1539) << false;
        QTest::newRow("full hd") << true << QSize(1920, 1080) << false;
        QTest::newRow("no display") << false << QSize(3840, 2160) << false;
    }

    void highDpiDecision()
    {
        QFETCH(bool, haveSize);
        QFETCH(QSize, size);
        QFETCH(bool, scaling);
        QCOMPARE(wantsHighDpiScaling(haveSize, size), scaling);
    }

    void startupMode_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("mode");
        const int normal = int(StartupMode::Normal);
        const int install = int(StartupMode::Install);
        const int uninstall = int(StartupMode::Uninstall);
        // Arguments after the first are scanned in order, and the first one containing "-install"
        // or "-uninstall" in any case decides; the switch may sit inside a longer word such as
        // x-installer, but a bare word without the dash does not count.
        QTest::newRow("none") << QStringList{"Quorvane"} << normal;
        QTest::newRow("program name is not scanned") << QStringList{"-install"} << normal;
        QTest::newRow("install") << QStringList{"q", "-install"} << install;
        QTest::newRow("uninstall") << QStringList{"q", "-uninstall"} << uninstall;
        QTest::newRow("any case") << QStringList{"q", "-UnInstall"} << uninstall;
        QTest::newRow("inside a longer word") << QStringList{"q", "x-installer"} << install;
        QTest::newRow("uninstall before install")
            << QStringList{"q", "-uninstall", "-install"} << uninstall;
        QTest::newRow("first match decides")
            << QStringList{"q", "-install", "-uninstall"} << install;
        QTest::newRow("unrelated first") << QStringList{"q", "file.pdf", "-INSTALL"} << install;
        QTest::newRow("no switch") << QStringList{"q", "install", "uninstall"} << normal;
    }

    void startupMode()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, mode);
        QCOMPARE(int(startupModeFromArguments(arguments)), mode);
    }

    void secondInstanceIsSeenUntilTheFirstDies()
    {
        // The first probe holds the single-instance claim while it runs; a second one reports
        // running and exits with code 0.
        auto first = startProbe();
        QCOMPARE(first->readLine().trimmed(), QByteArray("first"));

        auto second = startProbe();
        QCOMPARE(second->readLine().trimmed(), QByteArray("running"));
        QVERIFY(second->waitForFinished(kWaitMs));
        QCOMPARE(second->exitCode(), 0);

        // A crashed first instance must not block the next start.
        first->kill();
        QVERIFY(first->waitForFinished(kWaitMs));
        // kill gives the first probe no chance to clean up, yet the third must still find itself
        // first.
        auto third = startProbe();
        QCOMPARE(third->readLine().trimmed(), QByteArray("first"));
        // Closing standard input ends the third probe, the way a first instance is stopped in
        // these tests.
        third->closeWriteChannel();
        QVERIFY(third->waitForFinished(kWaitMs));
    }

    void secondInstanceWritesNineWithoutTerminator_data()
    {
        QTest::addColumn<bool>("leftByAKilledRun");
        QTest::newRow("no segment before") << false;
        QTest::newRow("a segment left by a killed run") << true;
    }

    void secondInstanceWritesNineWithoutTerminator()
    {
        QFETCH(bool, leftByAKilledRun);
        // In one row a 1024-byte segment is first left behind as a killed run would leave it,
        // before the test makes its own under the same key.
        if (leftByAKilledRun)
            QVERIFY(HandOffSegment::leaveAsAKilledRun(1024));
        // The test creates the hand-off segment itself and fills it with 'x', so that what the
        // second probe writes stands out from the filler.
        QSharedMemory segment(HandOffSegment::key());
        QVERIFY2(HandOffSegment::make(segment, 1024), qPrintable(segment.errorString()));
        std::fill_n(static_cast<char *>(segment.data()), 1024, 'x');

        auto first = startProbe();
        QCOMPARE(first->readLine().trimmed(), QByteArray("first"));
        auto second = startProbe();
        QCOMPARE(second->readLine().trimmed(), QByteArray("running"));
        QVERIFY(second->waitForFinished(kWaitMs));
        first->closeWriteChannel();
        QVERIFY(first->waitForFinished(kWaitMs));

        const char *data = static_cast<const char *>(segment.constData());
        // The second instance writes the single character 9 and no terminator, so byte 1 must
        // still be the filler.
        QCOMPARE(data[0], '9');
        QCOMPARE(data[1], 'x');
    }

    // A lock file that another user planted (and holds) where a lock might be looked for
    // neither keeps Quorvane from starting nor switches the single instance off.
    void plantedLockFilesDoNotDecideTheStart_data()
    {
        QTest::addColumn<bool>("foreignRuntimeFolder");
        QTest::newRow("in the shared temp folder") << false;
        QTest::newRow("in a runtime folder of another user") << true;
    }

    void plantedLockFilesDoNotDecideTheStart()
    {
        QFETCH(bool, foreignRuntimeFolder);
        // Giving files to another uid needs root, so the test is skipped for other users.
        if (::geteuid() != 0)
            QSKIP("only root can plant files of another user");
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // Rebuilds the lock name from the first 16 hex digits of the SHA-1 of the probe's
        // canonical path, so the planted file sits exactly where a lock with that key might be
        // looked for.
        const QString key =
            "quorvane-single-" +
            QCryptographicHash::hash(QFileInfo(probePath()).canonicalFilePath().toUtf8(),
                                     QCryptographicHash::Sha1)
                .toHex()
                .left(16);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // By default the file goes in the shared temp folder, named with the key and this user's
        // uid; in the other row XDG_RUNTIME_DIR points to a folder owned by uid 12345, and the
        // file there is named with the key alone.
        QString planted = QDir::tempPath() + QString("/%1-%2.lock").arg(key).arg(::geteuid());
        if (foreignRuntimeFolder) {
            const QString runtime = scratch.filePath("runtime");
            QVERIFY(QDir().mkpath(runtime));
            QCOMPARE(::chown(QFile::encodeName(runtime).constData(), 12345, 12345), 0);
            environment.insert("XDG_RUNTIME_DIR", runtime);
            planted = runtime + "/" + key + ".lock";
        }
        // The planted file is owned by uid 12345 and held under an exclusive non-blocking flock,
        // so a probe that trusted it would find the lock taken.
        const int fd = ::open(QFile::encodeName(planted).constData(), O_RDWR | O_CREAT, 0666);
        QVERIFY(fd >= 0);
        QCOMPARE(::fchown(fd, 12345, 12345), 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);

        auto first = startProbe(environment);
        const QByteArray firstSays = first->readLine().trimmed();
        auto second = startProbe(environment);
        const QByteArray secondSays = second->readLine().trimmed();
        // Both probes are ended, the descriptor closed and the file removed before the checks, so
        // a failing check leaves no process or planted file behind.
        first->closeWriteChannel();
        second->closeWriteChannel();
        QVERIFY(first->waitForFinished(kWaitMs) && second->waitForFinished(kWaitMs));
        ::close(fd);
        QFile::remove(planted);
        // Despite the planted lock, the first probe still claims the start and the second still
        // sees it, so the single instance stays on.
        QCOMPARE(firstSays, QByteArray("first"));
        QCOMPARE(secondSays, QByteArray("running"));
    }

private:
    static QString probePath()
    {
        return QCoreApplication::applicationDirPath() + "/single_instance_probe";
    }

    // Starts the probe with the given environment and blocks until it has started and has output
    // ready, so the caller's readLine gets its first line; if starting fails, the process is
    // returned without output and the caller's check on it fails.
    std::unique_ptr<QProcess>
    startProbe(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        auto probe = std::make_unique<QProcess>();
        probe->setProcessEnvironment(environment);
        probe->start(probePath(), QStringList());
        if (probe->waitForStarted(kWaitMs))
            probe->waitForReadyRead(kWaitMs);
        return probe;
    }
};

// A main without a GUI, since these tests create no widgets.
QTEST_GUILESS_MAIN(StartupTest)
#include "tst_Startup.moc"
