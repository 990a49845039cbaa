#include "EngineFolders.h"
#include "EngineProcess.h"
#include "EngineProgram.h"
#include "EngineReaper.h"
#include "EngineStandIn.h"
#include "NoDescriptorsLeft.h"
#include "PlainUserRights.h"
#include "RunOwnedFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kWaitMs = EngineStandIn::kWaitMs;
// An engine or converter that only a stop ends within a test's wait.
const QString untilStopped = QString::number(EngineStandIn::kUntilStoppedMs);

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

} // namespace

// The engine process layer against the stand-in engine, started as a real child process.
class EngineProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_engine.isValid()); }

    void cleanup() { QVERIFY2(EngineStandIn::allEnginesEnd(), EngineStandIn::leftRunning); }

    void exitCodesAndCrashes_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("crashed");
        QTest::newRow("success") << QStringList{} << 0 << false;
        QTest::newRow("failure") << QStringList{"exit 1"} << 1 << false;
        QTest::newRow("crash") << QStringList{"abort"} << -1 << true;
    }

    void exitCodesAndCrashes()
    {
        QFETCH(QStringList, script);
        QFETCH(int, code);
        QFETCH(bool, crashed);
        EngineStandIn::setScript(script);
        EngineProcess engine(EngineProcess::Output::Discarded);
        QSignalSpy ends(&engine, &EngineProcess::finished);
        engine.start(engineProgramPath(), {"a"});
        QVERIFY(ends.wait(kWaitMs));
        QCOMPARE(ends.takeFirst(), QVariantList({code, crashed}));
        QVERIFY(!engine.isRunning());
    }

    // A spawn shares the program's memory until the engine replaces itself; a fork would mark
    // every page of it copy-on-write, which the program then pays for page by page.
    void startLeavesTheProgramsMemoryAlone()
    {
        constexpr size_t size = 64 * 1024 * 1024;
        const long pageSize = sysconf(_SC_PAGESIZE);
        void *mapped =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(mapped != MAP_FAILED);
        madvise(mapped, size, MADV_NOHUGEPAGE);
        auto *memory = static_cast<volatile char *>(mapped);
        const auto touchAll = [&] {
            for (size_t offset = 0; offset < size; offset += static_cast<size_t>(pageSize))
                memory[offset] = memory[offset] + 1;
        };
        touchAll();

        EngineStandIn::setScript({"sleep 200"});
        EngineProcess engine(EngineProcess::Output::Captured);
        QSignalSpy ends(&engine, &EngineProcess::finished);
        const long before = minorFaults();
        engine.start(engineProgramPath(), {});
        touchAll(); // while the engine runs
        const long faults = minorFaults() - before;
        QVERIFY(ends.wait(kWaitMs));
        munmap(mapped, size);
        const long pages = static_cast<long>(size) / pageSize;
        QVERIFY2(faults < pages / 4,
                 qPrintable(QString("%1 faults for %2 pages").arg(faults).arg(pages)));
    }

    void capturedOutputIsBoundedAndDrained()
    {
        EngineStandIn::setScript({"stdout first line", "flood 8388608", "exit 0"});
        EngineProcess engine(EngineProcess::Output::Captured);
        QSignalSpy ends(&engine, &EngineProcess::finished);
        engine.start(engineProgramPath(), {});
        QVERIFY(ends.wait(kWaitMs));
        QCOMPARE(ends.takeFirst(), QVariantList({0, false}));
        QCOMPARE(engine.capturedOutput().size(), EngineProcess::kOutputLimit);
        QVERIFY(engine.capturedOutput().startsWith("first line\nxxx"));
    }

    // Reaped as soon as it ends: nothing of the engine stays open or waits to be collected.
    void endedEngineHoldsNothing()
    {
        EngineStandIn::setScript({"stdout 3"});
        const int descriptorsBefore = NoDescriptorsLeft::openDescriptors();
        std::vector<std::unique_ptr<EngineProcess>> engines;
        int ended = 0;
        for (int i = 0; i < 10; ++i) {
            engines.push_back(std::make_unique<EngineProcess>(EngineProcess::Output::Captured));
            connect(engines.back().get(), &EngineProcess::finished, this, [&] { ++ended; });
            engines.back()->start(engineProgramPath(), {});
        }
        QTRY_COMPARE_WITH_TIMEOUT(ended, 10, kWaitMs);
        QCOMPARE(NoDescriptorsLeft::openDescriptors(), descriptorsBefore);
        QCOMPARE(waitpid(-1, nullptr, WNOHANG), -1); // no child left to collect
        QCOMPARE(engines.front()->capturedOutput(), QByteArray("3\n"));
    }

    // Ended as the program ends, even by a kill: neither a conversion's engine nor a page
    // count's (in a session of its own) runs on.
    void enginesEndWithTheProgramEvenWhenItIsKilled_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("conversion") << false;
        QTest::newRow("page count") << true;
    }

    void enginesEndWithTheProgramEvenWhenItIsKilled()
    {
        QFETCH(bool, background);
        EngineStandIn::setScript({"sleep " + untilStopped});
        QProcess program;
        program.start(applicationDir() + "/engine_holder",
                      background ? QStringList{"--background"} : QStringList{});
        QVERIFY(program.waitForStarted(kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(EngineStandIn::runningEngines(), 2, kWaitMs); // with its engine
        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(kWaitMs));
        QVERIFY2(EngineStandIn::allEnginesEnd(), EngineStandIn::leftRunning);
    }

    // What the engine leaves running in its group when it ends on its own goes with it.
    void engineEndingOnItsOwnTakesItsGroupAlong()
    {
        EngineStandIn::setScript({"child " + untilStopped, "child " + untilStopped, "exit 0"});
        EngineProcess engine(EngineProcess::Output::Discarded);
        QSignalSpy ends(&engine, &EngineProcess::finished);
        engine.start(engineProgramPath(), {});
        QVERIFY(ends.wait(kWaitMs));
        QCOMPARE(ends.takeFirst(), QVariantList({0, false}));
        QVERIFY2(EngineStandIn::allEnginesEnd(), EngineStandIn::leftRunning);
    }

    // An engine that ended on its own just before it was stopped, before the program heard
    // of it, still takes its group along: its converters, no longer below it once it ended,
    // also where they ignore the request to end.
    void stoppingAnEndedEngineTakesItsGroupAlong()
    {
        EngineStandIn::setScript({"ignore-term", "child " + untilStopped, "child " + untilStopped,
                                  m_engine.awaitGate(), "exit 0"});
        EngineProcess engine(EngineProcess::Output::Discarded);
        QSignalSpy ends(&engine, &EngineProcess::finished);
        engine.start(engineProgramPath(), {});
        QVERIFY(QTest::qWaitFor([] { return EngineStandIn::runningEngines() >= 3; }, kWaitMs));
        QCOMPARE(EngineStandIn::runningEngines(), 3);
        QVERIFY(m_engine.release());
        // Without the event loop, so that the program does not hear of the end before the stop.
        QVERIFY(holdsWithoutEvents([] { return EngineStandIn::runningEngines() == 2; }));
        engine.stop();
        QVERIFY2(EngineStandIn::allEnginesEnd(), EngineStandIn::leftRunning);
        QCOMPARE(ends.size(), 0);
    }

    // A stop never waits for the engine to end: it is handed on, and the caller goes on at
    // once, however long the engine takes.
    void stopHandsTheEngineOnWithoutWaiting_data() { addStopOrDelete(); }

    void stopHandsTheEngineOnWithoutWaiting()
    {
        QFETCH(bool, deleteInstead);
        EngineReaper::setGrace(std::chrono::minutes(1));
        auto engines = startReadyEngines(5, {"ignore-term"});
        QVERIFY(engines.size() == 5);
        for (auto &engine : engines) {
            if (deleteInstead)
                engine.reset();
            else
                engine->stop();
        }
        // Asked to end, they ignore it: all still run, none was waited for.
        QCOMPARE(EngineStandIn::runningEngines(), 5);
        QCOMPARE(EngineReaper::ending(), 5);
        EngineReaper::finish(std::chrono::milliseconds(0)); // killed now
        EngineReaper::setGrace(EngineReaper::kGrace);
        QTRY_COMPARE_WITH_TIMEOUT(EngineReaper::ending(), 0, kWaitMs);
        QVERIFY2(EngineStandIn::allEnginesEnd(), EngineStandIn::leftRunning);
    }

    // Ten engines that ignore the request to end are given their grace all at once: stopping
    // them and quitting takes about as long as for one, not ten times as long.
    void stoppedEnginesShareOneGrace()
    {
        const qint64 one = stopAndQuitMs(1);
        const qint64 ten = stopAndQuitMs(10);
        QVERIFY2(one > 0 && ten > 0, "engines were left running");
        QVERIFY2(ten < 4 * one, qPrintable(QString("one: %1 ms, ten: %2 ms").arg(one).arg(ten)));
    }

    void stopAsksTheEngineToEndFirst_data()
    {
        QTest::addColumn<bool>("ignoresTheRequest");
        QTest::addColumn<int>("endedBy");
        QTest::newRow("a converter that ends when asked") << false << SIGTERM;
        QTest::newRow("a converter that ignores the request") << true << SIGKILL;
    }

    // A stop asks the engine's group to end (SIGTERM) and kills it a grace of a second later.
    // Told by how a converter of the engine ended, which the kernel settles as the signal is
    // sent: one that ends when asked ends by the request however long the loaded machine
    // takes to run it, one that ignores it by the kill, not before the grace is over.
    void stopAsksTheEngineToEndFirst()
    {
        QFETCH(bool, ignoresTheRequest);
        QFETCH(int, endedBy);
        QStringList setup{"child " + untilStopped};
        if (ignoresTheRequest)
            setup.prepend("ignore-term");
        auto engines = startReadyEngines(1, setup);
        QVERIFY(engines.size() == 1);
        const pid_t converter = grandchild();
        QVERIFY(converter > 0);
        QElapsedTimer clock;
        clock.start();
        engines.front()->stop();
        // Handed to this process, its subreaper, once the engine has gone.
        siginfo_t ended = {};
        QVERIFY(QTest::qWaitFor(
            [&] {
                return waitid(P_PID, id_t(converter), &ended, WEXITED | WNOHANG) == 0 &&
                       ended.si_pid == converter;
            },
            kWaitMs));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(ended.si_code, CLD_KILLED);
        QCOMPARE(ended.si_status, endedBy);
        if (ignoresTheRequest)
            QVERIFY2(elapsed >= EngineReaper::kGrace.count(), qPrintable(QString::number(elapsed)));
    }

    void engineKeepsItsTemporaryFilesInAFolderThatGoesWithIt_data()
    {
        QTest::addColumn<QString>("ending");
        for (const char *ending : {"ended on its own", "crashed", "stopped", "deleted", "quitting"})
            QTest::newRow(ending) << ending;
    }

    // Each engine keeps its temporary files in a folder of its own in the system's temp folder
    // (not in the runtime folder, which is held in memory and small), which goes once the
    // engine has ended however it ended, also when it takes nothing away itself.
    void engineKeepsItsTemporaryFilesInAFolderThatGoesWithIt()
    {
        QFETCH(QString, ending);
        const bool endsOnItsOwn = ending == "ended on its own" || ending == "crashed";
        EngineStandIn::setScript({"ignore-term", "tmpfile work", m_engine.awaitGate(),
                                  ending == "crashed"            ? QString("abort")
                                  : ending == "ended on its own" ? QString("exit 0")
                                                                 : "sleep " + untilStopped});
        // The program's own TMPDIR, which the engine's must stand in place of.
        const QByteArray programTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(QDir::tempPath()));
        const auto restoreTemp = qScopeGuard([&] {
            if (programTemp.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", programTemp);
        });
        auto engine = std::make_unique<EngineProcess>(EngineProcess::Output::Discarded);
        QSignalSpy ends(engine.get(), &EngineProcess::finished);
        const int runsBefore = m_engine.runs().size();
        engine->start(engineProgramPath(), {});
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.runs().size(), runsBefore + 1, kWaitMs);
        const QString folder = m_engine.runs().last().tempFolder;
        const QString tempFolder =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
            "/TzQuorvane-engines";
        QVERIFY2(folder.startsWith(RunOwnedFiles::namePrefix(tempFolder) + "engine-"),
                 qPrintable(folder));
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        QVERIFY(!runtime.isEmpty() && !tempFolder.startsWith(runtime));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + "/work"), kWaitMs);

        if (endsOnItsOwn) {
            QVERIFY(m_engine.release());
            QVERIFY(ends.wait(kWaitMs));
        } else if (ending == "deleted") {
            engine.reset();
        } else {
            engine->stop();
        }
        if (ending == "quitting") {
            // Quitting waits for the engines a bounded time only, which a loaded machine can
            // outlast: what it has seen end is gone with its folder by then.
            EngineProcess::finishEnding();
            if (EngineReaper::ending() == 0)
                QVERIFY(!QFileInfo::exists(folder));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), kWaitMs);
    }

    // A run of the program that was killed leaves its engines' files behind; the next start
    // removes them, and never those of a run that goes on beside it (nor this test's own),
    // which, quitting while its engines are at work, leaves nothing behind either.
    void whatAKilledRunLeftGoesAtTheNextStart()
    {
        QVERIFY(EngineStandIn::placeLibraries());
        const auto removeLibraries = qScopeGuard([] { EngineStandIn::removeLibraries(); });
        EngineStandIn::setScript({"tmpfile work", "state progress=5", "sleep " + untilStopped});
        QTemporaryDir marks;
        const QString document = marks.filePath("a.pdf");
        QVERIFY(QFile(document).open(QIODevice::WriteOnly));
        const QString quitMark = marks.filePath("quit");
        QProcess killed, goingOn;
        for (QProcess *program : {&killed, &goingOn}) {
            program->start(applicationDir() + "/engine_holder", {"--files", document, quitMark});
            QVERIFY(program->waitForStarted(kWaitMs));
        }
        // Each keeps, beside its locks, the conversion's state file in the work folder, both
        // engines' folders in the temp folder, and the count's state file in the state folder.
        const qint64 killedId = killed.processId(), goingOnId = goingOn.processId();
        const auto atWork = [](qint64 program) {
            const QStringList temp = runFiles(engineTempFolder(), program);
            return runFiles(engineWorkFolder(), program).size() == 2 && temp.size() == 3 &&
                   temp.filter("-engine-").size() == 2 &&
                   QFile::exists(engineTempFolder() + "/" + temp.filter("-engine-").first() +
                                 "/work") &&
                   runFiles(holderStateFolder(), program).size() == 2;
        };
        QVERIFY(QTest::qWaitFor([&] { return atWork(killedId) && atWork(goingOnId); }, kWaitMs));
        const auto filesOf = [](qint64 program) {
            return runFiles(engineWorkFolder(), program) + runFiles(engineTempFolder(), program) +
                   runFiles(holderStateFolder(), program);
        };
        const QStringList goingOnsFiles = filesOf(goingOnId);

        ::kill(pid_t(killedId), SIGKILL);
        QVERIFY(killed.waitForFinished(kWaitMs));
        // Its engines end with it; its files stay.
        QTRY_COMPARE_WITH_TIMEOUT(EngineStandIn::runningEngines(), 3, kWaitMs);
        QVERIFY(atWork(killedId));

        const QString ownLock = RunOwnedFiles::namePrefix(engineWorkFolder()).chopped(1) + ".lock";
        QProcess nextStart;
        nextStart.start(applicationDir() + "/engine_holder", {"--start"});
        QVERIFY(nextStart.waitForStarted(kWaitMs));
        const qint64 nextStartId = nextStart.processId();
        QVERIFY(nextStart.waitForFinished(kWaitMs));
        QCOMPARE(nextStart.exitCode(), 0);
        QCOMPARE(filesOf(killedId), QStringList());
        QCOMPARE(filesOf(goingOnId), goingOnsFiles);
        QVERIFY(QFile::exists(ownLock));

        QVERIFY(QFile(quitMark).open(QIODevice::WriteOnly));
        QVERIFY(goingOn.waitForFinished(kWaitMs));
        QCOMPARE(goingOn.exitCode(), 0);
        QCOMPARE(filesOf(goingOnId), QStringList());
        QCOMPARE(filesOf(nextStartId), QStringList());
    }

    // Where the usual folders are refused (another user made them first, say), each run works in
    // a fresh folder of its own. A killed run's goes, with all its engines left in it, at the
    // next start, and never that of a run that goes on, which goes when that run quits.
    void aKilledRunsFreshFolderGoesAtTheNextStart()
    {
        QVERIFY(EngineStandIn::placeLibraries());
        const auto removeLibraries = qScopeGuard([] { EngineStandIn::removeLibraries(); });
        EngineStandIn::setScript({"tmpfile work", "state progress=5", "sleep " + untilStopped});
        QTemporaryDir place;
        const QString temp = place.filePath("temp"), runtime = place.filePath("runtime");
        const QString cache = place.filePath("cache");
        QVERIFY(QDir().mkpath(temp) && QDir().mkpath(runtime) && QDir().mkpath(cache));
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        const QStringList refused = {runtime + "/TzQuorvane", temp + "/TzQuorvane",
                                     cache + "/TzQuorvane-engines"};
        for (const QString &path : refused)
            QVERIFY(QFile(path).open(QIODevice::WriteOnly)); // no folder can be made there
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", temp);
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("XDG_CACHE_HOME", cache);
        const QString document = place.filePath("a.pdf");
        QVERIFY(QFile(document).open(QIODevice::WriteOnly));
        const QString quitMark = place.filePath("quit");
        QProcess killed, goingOn;
        for (QProcess *program : {&killed, &goingOn}) {
            program->setProcessEnvironment(environment);
            program->start(applicationDir() + "/engine_holder", {"--files", document, quitMark});
            QVERIFY(program->waitForStarted(kWaitMs));
        }
        // The fresh folder of a run: its state file and its engine's folder lie there.
        const auto freshFolderOf = [&](qint64 program) {
            for (const QString &name : QDir(temp).entryList({"TzQuorvane-??????"}, QDir::Dirs)) {
                const QString folder = temp + "/" + name;
                if (runFiles(folder, program).filter("-engine-").size() == 2 &&
                    QFile::exists(folder + "/" + runFiles(folder, program).filter("-engine-")[0] +
                                  "/work"))
                    return folder;
            }
            return QString();
        };
        const qint64 killedId = killed.processId(), goingOnId = goingOn.processId();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !freshFolderOf(killedId).isEmpty() && !freshFolderOf(goingOnId).isEmpty();
            },
            kWaitMs));
        const QString killedsFolder = freshFolderOf(killedId);
        const QString goingOnsFolder = freshFolderOf(goingOnId);
        QVERIFY(killedsFolder != goingOnsFolder);

        ::kill(pid_t(killedId), SIGKILL);
        QVERIFY(killed.waitForFinished(kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(EngineStandIn::runningEngines(), 3, kWaitMs);
        QVERIFY(QFileInfo::exists(killedsFolder));

        QProcess nextStart;
        nextStart.setProcessEnvironment(environment);
        nextStart.start(applicationDir() + "/engine_holder", {"--start"});
        QVERIFY(nextStart.waitForFinished(kWaitMs));
        QCOMPARE(nextStart.exitCode(), 0);
        QVERIFY2(!QFileInfo::exists(killedsFolder), qPrintable(killedsFolder));
        QCOMPARE(freshFolderOf(goingOnId), goingOnsFolder);

        QVERIFY(QFile(quitMark).open(QIODevice::WriteOnly));
        QVERIFY(goingOn.waitForFinished(kWaitMs));
        QCOMPARE(goingOn.exitCode(), 0);
        QStringList left = QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                QDir::NoDotAndDotDot);
        QCOMPARE(left, QStringList{"TzQuorvane"});
    }

    // A clean-up cut short by what cannot be removed in a killed run's fresh folder leaves the
    // run's lock there with it, and a later start finishes it.
    void aKilledRunsFreshFolderKeepsItsLockWhileAnythingStays()
    {
        if (::geteuid() != 0)
            QSKIP("Only the superuser can give a folder to another user.");
        QTemporaryDir place;
        const QString folder = place.filePath("TzQuorvane-Ab12Cd");
        const QString inner = folder + "/11-killed-engine-Ab12Cd";
        QVERIFY(QDir().mkpath(inner));
        for (const QString &file : {inner + "/page-1.png", folder + "/qr", folder + "/run.lock"})
            QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        const QByteArray innerName = QFile::encodeName(inner);
        QVERIFY(::chown(innerName.constData(), 65534, 65534) == 0 &&
                ::chmod(innerName.constData(), 0555) == 0);
        {
            const PlainUserRights asAUser(PlainUserRights::TryingAndAsking);
            RunOwnedFiles::removeFolderOfEndedRun(folder, "run.lock");
        }
        QVERIFY(QFile::exists(inner + "/page-1.png"));
        QVERIFY(QFile::exists(folder + "/run.lock"));
        RunOwnedFiles::removeFolderOfEndedRun(folder, "run.lock");
        QVERIFY(!QFileInfo::exists(folder));
    }

    // An engine may leave read-only folders, and links in them to files and folders of the
    // user's. What a run that has ended left goes all the same, as a user without privileges
    // removes it, and the links go as links: nothing they lead to changes, not even its mode.
    void leftoversGoWithoutFollowingLinks()
    {
        QTemporaryDir place;
        const QString folder = place.filePath("work");
        const QString usersFile = place.filePath("users-file");
        const QString usersFolder = place.filePath("users-folder");
        const QString engineFolder = folder + "/11-killed-engine-Ab12Cd";
        QVERIFY(QDir().mkpath(engineFolder + "/inner") && QDir().mkpath(usersFolder + "/kept"));
        for (const QString &file :
             {usersFile, engineFolder + "/inner/file", folder + "/11-killed.lock"})
            QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(usersFile, engineFolder + "/file-link"));
        QVERIFY(QFile::link(usersFolder, engineFolder + "/inner/folder-link"));
        for (const QString &path : {usersFile, usersFolder, engineFolder + "/inner", engineFolder})
            QVERIFY(::chmod(QFile::encodeName(path).constData(),
                            QFileInfo(path).isDir() ? 0555 : 0444) == 0);

        {
            const PlainUserRights asAUser(PlainUserRights::TryingAndAsking);
            RunOwnedFiles::removeThoseOfEndedRuns(folder);
        }
        QCOMPARE(modeOf(usersFile), 0444);
        QCOMPARE(modeOf(usersFolder), 0555);
        QVERIFY(QFile::exists(usersFolder + "/kept"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(::chmod(QFile::encodeName(usersFolder).constData(), 0755) == 0);
    }

    // What could not be removed keeps its run's claim, so that a later start tries again: the
    // lock goes only with the last of the files. Another user's folder, as a user who may
    // neither write into it nor change its rights, cannot be emptied.
    void leftoversThatStayKeepTheirClaim()
    {
        if (::geteuid() != 0)
            QSKIP("Only the superuser can give a folder to another user.");
        QTemporaryDir place;
        const QString folder = place.filePath("work");
        const QString engineFolder = folder + "/11-killed-engine-Ab12Cd";
        const QString lock = folder + "/11-killed.lock";
        QVERIFY(QDir().mkpath(engineFolder));
        for (const QString &file : {engineFolder + "/file", lock})
            QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        const QByteArray engineFolderName = QFile::encodeName(engineFolder);
        QVERIFY(::chown(engineFolderName.constData(), 65534, 65534) == 0 &&
                ::chmod(engineFolderName.constData(), 0555) == 0);

        {
            const PlainUserRights asAUser(PlainUserRights::TryingAndAsking);
            RunOwnedFiles::removeThoseOfEndedRuns(folder);
        }
        QVERIFY(QFile::exists(engineFolder + "/file"));
        QVERIFY(QFile::exists(lock));

        // A later start, to which it can be removed, removes it, and the lock with it.
        RunOwnedFiles::removeThoseOfEndedRuns(folder);
        QVERIFY(!QFileInfo::exists(engineFolder));
        QVERIFY(!QFile::exists(lock));
    }

    // Names are the file system's bytes: one that is no UTF-8 text, or holds a line break, is
    // a run's all the same. A killed run's such entries go with it at a later start, and a
    // run that quits keeps its claim while any of them stays.
    void entriesOfAnyNameKeepTheirRunsClaim_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("not UTF-8") << QByteArray("page-\xff\xfe.png");
        QTest::newRow("line break") << QByteArray("page\n1.png");
    }

    void entriesOfAnyNameKeepTheirRunsClaim()
    {
        QFETCH(QByteArray, name);
        QTemporaryDir place;
        const QString folder = place.filePath("work");
        const QByteArray prefix = QFile::encodeName(RunOwnedFiles::namePrefix(folder));
        const QByteArray own = prefix + name;
        QVERIFY(QFile(QFile::encodeName(folder) + "/11-killed.lock").open(QIODevice::WriteOnly));
        const QByteArray killeds = QFile::encodeName(folder) + "/11-killed-" + name;
        for (const QByteArray &path : {own, killeds}) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        const QString ownLock = QString(QFile::decodeName(prefix)).chopped(1) + ".lock";

        RunOwnedFiles::removeThoseOfEndedRuns(folder);
        QVERIFY(::access(killeds.constData(), F_OK) != 0);
        QVERIFY(!QFile::exists(folder + "/11-killed.lock"));
        QVERIFY(::access(own.constData(), F_OK) == 0);

        RunOwnedFiles::release(folder);
        QVERIFY(QFile::exists(ownLock)); // its file stays: so does its claim
        QVERIFY(::unlink(own.constData()) == 0);
        RunOwnedFiles::release(folder);
        QVERIFY(!QFile::exists(ownLock));
    }

    void aLockThatIsNoPlainFileHoldsNoClaim_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link to the user's file") << "file link";
        QTest::newRow("a link to the user's folder") << "folder link";
        QTest::newRow("a link that leads nowhere") << "dangling link";
        QTest::newRow("a FIFO") << "fifo";
    }

    // A killed run's fresh folder whose lock an engine replaced by something else goes at the
    // next start as any ended run's does: no run holds a claim by what is no plain file, and
    // it goes as a leftover, a link as a link.
    void aLockThatIsNoPlainFileHoldsNoClaim()
    {
        QFETCH(QString, lock);
        QTemporaryDir place;
        const QString folder = place.filePath("TzQuorvane-Ab12Cd");
        const QString usersFile = place.filePath("users-file");
        const QString usersFolder = place.filePath("users-folder");
        QVERIFY(QDir().mkpath(folder + "/11-killed-engine-Ab12Cd") && QDir().mkpath(usersFolder));
        for (const QString &file : {usersFile, usersFolder + "/kept", folder + "/qr"})
            QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        const QByteArray lockPath = QFile::encodeName(folder + "/run.lock");
        if (lock == "folder")
            QVERIFY(::mkdir(lockPath.constData(), 0700) == 0 &&
                    QFile(folder + "/run.lock/page-1.png").open(QIODevice::WriteOnly));
        else if (lock == "fifo")
            QVERIFY(::mkfifo(lockPath.constData(), 0600) == 0);
        else
            QVERIFY(QFile::link(lock == "file link"     ? usersFile
                                : lock == "folder link" ? usersFolder
                                                        : place.filePath("nowhere"),
                                folder + "/run.lock"));
        QVERIFY(::chmod(QFile::encodeName(usersFile).constData(), 0444) == 0);

        {
            const PlainUserRights asAUser(PlainUserRights::TryingAndAsking);
            RunOwnedFiles::removeFolderOfEndedRun(folder, "run.lock");
        }
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(QDir(folder).entryList().join(' ')));
        QCOMPARE(modeOf(usersFile), 0444);
        QVERIFY(QFile::exists(usersFolder + "/kept"));
    }

    void theStartsCleanUpTakesOnlyTheUsersOwnFreshFolders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the user's own") << "own" << true;
        QTest::newRow("the user's own that others may read") << "readable" << true;
        QTest::newRow("another user's") << "foreign" << false;
        QTest::newRow("the user's own that others may write into") << "open" << false;
        QTest::newRow("the user's own that its group may write into") << "group" << false;
        QTest::newRow("a link to the user's own") << "link" << false;
    }

    // The start's clean-up removes the fresh folders of the user's ended runs, never one of
    // that name that another user owns or that others may write into (another user could have
    // put anything there), nor one reached through a link.
    void theStartsCleanUpTakesOnlyTheUsersOwnFreshFolders()
    {
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        if (kind == "foreign" && ::geteuid() != 0)
            QSKIP("Only the superuser can give a folder to another user.");
        QTemporaryDir place;
        const QString temp = place.filePath("temp");
        const QString folder =
            (kind == "link" ? place.filePath("elsewhere") : temp + "/TzQuorvane-Ab12Cd");
        QVERIFY(QDir().mkpath(temp) && QDir().mkpath(folder));
        for (const QString &file : {folder + "/run.lock", folder + "/qr"})
            QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        const QByteArray name = QFile::encodeName(folder);
        const int mode = kind == "readable" ? 0755
                         : kind == "open"   ? 0777
                         : kind == "group"  ? 0770
                                            : 0700;
        QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0);
        if (kind == "foreign")
            QVERIFY(::chown(name.constData(), 12345, 12345) == 0);
        if (kind == "link")
            QVERIFY(QFile::link(folder, temp + "/TzQuorvane-Ab12Cd"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", temp);

        QProcess nextStart;
        nextStart.setProcessEnvironment(environment);
        nextStart.start(applicationDir() + "/engine_holder", {"--start"});
        QVERIFY(nextStart.waitForFinished(kWaitMs));
        QCOMPARE(nextStart.exitCode(), 0);
        QCOMPARE(!QFileInfo::exists(folder), taken);
        if (!taken) {
            QVERIFY(QFile::exists(folder + "/qr") && QFile::exists(folder + "/run.lock"));
            QCOMPARE(modeOf(folder), mode);
        }
    }

    void everyLeftoverThatCanGoGoesBesideOneThatCannot_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("stays");
        for (const QString where : {"shared folder", "fresh folder"}) {
            for (const QString stays : {"a", "b"})
                QTest::newRow(qPrintable(where + ", " + stays + " stays")) << where << stays;
        }
    }

    // One leftover of an ended run that cannot be removed (another user's folder, as a user who
    // may neither write into it nor change its rights) stops the removal of none of the others,
    // whichever of them the removal meets first; it keeps the run's lock.
    void everyLeftoverThatCanGoGoesBesideOneThatCannot()
    {
        QFETCH(QString, where);
        QFETCH(QString, stays);
        if (::geteuid() != 0)
            QSKIP("Only the superuser can give a folder to another user.");
        QTemporaryDir place;
        const bool fresh = where == "fresh folder";
        const QString folder = place.filePath(fresh ? "TzQuorvane-Ab12Cd" : "work");
        const QString lock = folder + (fresh ? "/run.lock" : "/11-killed.lock");
        const QString prefix = folder + (fresh ? "/" : "/11-killed-");
        for (const QString leftover : {"a", "b"}) {
            QVERIFY(QDir().mkpath(prefix + leftover));
            QVERIFY(QFile(prefix + leftover + "/page-1.png").open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile(lock).open(QIODevice::WriteOnly));
        const QByteArray foreign = QFile::encodeName(prefix + stays);
        QVERIFY(::chown(foreign.constData(), 12345, 12345) == 0 &&
                ::chmod(foreign.constData(), 0555) == 0);

        {
            const PlainUserRights asAUser(PlainUserRights::TryingAndAsking);
            if (fresh)
                RunOwnedFiles::removeFolderOfEndedRun(folder, "run.lock");
            else
                RunOwnedFiles::removeThoseOfEndedRuns(folder);
        }
        const QString goes = stays == "a" ? "b" : "a";
        QVERIFY2(!QFileInfo::exists(prefix + goes), qPrintable(prefix + goes));
        QVERIFY(QFile::exists(prefix + stays + "/page-1.png"));
        QVERIFY(QFile::exists(lock));
    }

    // A run that quits while its work folder cannot be listed (an engine took its right to be
    // read) may have files there that it cannot see: it keeps its claim, so that a later start
    // removes them.
    void aRunThatCannotListItsFolderKeepsItsClaim()
    {
        QTemporaryDir place;
        const QString folder = place.filePath("work");
        const QString own = RunOwnedFiles::namePrefix(folder) + "state";
        const QString ownLock = RunOwnedFiles::namePrefix(folder).chopped(1) + ".lock";
        QVERIFY(QFile(own).open(QIODevice::WriteOnly));
        const QByteArray name = QFile::encodeName(folder);
        QVERIFY(::chmod(name.constData(), 0300) == 0);
        {
            const PlainUserRights asAUser;
            RunOwnedFiles::release(folder);
        }
        QVERIFY(::chmod(name.constData(), 0700) == 0);
        QVERIFY(QFile::exists(ownLock));
        QVERIFY(QFile::remove(own));
        RunOwnedFiles::release(folder);
        QVERIFY(!QFile::exists(ownLock));
    }

    void runsAreToldByTheLettersTheirTagMayHold_data()
    {
        QTest::addColumn<QByteArray>("name"); // of the ended run's lock, "<tag>.lock[-XXXXXX]"
        QTest::addColumn<bool>("isRunsLock");
        // Every letter a tag may hold, and those either side of each range.
        for (const char *tag : {"11-012345", "11-6789ab", "11-cdefgh", "11-ijklmn", "11-opqrst",
                                "11-uvwxyz", "1234567-a0z9b8"})
            QTest::newRow(tag) << QByteArray(tag) + ".lock" << true;
        for (const char *tag : {"11-abc.ef", "11-abc:ef", "11-abc`ef", "11-abc{ef", "11-abc@ef",
                                "11-Abcdef", "11-abcdeZ", "11-abc[ef", "11-abc_ef", "11-abcde",
                                "11-abcdefg", "-abcdef", "1a-abcdef"})
            QTest::newRow(tag) << QByteArray(tag) + ".lock" << false;
        // Held or not yet, a lock's name ends in six letters or digits of either case.
        QTest::newRow("pending, AZaz09") << QByteArray("11-killed.lock-AZaz09") << true;
        QTest::newRow("pending, a letter outside") << QByteArray("11-killed.lock-AZa_09") << false;
    }

    // The files of a run that has ended go with its lock whatever letters its tag holds, of
    // those a tag may hold, and names of other letters are no run's and stay.
    void runsAreToldByTheLettersTheirTagMayHold()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, isRunsLock);
        QTemporaryDir place;
        const QByteArray folder = QFile::encodeName(place.filePath("work"));
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        const QByteArray tag = name.left(name.indexOf(".lock"));
        const bool pending = name.size() > tag.size() + 5;
        const QByteArrayList files = {folder + "/" + name, folder + "/" + tag + "-state",
                                      folder + "/" + tag + "-engine-x"};
        for (const QByteArray &file : files)
            QVERIFY(QFile(QFile::decodeName(file)).open(QIODevice::WriteOnly));

        RunOwnedFiles::removeThoseOfEndedRuns(QFile::decodeName(folder));
        // A lock not yet held names no files of its run yet: those stay.
        QCOMPARE(::access(files[0].constData(), F_OK) != 0, isRunsLock);
        for (const QByteArray &file : files.mid(1))
            QCOMPARE(::access(file.constData(), F_OK) != 0, isRunsLock && !pending);
    }

    // Converters that resist are ended all the same: those that ignore the request to end are
    // killed after the grace with the engine's group, and those that left the engine's
    // session and group, as daemons do, are found below the engine.
    void stopEndsConvertersThatResist_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::newRow("ignoring SIGTERM")
            << QStringList{"ignore-term", "child " + untilStopped, "child " + untilStopped};
        QTest::newRow("in sessions of their own")
            << QStringList{"daemon " + untilStopped, "daemon " + untilStopped};
    }

    void stopEndsConvertersThatResist()
    {
        QFETCH(QStringList, setup);
        auto engines = startReadyEngines(1, setup);
        QVERIFY(engines.size() == 1);
        QVERIFY(QTest::qWaitFor([] { return EngineStandIn::runningEngines() >= 3; }, kWaitMs));
        QCOMPARE(EngineStandIn::runningEngines(), 3);
        engines.front()->stop();
        QVERIFY2(EngineStandIn::allEnginesEnd(), EngineStandIn::leftRunning);
    }

    // A converter that the stop finds between the two forks of becoming a daemon leaves no
    // daemon behind: the one it makes as it ends, as the engine goes, is ended too. The
    // engine ends once the daemon is made, and the grace outlasts every wait, so that the
    // converter is not killed before it makes the daemon, however slow the machine is.
    void stopEndsTheDaemonAConverterMakesAsItEnds()
    {
        EngineReaper::setGrace(std::chrono::milliseconds(kWaitMs));
        const auto restoreGrace = qScopeGuard([] { EngineReaper::setGrace(EngineReaper::kGrace); });
        auto engines = startReadyEngines(1, {"late-daemon " + untilStopped});
        QVERIFY(engines.size() == 1);
        QCOMPARE(EngineStandIn::runningEngines(), 2);
        const QList<qint64> converters = m_engine.loggedProcesses("late-converter");
        QCOMPARE(converters.size(), 1);
        engines.front()->stop();
        QVERIFY2(EngineStandIn::allEnginesEnd(), EngineStandIn::leftRunning);
        // The case is the one meant: the converter made a daemon, a process of its own.
        const QList<qint64> daemons = m_engine.loggedProcesses("late-daemon");
        QCOMPARE(daemons.size(), 1);
        QVERIFY(daemons.first() != converters.first());
    }

    void stopEndsEveryProcessOfTheEngine_data() { addStopOrDelete(); }

    void stopEndsEveryProcessOfTheEngine()
    {
        QFETCH(bool, deleteInstead);
        EngineStandIn::setScript(
            {"child " + untilStopped, "child " + untilStopped, "sleep " + untilStopped});
        auto engine = std::make_unique<EngineProcess>(EngineProcess::Output::Captured);
        QSignalSpy ends(engine.get(), &EngineProcess::finished);
        engine->start(engineProgramPath(), {});
        QVERIFY(QTest::qWaitFor([] { return EngineStandIn::runningEngines() >= 3; }, kWaitMs));
        QCOMPARE(EngineStandIn::runningEngines(), 3);
        if (deleteInstead)
            engine.reset();
        else
            engine->stop();
        QVERIFY2(EngineStandIn::allEnginesEnd(), EngineStandIn::leftRunning);
        QTest::qWait(100);
        QCOMPARE(ends.size(), 0);
    }

    void failedStartIsReportedLater_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        QTest::newRow("no program") << "/nonexistent/Morvex" << QString();
        QTest::newRow("no working folder") << engineProgramPath() << "/nonexistent/folder";
    }

    void failedStartIsReportedLater()
    {
        QFETCH(QString, program);
        QFETCH(QString, folder);
        EngineProcess engine(EngineProcess::Output::Discarded);
        engine.setWorkingDirectory(folder);
        QSignalSpy failures(&engine, &EngineProcess::failedToStart);
        engine.start(program, {});
        QCOMPARE(failures.size(), 0);
        QVERIFY(failures.wait(kWaitMs));
        QVERIFY(!engine.isRunning());
    }

    // A background engine (a page count) leads a session of its own at a lower priority, the
    // session too where the scheduler shares out by session; a normal one (a conversion)
    // shares the program's session and priority. Either leads its own process group.
    void backgroundEngineRunsBehindTheProgram_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("normal") << false;
        QTest::newRow("background") << true;
    }

    void backgroundEngineRunsBehindTheProgram()
    {
        QFETCH(bool, background);
        // The session's priority is set just after the start: a background engine waits for
        // it (as long as the test lets it); a normal one has none to wait for.
        const QString script =
            QStringLiteral("while [ %1 = 1 ] && [ -w /proc/$$/autogroup ] &&"
                           " ! grep -q ' nice 10$' /proc/$$/autogroup; do sleep 0.05; done;"
                           "set -- $(cat /proc/$$/stat); echo $$ $5 $6 ${19};"
                           "cat /proc/$$/autogroup 2>/dev/null || echo none")
                .arg(background ? 1 : 0);
        EngineProcess engine(EngineProcess::Output::Captured);
        if (background)
            engine.setPriority(EngineProcess::Priority::Background);
        QSignalSpy ends(&engine, &EngineProcess::finished);
        engine.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        QVERIFY(ends.wait(kWaitMs));
        const QStringList lines = QString::fromLatin1(engine.capturedOutput()).split('\n');
        const QStringList ids = lines.value(0).split(' '); // pid, group, session, nice
        QCOMPARE(ids.size(), 4);
        QCOMPARE(ids[1], ids[0]);
        errno = 0;
        const int ownNice = getpriority(PRIO_PROCESS, 0);
        QCOMPARE(errno, 0);
        if (background) {
            QCOMPARE(ids[2], ids[0]);
            QCOMPARE(ids[3].toInt(), qMin(ownNice + 10, 19));
            if (lines.value(1) != "none")
                QVERIFY2(lines.value(1).endsWith(" nice 10"), qPrintable(lines.value(1)));
        } else {
            QCOMPARE(ids[2].toInt(), int(getsid(0)));
            QCOMPARE(ids[3].toInt(), ownNice);
        }
    }

    void noDescriptorsLeftFailsTheStart()
    {
        EngineProcess engine(EngineProcess::Output::Captured);
        QSignalSpy failures(&engine, &EngineProcess::failedToStart);
        {
            const NoDescriptorsLeft noneLeft;
            engine.start(engineProgramPath(), {});
        }
        QVERIFY(failures.wait(kWaitMs));
    }

