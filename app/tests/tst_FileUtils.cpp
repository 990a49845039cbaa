/*
 * Checks the file and folder utilities on real folders. init gives each test a fresh
 * QTemporaryDir, and the private helpers write trees, files and planted entries into it. Tests of
 * the work, scratch and settings folders run the utils_probe program as a separate process, with
 * XDG_RUNTIME_DIR, TMPDIR, HOME or XDG_CACHE_HOME pointed into that directory, so a run meets only
 * what the test put there. The removal-at-quit test also loads LD_PRELOAD shims that swap,
 * exchange or move folders at chosen moments, lowers the probe to plain user rights and compares a
 * snapshot of the user's files from before and after. Rows that give a folder to another user run
 * only as root.
 */
#include "FileUtils.h"
#include "LeftoverRemoval.h"
#include "UtilsProbeRun.h"

#include <QDir>
#include <QDirIterator>
#include <QProcessEnvironment>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// File and folder utilities against real folders in a throwaway directory.
class FileUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function. Resetting the pointer destroys the previous QTemporaryDir,
    // which removes its folder with everything in it, so no test meets another test's files.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }

    void tempWorkDirIsMadeOnDemand()
    {
        // An empty runtime location would leave no usual place for the work folder, and the rest
        // of the test would mean nothing.
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        QVERIFY(!runtime.isEmpty());
        const QString expected = runtime + "/TzQuorvane/";
        // The folder and a file of the same name are both cleared, so tempWorkDir() has to make
        // the folder itself rather than find one.
        QDir(expected).removeRecursively();
        QFile::remove(runtime + "/TzQuorvane");
        QCOMPARE(tempWorkDir(), expected);
        // The folder tempWorkDir() made is a real folder of the effective user's with mode exactly
        // 0700.
        QVERIFY(isOwnPrivateFolder(expected));

        // An own folder that others could read is kept, but closed to them.
        QVERIFY(QFile::setPermissions(expected, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::ExeOther));
        // The folder was opened to others (0705) just above. A second call must still return the
        // same path and must have closed the folder to 0700 again.
        QCOMPARE(tempWorkDir(), expected);
        QVERIFY(isOwnPrivateFolder(expected));
    }

    // Another user may have made "TzQuorvane" first, in the shared temp folder or wherever
    // the folder is looked for: such a folder is never used.
    void tempWorkDirRefusesAFolderNotItsOwn_data()
    {
        // plant() puts each row's kind in both candidate places.
        QTest::addColumn<QString>("planted");
        QTest::newRow("another user's folder") << "foreign";
        QTest::newRow("own folder others may write into") << "open";
        QTest::newRow("own folder its group may write into") << "group";
        QTest::newRow("link to a folder") << "link";
        QTest::newRow("link to an own private folder") << "own link";
        QTest::newRow("file") << "file";
    }

    void tempWorkDirRefusesAFolderNotItsOwn()
    {
        QFETCH(QString, planted);
        // Only root can give a folder to another user. The other rows run as any user.
        if (planted == "foreign")
            skipUnlessRoot();
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        // Both the shared temp folder and the runtime folder are planted, so refusing one place
        // cannot be passed by falling back to the other.
        const QStringList places = {QDir::tempPath() + "/TzQuorvane", runtime + "/TzQuorvane"};
        for (const QString &place : places) {
            // Whatever an earlier row left at the place, folder, file or link, is cleared before
            // planting.
            QDir(place).removeRecursively();
            QFile::remove(place);
            QVERIFY(plant(planted, place));
        }

        // The path is taken once and compared below; it must end in a slash, as callers append
        // names to it directly.
        const QString workDir = tempWorkDir();
        QVERIFY(workDir.endsWith('/'));
        for (const QString &place : places) {
            // Canonical paths resolve links, so a work folder reached through a planted link still
            // counts as inside the planted place. The appended slashes keep a sibling such as
            // TzQuorvane-ab12cd from matching TzQuorvane.
            QVERIFY2(!(QFileInfo(workDir).canonicalFilePath() + "/")
                          .startsWith(QFileInfo(place).canonicalFilePath() + "/"),
                     qPrintable(workDir));
        }
        QVERIFY2(isOwnPrivateFolder(workDir), qPrintable(workDir));
        // Repeated calls agree, so callers can ask for the folder as often as they like.
        QCOMPARE(tempWorkDir(), workDir);
        // For this row plant() made m_dir mode 0777 and linked to it. Had the closing to 0700
        // reached through the link, WriteOther would be gone from m_dir.
        if (planted == "link")
            QCOMPARE(QFileInfo(m_dir->path()).permissions() & QFile::WriteOther,
                     QFile::WriteOther); // the link's target was left alone

        // The planted entries sit in the real temp and runtime folders, outside m_dir, so they are
        // removed here for the tests that follow.
        for (const QString &place : places) {
            QFile::remove(place);
            QDir(place).removeRecursively();
        }
    }

    // The fresh folder made when the usual one is refused is this run's alone and goes, with
    // what the run left in it, when the program quits; the usual folder stays for the next run.
    void freshWorkFolderGoesWhenTheProgramQuits_data()
    {
        QTest::addColumn<bool>("usualRefused");
        QTest::addColumn<QString>("tempName");
        // A Chinese TMPDIR name checks that a non-ASCII path survives the round trip from
        // environment to printed output, and to the removal at quit.
        QTest::newRow("usual folder refused") << true << "temp";
        QTest::newRow("usual folder refused, temp folder of a Chinese name")
            << true << QStringLiteral("临时文件");
        // With nothing in the way, the usual runtime folder is used and kept.
        QTest::newRow("usual folder") << false << "temp";
    }

    void freshWorkFolderGoesWhenTheProgramQuits()
    {
        QFETCH(bool, usualRefused);
        QFETCH(QString, tempName);
        const QString runtime = m_dir->filePath("runtime");
        const QString temp = m_dir->filePath(tempName);
        QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(temp));
        // Mode 0700 makes the runtime folder one that Qt accepts, so only the planted file can
        // cause the usual folder to be refused.
        QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        // A plain file named TzQuorvane takes the usual folder's place; tempWorkDir() refuses a
        // file there.
        if (usualRefused)
            writeFile("runtime/TzQuorvane", "not a folder");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("TMPDIR", temp);

        // The probe is a whole run: it makes the folder, leaves a "state" file in it, prints the
        // path and quits. What remains afterwards shows what quitting did.
        const QStringList lines = runUtilsProbe({"workdir"}, environment);
        QCOMPARE(lines.size(), 1);
        const QString workDir = lines.first();
        if (usualRefused) {
            // The fresh folder is TMPDIR/TzQuorvane- followed by six word characters and a slash,
            // for example temp/TzQuorvane-a1B2c3/. The escape keeps any dots or brackets in the
            // temp path literal.
            QVERIFY2(
                QRegularExpression("^" + QRegularExpression::escape(temp) + "/TzQuorvane-\\w{6}/$")
                    .match(workDir)
                    .hasMatch(),
                qPrintable(workDir));
            // The folder is gone after the quit, together with the state file the run left in it.
            QVERIFY2(!QFileInfo::exists(workDir), qPrintable(workDir));
            // Nothing else is left in TMPDIR either. QDir::System also lists sockets and FIFOs, so
            // no leftover of any kind escapes this check.
            QVERIFY(QDir(temp).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
        } else {
            // The usual folder and its state file outlive the run, for the next run to find.
            QCOMPARE(workDir, runtime + "/TzQuorvane/");
            QVERIFY(QFileInfo::exists(workDir + "state"));
        }
    }

    void engineScratchFolderIsTheUsersOwnWhateverOthersPlanted_data()
    {
        // Besides folders, the planted kinds include things that are not folders at all: a FIFO,
        // which would block a reader that opens it, and a link whose target does not exist.
        QTest::addColumn<QString>("planted");
        QTest::newRow("folder others may write into") << "open";
        QTest::newRow("another user's folder") << "foreign";
        QTest::newRow("link to a folder") << "link";
        QTest::newRow("file") << "file";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link that leads nowhere") << "dangling link";
    }

    // The engines' scratch folder lies in the user's own cache folder: whatever another user
    // made first in the temp folder that all users share, under any name Quorvane used or uses
    // there, each run keeps its scratch in the same folder of the user's.
    void engineScratchFolderIsTheUsersOwnWhateverOthersPlanted()
    {
        QFETCH(QString, planted);
        if (planted == "foreign")
            skipUnlessRoot();
        const QString runtime = m_dir->filePath("runtime");
        const QString temp = m_dir->filePath("temp");
        const QString cache = m_dir->filePath("cache");
        QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(temp));
        QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        // The effective uid goes into one of the planted names, covering a per-user name in the
        // shared temp folder.
        const QString uid = QString::number(::geteuid());
        for (const QString &name :
             QStringList{"TzQuorvane", "TzQuorvane-engines", "TzQuorvane-engines-" + uid})
            QVERIFY(plant(planted, temp + "/" + name));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("TMPDIR", temp);
        // XDG_CACHE_HOME points into m_dir, so the scratch folder lands where the test can look at
        // it.
        environment.insert("XDG_CACHE_HOME", cache);

        const QString own = cache + "/TzQuorvane-engines/";
        // Two separate processes must print the same folder: the second run finds the folder the
        // first one made and uses it.
        QCOMPARE(runUtilsProbe({"scratch"}, environment), QStringList{own});
        QCOMPARE(runUtilsProbe({"scratch"}, environment), QStringList{own});
        // The folder is a real one of the user's with mode 0700, not one of the planted entries.
        QVERIFY(isOwnPrivateFolder(own));
    }

    void relativeBaseFoldersAreIgnored_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("made"); // what the command made, where it belongs
        // Each row sets one variable to "relative" and names the command whose folder depends on
        // it. output and made are taken relative to m_dir unless output has no slash, as with
        // write's printed "1".
        QTest::newRow("XDG_CACHE_HOME") << "XDG_CACHE_HOME"
                                        << "scratch"
                                        << "home/.cache/TzQuorvane-engines/"
                                        << "home/.cache/TzQuorvane-engines";
        // With XDG_DATA_HOME ignored, the settings file is made under
        // HOME/.local/share/utils_probe.
        QTest::newRow("XDG_DATA_HOME") << "XDG_DATA_HOME"
                                       << "write:user/uuid=1"
                                       << "1"
                                       << "home/.local/share/utils_probe/CONFIG.dat";
        // With the relative runtime folder ignored, the work folder falls back to
        // TMPDIR/TzQuorvane/.
        QTest::newRow("XDG_RUNTIME_DIR") << "XDG_RUNTIME_DIR"
                                         << "workdir"
                                         << "temp/TzQuorvane/"
                                         << "temp/TzQuorvane/state";
    }

    // The XDG rules take a relative path in a base-folder variable for invalid, to be
    // ignored: the folders are the defaults then, and nothing is made where the program was
    // started (the engines, which run in the program's folder, would not find it there).
    void relativeBaseFoldersAreIgnored()
    {
        QFETCH(QString, variable);
        QFETCH(QString, command);
        QFETCH(QString, output);
        QFETCH(QString, made);
        const QString start = m_dir->filePath("start");
        const QString runtime = m_dir->filePath("runtime");
        // start/relative exists so that a program that did use the relative value would find a
        // folder there and write into it; the last two checks would catch that.
        for (const QString &folder : {start, runtime, m_dir->filePath("home"),
                                      m_dir->filePath("temp"), start + "/relative"})
            QVERIFY(QDir().mkpath(folder));
        // Where Qt would take the relative runtime folder: one it accepts.
        for (const QString &folder : {runtime, start + "/relative"})
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The other base-folder variables are removed, so only HOME and the row's variable decide
        // where things go.
        for (const char *name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            environment.remove(name);
        environment.insert("HOME", m_dir->filePath("home"));
        environment.insert("TMPDIR", m_dir->filePath("temp"));
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert(variable, "relative");

        // The probe is started in "start", where a relative value would resolve.
        QCOMPARE(runUtilsProbe({command}, environment, start),
                 QStringList{output.contains('/') ? m_dir->filePath(output) : output});
        QVERIFY2(QFileInfo::exists(m_dir->filePath(made)), qPrintable(made));
        // Nothing was made under start/relative.
        QCOMPARE(
            QDir(start + "/relative")
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList());
        // Nor was anything made beside it in start.
        QCOMPARE(QDir(start).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                       QDir::System),
                 QStringList{"relative"});
    }

    void freshFolderGoesAtQuitWithoutFollowingLinks_data()
    {
        QTest::addColumn<QString>("shape");
        // gone: the fresh folder must be removed entirely. Where false, the removal must stop
        // short, and run.lock must remain a regular file.
        QTest::addColumn<bool>("gone");
        QTest::newRow("read-only folders with links to the user's files") << "read-only" << true;
        QTest::newRow("a folder swapped for a link as it is opened") << "swap before" << false;
        QTest::newRow("a folder swapped for a link once opened") << "swap after" << false;
        QTest::newRow("names that are not UTF-8") << "not UTF-8" << true;
        // The folder goes to another uid with mode 0555, so a user without privileges cannot empty
        // it.
        QTest::newRow("a name that is not UTF-8 that cannot be removed")
            << "not UTF-8, another user's" << false;
        QTest::newRow("the lock replaced by a folder") << "lock folder" << true;
        QTest::newRow("the lock replaced by a link to the user's file") << "lock link" << true;
        QTest::newRow("a read-only folder exchanged for a link to the user's file as its mode "
                      "is changed")
            << "exchange at mode change" << false;
        QTest::newRow("a listing cut short") << "cut listing" << false;
        // 10,000 levels make paths far longer than the system accepts. With 1,024 open files the
        // removal cannot hold every level open either.
        QTest::newRow("a tree of 10,000 levels") << "deep" << true;
        QTest::newRow("2,000 folders side by side") << "wide" << true;
        QTest::newRow("a folder moved elsewhere while the removal works below it")
            << "moved out" << false;
    }

    // The fresh folder of a run goes when the run quits, as a killed run's goes at a later
    // start: whatever an engine, or a converter that outlived it, left or did in it meanwhile,
    // nothing of the user's outside it is read, changed or removed, and whatever stays keeps
    // the run's lock, so that a later start tries again. Quits as a user without privileges,
    // under the usual limit of 1,024 open files.
    void freshFolderGoesAtQuitWithoutFollowingLinks()
    {
        QFETCH(QString, shape);
        QFETCH(bool, gone);
        // Only root can give the folder to another user.
        if (shape.contains("another user's"))
            skipUnlessRoot();
        const QString runtime = m_dir->filePath("runtime");
        const QString temp = m_dir->filePath("temp");
        QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(temp));
        QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        writeFile("runtime/TzQuorvane", "not a folder"); // the run works in a fresh folder
        // The snapshot of the user's files is taken before the run; a change through any symbolic
        // or hard link would show in the later comparison.
        const QString user = makeUsersFiles();
        const QStringList usersBefore = snapshot(user);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("TMPDIR", temp);
        // The row's second word is passed on: "swap before" gives QUORVANE_SWAP_WHEN=before. When
        // the engine-scratch folder is opened, it becomes a link to the user's folder, before or
        // after the open.
        if (shape.startsWith("swap")) {
            environment.insert("LD_PRELOAD", QUORVANE_SWAP_ON_OPEN_PATH);
            environment.insert("QUORVANE_SWAP_NAME", "engine-scratch");
            environment.insert("QUORVANE_SWAP_TARGET", user);
            environment.insert("QUORVANE_SWAP_WHEN", shape.section(' ', 1));
        } else if (shape == "exchange at mode change") {
            // Here a hard link to the user's read-only report.txt takes the folder's place, just
            // before the folder's mode is changed.
            environment.insert("LD_PRELOAD", QUORVANE_SWAP_ON_MODE_CHANGE_PATH);
            environment.insert("QUORVANE_SWAP_NAME", "engine-scratch");
            environment.insert("QUORVANE_SWAP_TARGET", user + "/report.txt");
        } else if (shape == "cut listing") {
            // page-1.png is the file the test leaves at the top of the fresh folder for this row.
            environment.insert("LD_PRELOAD", QUORVANE_CUT_LISTING_PATH);
            environment.insert("QUORVANE_CUT_AT", "page-1.png");
        }
        // A folder of the user's that happens to hold a file of the lock's name: a removal that
        // climbed out of the run's folder into it would take that file for the lock.
        const QString elsewhere = writeFile("elsewhere/run.lock", "the user's file");
        // The link "moving" is made only once the fresh folder is known. When the removal opens
        // "bottom", fresh/engine is renamed into "elsewhere", the user's folder that holds a file
        // named run.lock.
        if (shape == "moved out") {
            environment.insert("LD_PRELOAD", QUORVANE_MOVE_ON_OPEN_PATH);
            environment.insert("QUORVANE_MOVE_WHEN_OPENING", "bottom");
            environment.insert("QUORVANE_MOVE_FROM", m_dir->filePath("moving"));
            environment.insert("QUORVANE_MOVE_TO", m_dir->filePath("elsewhere/engine"));
        }

        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // "plain" lowers the probe's main thread to plain user rights, "workdir" prints the fresh
        // folder, and "hold" blocks on input while the test fills that folder.
        startUnderUsualFileLimit(probe, QCoreApplication::applicationDirPath() + "/utils_probe",
                                 {"plain", "workdir", "hold"});
        QVERIFY(probe.waitForStarted(kProbeWaitMs));
        QVERIFY(QTest::qWaitFor([&] { return probe.canReadLine(); }, kProbeWaitMs));
        // "plain" prints an empty line, which is read and dropped.
        probe.readLine(); // plain
        QVERIFY(QTest::qWaitFor([&] { return probe.canReadLine(); }, kProbeWaitMs));
        // trimmed() removes the line end; the path keeps its trailing slash.
        const QString fresh = QString::fromUtf8(probe.readLine()).trimmed();
        QVERIFY2(fresh.startsWith(temp + "/TzQuorvane-"), qPrintable(fresh));
        // Whatever the run leaves is removed when the test leaves this function, even on an early
        // return from a failed QVERIFY.
        const auto cleanUp = qScopeGuard([&] { removeLeftover(QFile::encodeName(fresh)); });
        leaveInFreshFolder(shape, QFile::encodeName(fresh), user);
        if (shape == "moved out") // what the move takes, named once the run has made it
            QVERIFY(QFile::link(fresh + "engine", m_dir->filePath("moving")));
        // A failed QVERIFY inside the helpers returns only from the helper, so failure is checked
        // here before the probe is let go.
        if (QTest::currentTestFailed())
            return;
        // The line releases "hold"; the probe then quits, and quitting removes the fresh folder.
        probe.write("\n");
        probe.closeWriteChannel();
        QVERIFY(probe.waitForFinished(kProbeWaitMs));
        QCOMPARE(probe.exitCode(), 0);
        // After the path, the only output is hold's "go"; "no input" would mean stdin closed
        // before the line arrived.
        QCOMPARE(probe.readAll().trimmed(), QByteArray("go"));

        // The snapshot records modes and contents as lstat and reads see them, so nothing of the
        // user's was changed or removed through a link.
        QCOMPARE(snapshot(user), usersBefore);
        QCOMPARE(readFile(elsewhere), QByteArray("the user's file"));
        if (shape == "moved out") // the move took place, under the removal
            QVERIFY(QFileInfo(m_dir->filePath("elsewhere/engine")).isDir());
        if (gone) {
            QVERIFY2(!QFileInfo::exists(fresh), qPrintable(fresh));
        } else {
            // lstat, so a link named run.lock does not pass for the lock.
            struct stat lock = {};
            QVERIFY(::lstat(QFile::encodeName(fresh + "run.lock").constData(), &lock) == 0);
            QVERIFY(S_ISREG(lock.st_mode));
        }
    }

    // A runtime folder that is not (or no longer) the user's own is not used for the work
    // folder.
    void tempWorkDirBesideAForeignRuntimeFolder()
    {
        skipUnlessRoot();
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        const QByteArray name = QFile::encodeName(runtime);
        // Before the change, privateRuntimeDir() agrees with Qt's runtime location.
        QCOMPARE(privateRuntimeDir(), runtime);
        // The runtime folder is given to another uid and group, which only root can do.
        QCOMPARE(::chown(name.constData(), 12345, 12345), 0);
        // Both values are read while the folder is foreign. Ownership is restored before any
        // check, so a failing QCOMPARE cannot leave the real runtime folder with the wrong owner.
        const QString workDir = tempWorkDir();
        const QString runtimeDir = privateRuntimeDir();
        QCOMPARE(::chown(name.constData(), ::geteuid(), ::getegid()), 0);
        QCOMPARE(runtimeDir, QString());
        QVERIFY2(!workDir.startsWith(runtime + "/"), qPrintable(workDir));
        // The work folder falls back to the usual name in the shared temp folder.
        QCOMPARE(workDir, QDir::tempPath() + "/TzQuorvane/");
        QVERIFY(isOwnPrivateFolder(workDir));
    }

    void folderMaking_data()
    {
        QTest::addColumn<QString>("relative"); // "<empty>": the empty path
        QTest::addColumn<bool>("ensureResult");
        QTest::addColumn<bool>("makeDirResult");
        // makeDir makes one level only, so for a/b/c it fails, while ensureDirExists also makes
        // the parents. "." is m_dir itself, which both accept as existing. The empty path fails
        // for both.
        QTest::newRow("empty path") << "<empty>" << false << false;
        QTest::newRow("one level") << "a" << true << true;
        QTest::newRow("missing parents") << "a/b/c" << true << false;
        QTest::newRow("existing") << "." << true << true;
    }

    void folderMaking()
    {
        QFETCH(QString, relative);
        QFETCH(bool, ensureResult);
        QFETCH(bool, makeDirResult);
        const QString path = relative == "<empty>" ? QString() : m_dir->filePath(relative);
        // makeDir runs first: had ensureDirExists made a/b/c first, makeDir would then face an
        // existing folder.
        QCOMPARE(makeDir(path), makeDirResult);
        QCOMPARE(ensureDirExists(path), ensureResult);
        if (ensureResult)
            QVERIFY(QDir(path).exists());
    }

    void clearDirectoryOfMissingOrEmptyPath()
    {
        // An empty path is refused, but a missing folder counts as already cleared and is not
        // made.
        QVERIFY(!clearDirectory(QString(), true));
        const QString missing = m_dir->filePath("missing");
        QVERIFY(clearDirectory(missing, true));
        QVERIFY(!QFileInfo::exists(missing));
    }

    void clearDirectoryKeepsSubfoldersUnlessRemovingSelf()
    {
        const QString root = makeTree("tree");
        // With removeSelf false, files go at every depth but the folders stay, down to sub/deeper.
        QVERIFY(clearDirectory(root, false));
        QVERIFY(QDir(root).exists());
        QVERIFY(QDir(root + "/sub/deeper").exists());
        QVERIFY(!QFileInfo::exists(root + "/top.txt"));
        QVERIFY(!QFileInfo::exists(root + "/sub/deeper/leaf.txt"));
    }

    void clearDirectoryRemovesOnlyTheFolderAskedFor()
    {
        const QString parent = m_dir->filePath("only/child");
        QVERIFY(QDir().mkpath(parent));
        // only/child exists above the tree; removing the tree with itself must not reach its
        // parent.
        const QString root = makeTree("only/child/tree");
        QVERIFY(clearDirectory(root, true));
        QVERIFY(!QFileInfo::exists(root));
        QVERIFY(QDir(parent).exists());
    }

    void clearDirectoryDoesNotFollowLinks()
    {
        const QString outside = makeTree("outside");
        const QString root = m_dir->filePath("linked");
        QVERIFY(QDir().mkpath(root));
        // A symlink inside root leads to a whole tree outside it. Removing root must remove the
        // link only.
        QVERIFY(QFile::link(outside, root + "/link"));
        QVERIFY(clearDirectory(root, true));
        QVERIFY(!QFileInfo::exists(root));
        QVERIFY(QFileInfo::exists(outside + "/top.txt"));
        QVERIFY(QFileInfo::exists(outside + "/sub/deeper/leaf.txt"));
    }

    void emptyDirectoryKeepsTheFolderOnly()
    {
        const QString root = makeTree("tree");
        // Everything below the folder goes, subfolders included, and the folder itself stays.
        emptyDirectory(root);
        QVERIFY(QDir(root).exists());
        QVERIFY(QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    }

    void fileSize()
    {
        // An empty path, a missing file and a folder all give 0. Only a regular file gives its
        // byte count, 5 here.
        QCOMPARE(::fileSize(QString()), qint64(0));
        QCOMPARE(::fileSize(m_dir->filePath("missing")), qint64(0));
        QCOMPARE(::fileSize(writeFile("five.bin", "12345")), qint64(5));
        QCOMPARE(::fileSize(m_dir->path()), qint64(0));
    }

    // A FIFO without a writer would keep an opening reader waiting for ever. Should the size
    // open it after all, the test opens the writing end itself to let it go, and fails.
    void fileSizeOfAFifoAnswersAtOnce()
    {
        const QString fifo = m_dir->filePath("fifo");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The call runs on another thread, so one that hangs cannot hang the test; it gets five
        // seconds.
        auto size = std::async(std::launch::async, [&fifo] { return ::fileSize(fifo); });
        const bool answered = size.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!answered) {
            // Opening the writing end with O_NONBLOCK succeeds only while a reader is waiting. It
            // releases the hung call, so the future's destructor and get() return.
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        QVERIFY2(answered, "the size of a FIFO waited for a writer");
        // A FIFO counts as 0, like a folder.
        QCOMPARE(size.get(), qint64(0));
    }

    void pathPredicates_data()
    {
        QTest::addColumn<QString>("predicate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // Suffix checks ignore case (B.JPG, b.PDF, b.WPS) and look at the file name only, so
        // /a.pdf/b.txt is no PDF.
        QTest::newRow("image jpg") << "image"
                                   << "/a/B.JPG" << true;
        QTest::newRow("image tiff") << "image"
                                    << "/a/b.tiff" << true;
        QTest::newRow("image webp") << "image"
                                    << "/a/b.webp" << false;
        QTest::newRow("image empty") << "image"
                                     << "" << false;
        QTest::newRow("pdf upper") << "pdf"
                                   << "/a/b.PDF" << true;
        QTest::newRow("pdf in folder name") << "pdf"
                                            << "/a.pdf/b.txt" << false;
        QTest::newRow("office wps") << "office"
                                    << "/a/b.WPS" << true;
        QTest::newRow("office et") << "office"
                                   << "/a/b.et" << true;
        QTest::newRow("office pdf") << "office"
                                    << "/a/b.pdf" << false;
        // A drive root is a letter and a colon with at most a slash after it. C:/a has a drive
        // letter but is no root, and a bare C has no colon.
        QTest::newRow("drive root C:") << "driveRoot"
                                       << "C:" << true;
        QTest::newRow("drive root C:/") << "driveRoot"
                                        << "C:/" << true;
        QTest::newRow("drive root C:/a") << "driveRoot"
                                         << "C:/a" << false;
        QTest::newRow("drive root /") << "driveRoot"
                                      << "/" << false;
        QTest::newRow("drive letter C:/a") << "driveLetter"
                                           << "C:/a" << true;
        QTest::newRow("drive letter /a:") << "driveLetter"
                                          << "/a" << false;
        QTest::newRow("drive letter C") << "driveLetter"
                                        << "C" << false;
    }

    void pathPredicates()
    {
        // The map sends each row's predicate name to its function, so one test body covers all
        // five predicates.
        static const QMap<QString, std::function<bool(const QString &)>> predicates = {
            {"image", isImageFile},          {"pdf", isPdfFile},
            {"office", isOfficeFile},        {"driveRoot", isDriveRoot},
            {"driveLetter", hasDriveLetter},
        };
        QFETCH(QString, predicate);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(predicates.value(predicate)(text), expected);
    }

    void copyToSpaceFreeName()
    {
        const QString plain = writeFile("plain.pdf", "pdf");
        // A name without spaces comes back as it is, and no copy is made.
        QCOMPARE(::copyToSpaceFreeName(plain), plain);

        const QString spaced = writeFile("with space.pdf", "spaced pdf");
        const QString outputDir = applicationDataDir() + "/output";
        QDir(outputDir).removeRecursively();
        // The copy goes to applicationDataDir()/output; while that folder is missing, the original
        // path comes back.
        QCOMPARE(::copyToSpaceFreeName(spaced), spaced); // the folder is not made here

        QVERIFY(QDir().mkpath(outputDir));
        const QString copy = ::copyToSpaceFreeName(spaced);
        // The copy is named by four digits and six more dash-separated numbers, for example
        // output/1234-5-6-7-8-9-10.pdf, and keeps the .pdf suffix.
        QVERIFY(QRegularExpression("/output/\\d{4}(-\\d+){6}\\.pdf$").match(copy).hasMatch());
        QCOMPARE(readFile(copy), QByteArray("spaced pdf"));
    }

    void copyToTempIfChineseLeavesAsciiPaths()
    {
        const QString source = writeFile("report 2024 (x4e00).docx", "ascii");
        QString path, name, suffix;
        // ASCII names, even with spaces, brackets and text that merely looks like a code point,
        // are used in place. name is the base name without its suffix.
        copyToTempIfChinese(source, path, name, suffix);
        QCOMPARE(path, source);
        QCOMPARE(name, QString("report 2024 (x4e00)"));
        QCOMPARE(suffix, QString("docx"));
    }

    void copyToTempIfChineseCopiesChinesePaths()
    {
        const QString source = writeFile("年度报告.docx", "chinese");
        QString path, name, suffix;
        copyToTempIfChinese(source, path, name, suffix);
        QCOMPARE(suffix, QString("docx"));
        // A Chinese name is copied into tempWorkDir() under a braced 36-character id in lower
        // case, keeping the suffix.
        QVERIFY(QRegularExpression("^\\{[0-9a-f-]{36}\\}$").match(name).hasMatch());
        QCOMPARE(path, tempWorkDir() + name + ".docx");
        QCOMPARE(readFile(path), QByteArray("chinese"));
        // The copy lies outside m_dir, so the test removes it itself.
        QFile::remove(path);
    }

    void copyToTempIfChineseFallsBackWhenCopyFails()
    {
        const QString missing = m_dir->filePath("不存在.pdf");
        QString path, name, suffix;
        // When the copy fails because there is no source, the outputs fall back to the original
        // path and its own name and suffix.
        copyToTempIfChinese(missing, path, name, suffix);
        QCOMPARE(path, missing);
        QCOMPARE(name, QString("不存在"));
        QCOMPARE(suffix, QString("pdf"));
    }

    void copyFileTo_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QByteArray>("targetContent");
        QTest::newRow("new target") << false << false << true << QByteArray("source");
        // Without overwrite, an existing target keeps "old" and the call reports failure.
        QTest::newRow("existing, keep") << true << false << false << QByteArray("old");
        QTest::newRow("existing, overwrite") << true << true << true << QByteArray("source");
    }

    void copyFileTo()
    {
        QFETCH(bool, targetExists);
        QFETCH(bool, overwrite);
        QFETCH(bool, expected);
        QFETCH(QByteArray, targetContent);
        const QString source = writeFile("source.txt", "source");
        const QString target = m_dir->filePath("target.txt");
        if (targetExists)
            writeFile("target.txt", "old");
        // Native separators are the same "/" here, so the target path is unchanged.
        QCOMPARE(::copyFileTo(source, QDir::toNativeSeparators(target), overwrite), expected);
        QCOMPARE(readFile(target), targetContent);
    }

    void copyFileToEdgeCases()
    {
        const QString source = writeFile("same.txt", "same");
        // Copying a file onto itself with overwrite succeeds and must not empty it.
        QVERIFY(::copyFileTo(source, QDir::toNativeSeparators(source), true));
        QCOMPARE(readFile(source), QByteArray("same"));
        QVERIFY(!::copyFileTo(m_dir->filePath("missing"), m_dir->filePath("t"), true));

        // Where it is no separator, a backslash stays part of the name.
        const QString named = m_dir->filePath("back\\slash.txt");
        QVERIFY(::copyFileTo(source, named, false));
        QCOMPARE(readFile(named), QByteArray("same"));
    }

    void copyDirectoryTreeSkipsConfigBelowTheTop()
    {
        const QString source = makeTree("src");
        writeFile("src/CONFIG", "top config");
        writeFile("src/sub/CONFIG", "sub config");
        const QString target = m_dir->filePath("copy");
        // copyDirectoryTree drops every file named CONFIG, the top one included.
        // copyDirectoryTreeChecked keeps the top one and drops those below.
        QVERIFY(copyDirectoryTree(source, target, false));
        QCOMPARE(readFile(target + "/sub/deeper/leaf.txt"), QByteArray("leaf"));
        QVERIFY(!QFileInfo::exists(target + "/CONFIG"));
        QVERIFY(!QFileInfo::exists(target + "/sub/CONFIG"));

        const QString checked = m_dir->filePath("checked");
        QVERIFY(copyDirectoryTreeChecked(source, checked, false));
        QCOMPARE(readFile(checked + "/CONFIG"), QByteArray("top config"));
        QVERIFY(!QFileInfo::exists(checked + "/sub/CONFIG"));
    }

    void copyDirectoryTreeOverwriteRules()
    {
        const QString source = makeTree("src");
        const QString target = makeTree("dst");
        // dst/top.txt is made stale, so that an overwrite shows in its content.
        writeFile("dst/top.txt", "stale");
        QVERIFY(copyDirectoryTree(source, target, false)); // failures are ignored
        QCOMPARE(readFile(target + "/top.txt"), QByteArray("stale"));
        // The checked copy without overwrite reports the clash as failure; with overwrite it
        // replaces top.txt.
        QVERIFY(!copyDirectoryTreeChecked(source, target, false));
        QVERIFY(copyDirectoryTreeChecked(source, target, true));
        QCOMPARE(readFile(target + "/top.txt"), QByteArray("top"));
    }

    void copyDirectoryTreeFailsWhenTargetCannotBeMade()
    {
        const QString source = makeTree("src");
        // A target whose parents are missing is not made, and both copies fail.
        QVERIFY(!copyDirectoryTree(source, m_dir->filePath("no/such/parent"), true));
        QVERIFY(!copyDirectoryTreeChecked(source, m_dir->filePath("no/such/parent"), true));
    }

private:
    // One minute for each wait on the probe, the same limit runUtilsProbe uses.
    static constexpr int kProbeWaitMs = 60000;

    // The user's own files beside the run: a read-only file and a read-only folder with a file.
    QString makeUsersFiles()
    {
        const QString user = m_dir->filePath("user");
        writeFile("user/report.txt", "the user's report");
        writeFile("user/photos/a.jpg", "the user's photo");
        // The modes are set after all the files are written, since a photos folder of mode 0555
        // would take no new file.
        for (const auto &[path, mode] : {std::pair<QString, int>{user + "/report.txt", 0444},
                                         {user + "/photos/a.jpg", 0444},
                                         {user + "/photos", 0555}})
            ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
        return user;
    }

    // Every entry below folder with its kind, mode and content, as it stands (links as links).
    static QStringList snapshot(const QString &folder)
    {
        QStringList entries;
        QDirIterator all(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
        while (all.hasNext()) {
            // A folder yields empty content because it cannot be opened as a file. A link is read
            // through, so a change to its target would show. The entries are sorted because the
            // iterator's order is not fixed.
            const QString path = all.next();
            struct stat status = {};
            ::lstat(QFile::encodeName(path).constData(), &status);
            entries << path + " " + QString::number(status.st_mode, 8) + " " +
                           QString::fromUtf8(readFile(path));
        }
        entries.sort();
        return entries;
    }

    // What an engine, or a converter that outlived it, leaves or does in a run's fresh folder.
    static void leaveInFreshFolder(const QString &shape, const QByteArray &fresh,
                                   const QString &user)
    {
        const QByteArray users = QFile::encodeName(user);
        const auto makeFolder = [](const QByteArray &path) {
            QVERIFY(::mkdir(path.constData(), 0700) == 0);
        };
        const auto makeFile = [](const QByteArray &path) {
            // O_EXCL makes a name that already exists an error rather than a file to reuse.
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
        };
        if (shape == "read-only") {
            // The folders hold hard and symbolic links to the user's files. They become read-only
            // last, after all their entries are made, so emptying them needs a mode change that
            // must not reach the user's files.
            const QByteArray engine = fresh + "11-run-engine-ab12cd";
            makeFolder(engine);
            makeFolder(engine + "/inner");
            makeFile(engine + "/inner/page-1.png");
            QVERIFY(::link((users + "/report.txt").constData(), (engine + "/hard").constData()) ==
                    0);
            QVERIFY(::link((users + "/photos/a.jpg").constData(),
                           (engine + "/inner/hard").constData()) == 0);
            QVERIFY(::symlink((users + "/report.txt").constData(),
                              (engine + "/file-link").constData()) == 0);
            QVERIFY(::symlink((users + "/photos").constData(),
                              (engine + "/inner/folder-link").constData()) == 0);
            QVERIFY(::chmod((engine + "/inner").constData(), 0555) == 0);
            QVERIFY(::chmod(engine.constData(), 0555) == 0);
        } else if (shape.startsWith("swap")) {
            // The names of the user's own entries: followed through the link, they are the user's.
            const QByteArray engine = fresh + "engine-scratch";
            makeFolder(engine);
            makeFolder(engine + "/photos");
            makeFile(engine + "/report.txt");
            makeFile(engine + "/photos/a.jpg");
        } else if (shape == "not UTF-8") {
            // Names with bytes that are not valid UTF-8, a file and a folder holding a file, must
            // be removed by their bytes.
            makeFile(fresh + "page-\xff\xfe.png");
            makeFolder(fresh + "\xc3\x28-engine");
            makeFile(fresh + "\xc3\x28-engine/\xff");
        } else if (shape.startsWith("not UTF-8")) {
            const QByteArray foreign = fresh + "\xff\xfe-engine";
            // A plain user cannot remove the file inside this folder, so the folder stays, and the
            // lock with it.
            makeFolder(foreign);
            makeFile(foreign + "/page-1.png");
            QVERIFY(::chown(foreign.constData(), 12345, 12345) == 0 &&
                    ::chmod(foreign.constData(), 0555) == 0);
        } else if (shape == "lock folder") {
            // run.lock is removed, and a folder of that name holding a file takes its place.
            QVERIFY(::unlink((fresh + "run.lock").constData()) == 0);
            makeFolder(fresh + "run.lock");
            makeFile(fresh + "run.lock/page-1.png");
        } else if (shape == "lock link") {
            // run.lock is replaced by a symbolic link to the user's report.txt.
            QVERIFY(::unlink((fresh + "run.lock").constData()) == 0);
            QVERIFY(::symlink((users + "/report.txt").constData(),
                              (fresh + "run.lock").constData()) == 0);
        } else if (shape == "exchange at mode change") {
            const QByteArray engine = fresh + "engine-scratch";
            makeFolder(engine);
            makeFile(engine + "/page-1.png");
            // The folder is made read-only, so the removal has to change its mode, which is the
            // moment the exchange shim acts on.
            QVERIFY(::chmod(engine.constData(), 0555) == 0);
        } else if (shape == "cut listing") {
            makeFile(fresh + "page-1.png");
        } else if (shape == "deep") {
            makeDeepTree(fresh + "engine", users, 10000);
        } else if (shape == "wide") {
            // More folders than the limit of open files: the removal goes into and out of each.
            QVERIFY(::mkdir((fresh + "engine").constData(), 0700) == 0);
            for (int i = 0; i < 2000; ++i) {
                const QByteArray folder = fresh + "engine/" + QByteArray::number(i);
                QVERIFY(::mkdir(folder.constData(), 0700) == 0);
                makeFile(folder + "/page.png");
            }
        } else if (shape == "moved out") {
            // Far deeper than the removal holds folders open, so that it climbs back through "..".
            makeDeepTree(fresh + "engine", users, 50);
            // bottom sits in the 50th level, below engine and 49 folders named d. Opening it is
            // what triggers the move.
            QVERIFY(
                ::mkdir((fresh + "engine" + QByteArray("/d").repeated(49) + "/bottom").constData(),
                        0700) == 0);
        }
    }

    // A chain of levels folders below top, every thousandth read-only and holding links to the
    // user's files; the deepest holds them too. Made through descriptors: the chain's paths are
    // far longer than any path the system takes.
    static void makeDeepTree(const QByteArray &top, const QByteArray &users, int levels)
    {
        QVERIFY(::mkdir(top.constData(), 0700) == 0);
        int folder = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        for (int level = 1; level <= levels; ++level) {
            // Levels 1000, 2000 and so on are marked, and so is the last; with 50 levels, only
            // level 50 is.
            const bool marked = level % 1000 == 0 || level == levels;
            if (marked) {
                QVERIFY(::symlinkat((users + "/report.txt").constData(), folder, "file-link") == 0);
                QVERIFY(::symlinkat((users + "/photos").constData(), folder, "folder-link") == 0);
                QVERIFY(::linkat(AT_FDCWD, (users + "/photos/a.jpg").constData(), folder, "hard",
                                 0) == 0);
            }
            // The child is made before the folder may become read-only, since a 0555 folder takes
            // no new entries.
            if (level < levels)
                QVERIFY(::mkdirat(folder, "d", 0700) == 0);
            // The child is opened through the parent's descriptor before that descriptor is
            // closed, so no path longer than the single name "d" is ever used and at most two
            // descriptors are open.
            const int below =
                level < levels ? ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
            if (marked)
                QVERIFY(::fchmod(folder, 0555) == 0);
            ::close(folder);
            folder = below;
            // Only the last level has no child to open.
            QVERIFY(level == levels || folder >= 0);
        }
    }

    // Starts program as a run of the program starts under the usual soft limit of 1,024 open
    // files.
    static void startUnderUsualFileLimit(QProcess &process, const QString &program,
                                         const QStringList &arguments)
    {
        struct rlimit saved = {};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &saved) == 0);
        struct rlimit usual = saved;
        // The soft limit cannot exceed the hard one, so 1,024 is capped at rlim_max.
        usual.rlim_cur = std::min<rlim_t>(1024, saved.rlim_max);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &usual) == 0);
        // The child takes the lowered soft limit when it is started; restoring the limit right
        // away gives the test its own limit back.
        process.start(program, arguments);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &saved) == 0);
    }

    // Giving a folder to another user takes root, as the tests have here.
    static void skipUnlessRoot()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
    }

    static bool isOwnPrivateFolder(const QString &path)
    {
        struct stat status = {};
        // lstat, so a link to a private folder does not pass, and the mode must be exactly 0700.
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
               S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
               (status.st_mode & 0777) == 0700;
    }

    // Puts what another user (or an accident) may have left where Quorvane makes its folder.
    bool plant(const QString &kind, const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (kind == "file")
            return QFile(path).open(QIODevice::WriteOnly);
        if (kind == "fifo")
            return ::mkfifo(name.constData(), 0666) == 0;
        if (kind == "dangling link")
            return QFile::link(m_dir->filePath("nowhere"), path);
        // m_dir is made world-writable, so the link leads to a folder that must be refused; the
        // test later checks that this mode was not changed through the link.
        if (kind == "link") {
            ::chmod(QFile::encodeName(m_dir->path()).constData(), 0777);
            return QFile::link(m_dir->path(), path);
        }
        if (kind == "own link") {
            // The link's target is a private 0700 folder of the user's, which is refused only
            // because it is reached through a link.
            const QString own = m_dir->filePath("own");
            return QDir().mkpath(own) && ::chmod(QFile::encodeName(own).constData(), 0700) == 0 &&
                   QFile::link(own, path);
        }
        // The remaining kinds, open, group and foreign, are real folders, each first made with
        // mode 0700.
        if (::mkdir(name.constData(), 0700) != 0)
            return false;
        if (kind == "open")
            return ::chmod(name.constData(), 0777) == 0;
        if (kind == "group")
            return ::chmod(name.constData(), 0770) == 0;
        // Only its owner tells it apart: no one else may write into it.
        return ::chown(name.constData(), 12345, 12345) == 0 && ::chmod(name.constData(), 0755) == 0;
    }

    QString writeFile(const QString &relative, const QByteArray &content)
    {
        const QString path = m_dir->filePath(relative);
        // Missing parents are made first. If the open fails, nothing is written, but the path is
        // still returned, so the callers' content checks catch it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
        return path;
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // Anything that cannot be opened reads as empty; snapshot relies on this for folders.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // relative/top.txt, relative/sub/deeper/leaf.txt
    QString makeTree(const QString &relative)
    {
        writeFile(relative + "/top.txt", "top");
        writeFile(relative + "/sub/deeper/leaf.txt", "leaf");
        // Returns the tree's top folder, inside m_dir.
        return m_dir->filePath(relative);
    }

    // The current test's temporary folder; every relative path the helpers take is resolved in it.
    QScopedPointer<QTemporaryDir> m_dir;
};

// QTEST_GUILESS_MAIN makes a QCoreApplication, which applicationDirPath() needs in order to find
// utils_probe.
QTEST_GUILESS_MAIN(FileUtilsTest)
#include "tst_FileUtils.moc"