private:
    using Engines = std::vector<std::unique_ptr<EngineProcess>>;

    static void addStopOrDelete()
    {
        QTest::addColumn<bool>("deleteInstead");
        QTest::newRow("stop") << false;
        QTest::newRow("delete") << true;
    }

    // Starts count engines that play setup and then run until stopped; returns once every
    // one of them has played it (none if they did not within the bound of an engine wait).
    Engines startReadyEngines(int count, const QStringList &setup)
    {
        QTemporaryDir marks;
        const QString ready = marks.filePath("ready");
        qputenv("MORVEX_STATE", ready.toLocal8Bit());
        EngineStandIn::setScript(setup + QStringList{"state ready", "sleep " + untilStopped});
        Engines engines;
        for (int i = 0; i < count; ++i) {
            engines.push_back(std::make_unique<EngineProcess>(EngineProcess::Output::Discarded));
            engines.back()->start(engineProgramPath(), {});
        }
        const bool allReady = QTest::qWaitFor([&] { return readyCount(ready) == count; }, kWaitMs);
        qunsetenv("MORVEX_STATE");
        return allReady ? std::move(engines) : Engines();
    }

    // Waits until condition holds, within the bound of an engine wait, with the event loop
    // left alone.
    static bool holdsWithoutEvents(const std::function<bool()> &condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.hasExpired(kWaitMs))
                return false;
            QThread::msleep(10);
        }
        return true;
    }

    // The one process below this one's children: an engine's converter.
    static pid_t grandchild()
    {
        const QList<qint64> running = ProcessTree::runningDescendantIds();
        for (qint64 pid : running) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const qint64 parent =
                line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
            if (parent != QCoreApplication::applicationPid())
                return pid_t(pid);
        }
        return -1;
    }

    static int modeOf(const QString &path)
    {
        struct stat status = {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0
                   ? int(status.st_mode & 07777)
                   : -1;
    }

    // The names of what the run of the program with process id pid keeps in folder.
    static QStringList runFiles(const QString &folder, qint64 pid)
    {
        return QDir(folder)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name)
            .filter(QRegularExpression(QStringLiteral("^%1-").arg(pid)));
    }

    // The page counts' state folder of the program engine_holder.
    static QString holderStateFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               "/engine_holder/state";
    }

    static int readyCount(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    }

    // Starts count engines that ignore SIGTERM, stops them all and quits: the time until all
    // have ended, or 0 when engines were left running.
    qint64 stopAndQuitMs(int count)
    {
        // Long beside the end of ten killed engines at the lowest priority on a busy machine
        // (4 s at a load of 80 on 8 cores), so that what is measured is how the grace is shared.
        constexpr std::chrono::seconds kQuitGrace{3};
        Engines engines = startReadyEngines(count, {"ignore-term"});
        if (int(engines.size()) != count)
            return 0;
        EngineReaper::setGrace(kQuitGrace);
        QElapsedTimer clock;
        clock.start();
        for (auto &engine : engines)
            engine->stop();
        EngineReaper::finish(kQuitGrace);
        EngineReaper::setGrace(EngineReaper::kGrace);
        const bool ended = QTest::qWaitFor([] { return EngineReaper::ending() == 0; }, kWaitMs);
        const qint64 elapsed = clock.elapsed();
        return ended && EngineStandIn::allEnginesEnd() ? elapsed : 0;
    }

    EngineStandIn m_engine;
};

QTEST_GUILESS_MAIN(EngineProcessTest)
#include "tst_EngineProcess.moc"
