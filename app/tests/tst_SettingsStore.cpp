#include "FileUtils.h"
#include "IniFile.h"
#include "SettingsStore.h"
#include "UtilsProbeRun.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lets go of whoever waits to read or to write the FIFO at path.
void releaseFifo(const QString &path)
{
    for (const int mode : {O_RDONLY, O_WRONLY}) {
        const int fd = ::open(QFile::encodeName(path).constData(), mode | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
}

} // namespace

// The settings store and APP.ini against real files in the test's own application-data
// folder; every case starts from a fresh profile.
class SettingsStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(QDir().mkpath(applicationDataDir()));
        QFile::remove(configFilePath());
        QFile::remove(appIniPath());
    }

    void configLivesInApplicationDataFolder()
    {
        QCOMPARE(configFilePath(), applicationDataDir() + "/CONFIG.dat");
        QVERIFY(applicationDataDir().endsWith("/tst_SettingsStore"));
    }

    void neverWrittenKeyReadsEmpty()
    {
        QCOMPARE(readConfigValue("convert/openfilepath"), QString(""));
        QCOMPARE(::readConfigInt("convert", "openfilepath"), 0);
    }

    void valueRoundTrips_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "/home/u/Desktop/Quorvane";
        QTest::newRow("comma") << "C:/out,put/a, b";
        QTest::newRow("backslash") << "C:\\Users\\u\\new";
        QTest::newRow("quotes and equals") << "a=\"b\";c";
        QTest::newRow("chinese") << "/home/u/桌面/转换";
        QTest::newRow("empty") << "";
    }

    void valueRoundTrips()
    {
        QFETCH(QString, value);
        writeConfigValue("convert", "FileConvertOutPutDir", value);
        QCOMPARE(readConfigValue("convert/FileConvertOutPutDir"), value);
    }

    void writeIsOnDiskAndReadSeesOutsideEdits()
    {
        writeConfigValue("convert", "openfilepath", "/tmp/a.pdf");
        QFile file(configFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(content.contains("[convert]"));
        QVERIFY(content.contains("openfilepath=/tmp/a.pdf"));
        file.close();

        writeText(configFilePath(), "[convert]\nopenfilepath=/elsewhere/b.pdf\n");
        QCOMPARE(readConfigValue("convert/openfilepath"), QString("/elsewhere/b.pdf"));
    }

    void readConfigInt_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << "42" << 42;
        QTest::newRow("negative") << "-7" << -7;
        QTest::newRow("not a number") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void readConfigInt()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        writeConfigValue("user", "count", stored);
        QCOMPARE(::readConfigInt("user", "count"), expected);
    }

    void deviceIdIsCreatedOnceAndKept()
    {
        const QString first = deviceId();
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(first).hasMatch());
        QCOMPARE(readConfigValue("user/uuid"), first);
        QCOMPARE(deviceId(), first);

        writeConfigValue("user", "uuid", "");
        const QString renewed = deviceId();
        QVERIFY(renewed != first);
        QCOMPARE(readConfigValue("user/uuid"), renewed);
    }

    // A line that runs on into the next one must not carry the sign-in and the device id off
    // into another group, neither when reading nor when the next write rewrites the file.
    void damagedFileKeepsSignInAndDeviceId_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::newRow("trailing backslash") << QByteArray("[convert]\nk=a\\\n");
        QTest::newRow("open quote") << QByteArray("[convert]\nk=\"a\n");
        QTest::newRow("quote in a broken line") << QByteArray("[convert]\njunk \" x\n");
        QTest::newRow("open quote in a header") << QByteArray("[con\"vert]\r\nk=b\r\n");
        QTest::newRow("backslash and quote") << QByteArray("[convert]\nk=\"ab\\\n");
    }

    void damagedFileKeepsSignInAndDeviceId()
    {
        QFETCH(QByteArray, damage);
        const QString id = "0123456789abcdef0123456789abcdef";
        writeText(configFilePath(), damage + "[user]\nuuid=" + id.toUtf8() + "\ntoken=tok-1\n");
        QCOMPARE(readConfigValue("user/token"), QString("tok-1"));
        QCOMPARE(deviceId(), id);

        writeConfigValue("convert", "openfilepath", "/home/u/a.pdf");
        QCOMPARE(readConfigValue("convert/openfilepath"), QString("/home/u/a.pdf"));
        const QSettings onDisk(configFilePath(), QSettings::IniFormat);
        QCOMPARE(onDisk.value("user/token").toString(), QString("tok-1"));
        QCOMPARE(onDisk.value("user/uuid").toString(), id);
    }

    // A settings file that cannot be written (or read) keeps what was written for the whole
    // run, and a later write that reaches the file takes over again.
    void unwritableFileKeepsValuesForTheRun_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("folder in its place") << "folder";
        QTest::newRow("FIFO in its place") << "fifo";
    }

    void unwritableFileKeepsValuesForTheRun()
    {
        QFETCH(QString, blocker);
        if (blocker == "folder")
            QVERIFY(QDir().mkpath(configFilePath()));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(configFilePath()).constData(), 0600), 0);
        // Done on a thread of its own, so that a store waiting on the file fails the case at
        // the bound instead of holding it.
        std::packaged_task<QStringList()> use([] {
            const QString id = deviceId();
            const QString idAgain = deviceId();
            writeConfigValue("user", "token", "tok-2");
            const QString token = readConfigValue("user/token");
            writeConfigValue("convert", "FileConvertOutPutDir", "/home/u/out");
            return QStringList{id, idAgain, token, readConfigValue("convert/FileConvertOutPutDir")};
        });
        std::future<QStringList> used = use.get_future();
        std::thread user(std::move(use));
        if (used.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
            releaseFifo(configFilePath());
            user.detach();
            QFAIL("the settings store waited on the file");
        }
        user.join();
        const QStringList values = used.get();
        const QString id = values.at(0);
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch());
        QCOMPARE(values.at(1), id);
        QCOMPARE(values.at(2), QString("tok-2"));
        QCOMPARE(values.at(3), QString("/home/u/out"));

        if (blocker == "folder")
            QVERIFY(QDir(configFilePath()).removeRecursively());
        else
            QVERIFY(QFile::remove(configFilePath()));
        for (const char *key : {"uuid", "token"})
            writeConfigValue("user", key, "");
        writeConfigValue("convert", "FileConvertOutPutDir", "/saved");
        QCOMPARE(readConfigValue("user/token"), QString());
        QVERIFY(deviceId() != id);
        QCOMPARE(QSettings(configFilePath(), QSettings::IniFormat)
                     .value("convert/FileConvertOutPutDir")
                     .toString(),
                 QString("/saved"));
    }

    // A file past a megabyte whose first megabyte ends inside a quoted value (a long token
    // with a comma, as a sign-in reply may bring) is read whole and written back whole.
    void longFileIsReadAndWrittenWhole()
    {
        const QString id = "0123456789abcdef0123456789abcdef";
        const QString token = QString(900 * 1024, 'a') + ", " + QString(600 * 1024, 'b');
        writeConfigValue("convert", "FileConvertOutPutDir", "/home/u/out");
        writeConfigValue("user", "uuid", id);
        QVERIFY(writeConfigValue("user", "token", token));
        writeConfigValue("zlast", "key", "last");
        QCOMPARE(readFile(configFilePath()).left(1024 * 1024).count('"'), 1);

        writeConfigValue("convert", "openfilepath", "/home/u/a.pdf");
        const QSettings onDisk(configFilePath(), QSettings::IniFormat);
        const QHash<QString, QString> expected = {{"convert/FileConvertOutPutDir", "/home/u/out"},
                                                  {"convert/openfilepath", "/home/u/a.pdf"},
                                                  {"user/uuid", id},
                                                  {"user/token", token},
                                                  {"zlast/key", "last"}};
        for (auto entry = expected.cbegin(); entry != expected.cend(); ++entry) {
            QVERIFY2(readConfigValue(entry.key()) == entry.value(), qPrintable(entry.key()));
            QVERIFY2(onDisk.value(entry.key()).toString() == entry.value(),
                     qPrintable(entry.key()));
        }
        QCOMPARE(deviceId(), id);
    }

    // A value that would take the file past its bound is refused and changes nothing; what
    // counts is the file's text, in which a character outside ASCII takes six bytes.
    void valuePastTheBoundIsRefused_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain text") << QString(maximumIniFileBytes, 'x');
        QTest::newRow("escaped text") << QString(maximumIniFileBytes / 4, QChar(0x4e2d));
    }

    void valuePastTheBoundIsRefused()
    {
        QFETCH(QString, value);
        writeConfigValue("user", "token", "tok-old");
        const QByteArray before = readFile(configFilePath());
        QVERIFY(!writeConfigValue("user", "token", value));
        QCOMPARE(readFile(configFilePath()), before);
        QCOMPARE(readConfigValue("user/token"), QString("tok-old"));
    }

    // A file at its bound takes every write after which it is no larger than the bound, the
    // value replaced counted out: signing out, another folder of the same length. A write
    // that would take it one byte further is refused, seen by its caller, and leaves the file
    // as it was.
    void writeAtTheBound_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("growth"); // in bytes of the value; -1: the empty value
        QTest::addColumn<bool>("stored");
        QTest::newRow("sign-out") << "user/token" << -1 << true;
        QTest::newRow("a folder as long") << "convert/FileConvertOutPutDir" << 0 << true;
        QTest::newRow("a folder one byte longer") << "convert/FileConvertOutPutDir" << 1 << false;
        QTest::newRow("a token one byte longer") << "user/token" << 1 << false;
        QTest::newRow("a new key") << "convert/openfilepath" << 0 << false;
    }

    void writeAtTheBound()
    {
        QFETCH(QString, key);
        QFETCH(int, growth);
        QFETCH(bool, stored);
        // Written by Qt itself, so that the file is in the spelling a write keeps.
        const QHash<QString, QString> fill = {{"user/uuid", "0123456789abcdef0123456789abcdef"},
                                              {"user/token", QString(4 << 20, 't')},
                                              {"convert/FileConvertOutPutDir", "/home/u/out"},
                                              {"zpad/fill", ""}};
        {
            QSettings file(configFilePath(), QSettings::IniFormat);
            for (auto entry = fill.cbegin(); entry != fill.cend(); ++entry)
                file.setValue(entry.key(), entry.value());
            file.sync();
            file.setValue(
                "zpad/fill",
                QString(int(maximumIniFileBytes - QFileInfo(configFilePath()).size()), 'p'));
        }
        QCOMPARE(QFileInfo(configFilePath()).size(), maximumIniFileBytes);
        const QByteArray before = readFile(configFilePath());

        const QString old = fill.value(key);
        const QString value = growth < 0 ? QString() : QString(old.size() + growth, 'v');
        QCOMPARE(writeConfigValue(key.section('/', 0, 0), key.section('/', 1), value), stored);
        if (stored) {
            QCOMPARE(readConfigValue(key), value);
            QCOMPARE(QSettings(configFilePath(), QSettings::IniFormat).value(key).toString(),
                     value);
            QCOMPARE(QFileInfo(configFilePath()).size(),
                     maximumIniFileBytes - old.size() + value.size());
        } else {
            QVERIFY(readFile(configFilePath()) == before);
            QCOMPARE(readConfigValue(key), old);
        }
        QCOMPARE(readConfigValue("user/uuid"), fill.value("user/uuid"));
    }

    // A file already past the bound (made by something else) is read as Qt reads it, for the
    // keys the program knows, and never rewritten; what is written meanwhile holds for the
    // run. A key set twice reads as set last; line ends, blanks and quotes count as for Qt.
    void oversizedFileIsReadButNotRewritten()
    {
        const QByteArray id = "fedcba9876543210fedcba9876543210";
        QByteArray content = "[convert]\r\nFileConvertOutPutDir = /home/u/out\r\n"
                             "[user]\ntoken=tok-1\nhelp=" +
                             QByteArray(maximumIniFileBytes + 1, 'h') + "\n[pad]\n";
        for (int i = 0; content.size() <= 2 * maximumIniFileBytes; ++i)
            content += "k" + QByteArray::number(i) + "=" + QByteArray(1000, 'p') + "\n";
        content += "[user]\nuuid=" + id + "\n  token=\"tok, 3\"\n";
        writeText(configFilePath(), content);

        QCOMPARE(readConfigValue("convert/FileConvertOutPutDir"), QString("/home/u/out"));
        QCOMPARE(readConfigValue("user/token"), QString("tok, 3"));
        QCOMPARE(deviceId(), QString(id));
        QVERIFY(writeConfigValue("convert", "openfilepath", "/home/u/b.pdf"));
        QCOMPARE(readConfigValue("convert/openfilepath"), QString("/home/u/b.pdf"));
        QVERIFY(readFile(configFilePath()) == content);

        // A write that reaches the file again ends the run's stand-in.
        QFile::remove(configFilePath());
        writeConfigValue("convert", "openfilepath", "");
        QCOMPARE(readConfigValue("convert/openfilepath"), QString());
    }

    void oversizedFileReadsAsQtReadsIt_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("line feeds") << QByteArray("\n");
        QTest::newRow("carriage returns") << QByteArray("\r");
        QTest::newRow("both") << QByteArray("\r\n");
        QTest::newRow("both, the other way round") << QByteArray("\n\r");
    }

    // A file past the bound reads, for every key the program knows, what Qt reads in it,
    // whichever line ends it uses: a carriage return alone ends a line as a line feed does.
    // A key set twice reads as set last, and sections of one name, however spelt, are one.
    void oversizedFileReadsAsQtReadsIt()
    {
        QFETCH(QByteArray, lineEnd);
        QByteArray content;
        const auto line = [&](const QByteArray &text) { content += text + lineEnd; };
        line("[user]");
        line("uuid=00000000000000000000000000000001");
        line("token=first");
        line("[convert]");
        line("openfilepath=/home/u/first.pdf");
        line("[pad]");
        for (int i = 0; content.size() <= maximumIniFileBytes; ++i)
            line("k" + QByteArray::number(i) + "=" + QByteArray(1000, 'p'));
        line("[user]");
        line("uuid=00000000000000000000000000000002");
        line("  token=\"second; quoted\"");
        line("[%63onvert]");
        line("open%66ilepath=/home/u/second.pdf");
        writeText(configFilePath(), content);

        const QSettings qt(configFilePath(), QSettings::IniFormat);
        const QMap<QString, QString> read = {
            {"user/uuid", "00000000000000000000000000000002"},
            {"user/token", "second; quoted"},
            {"user/help", ""},
            {"convert/openfilepath", "/home/u/second.pdf"},
        };
        for (auto key = read.cbegin(); key != read.cend(); ++key) {
            QCOMPARE(qt.value(key.key()).toString(), key.value());
            QCOMPARE(readConfigValue(key.key()), key.value());
        }
    }

    void oversizedFileReadsKeysOnlyFromTheirOwnSection_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("another section") << QByteArray("[other]");
        QTest::newRow("a name longer than any known")
            << QByteArray("[a section of a name longer than any the program knows]");
        QTest::newRow("a name that starts as a known one") << QByteArray("[user2]");
        QTest::newRow("a known one's start") << QByteArray("[use]");
        QTest::newRow("escaped") << QByteArray("[%75ser%32]");
        QTest::newRow("below a known one") << QByteArray("[user\\sub]");
        QTest::newRow("a header past the bound")
            << "[user" + QByteArray(maximumIniFileBytes + 1, 'x') + "]";
        QTest::newRow("a header past the bound, after blanks")
            << "  \t[" + QByteArray(maximumIniFileBytes + 1, ' ') + "]";
    }

    // A key of a file past the bound is read only from its own section, as Qt reads it: a
    // second section that sets the same names, whatever its header, leaves the first one's
    // values (also a header too long to be read).
    void oversizedFileReadsKeysOnlyFromTheirOwnSection()
    {
        QFETCH(QByteArray, header);
        QByteArray content = "[user]\nuuid=00000000000000000000000000000001\ntoken=first\n"
                             "[convert]\nopenfilepath=/home/u/first.pdf\n" +
                             header +
                             "\nuuid=00000000000000000000000000000002\ntoken=second\n"
                             "help=second\nopenfilepath=/home/u/second.pdf\n[pad]\n";
        while (content.size() <= maximumIniFileBytes)
            content +=
                "k" + QByteArray::number(content.size()) + "=" + QByteArray(1000, 'p') + "\n";
        writeText(configFilePath(), content);

        const QSettings qt(configFilePath(), QSettings::IniFormat);
        const QMap<QString, QString> read = {
            {"user/uuid", "00000000000000000000000000000001"},
            {"user/token", "first"},
            {"user/help", ""},
            {"convert/openfilepath", "/home/u/first.pdf"},
        };
        for (auto key = read.cbegin(); key != read.cend(); ++key) {
            QCOMPARE(qt.value(key.key()).toString(), key.value());
            QCOMPARE(readConfigValue(key.key()), key.value());
        }
    }

    void oversizedFileLineEndingWhereAReadBlockEnds_data()
    {
        QTest::addColumn<QByteArray>("line"); // the one whose end meets the block's
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<int>("endAt"); // where its line end starts, from the block's end
        for (const char *line : {"[user]", "token=tok"}) {
            for (const char *lineEnd : {"\n", "\r", "\r\n"}) {
                for (const int endAt : {-1, 0}) {
                    QTest::newRow(qPrintable(
                        QString("%1, %2, line end %3")
                            .arg(line, QString(lineEnd).replace("\r", "CR").replace("\n", "LF"),
                                 endAt < 0 ? "ending the block" : "starting the next")))
                        << QByteArray(line) << QByteArray(lineEnd) << endAt;
                }
            }
        }
    }

    // A file past the bound is read a block at a time: a line whose end meets a block's end
    // (its text the block's last bytes and its line end the next block's first, or its line
    // end the block's last byte, a carriage return and line feed split between the two) reads
    // as Qt reads it, neither joined to the next line nor cut.
    void oversizedFileLineEndingWhereAReadBlockEnds()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, lineEnd);
        QFETCH(int, endAt);
        constexpr qint64 kReadBlockBytes = 1024 * 1024;
        constexpr qint64 kBlockEnd = (maximumIniFileBytes / kReadBlockBytes + 1) * kReadBlockBytes;
        const QByteArray before = line == "[user]" ? "\n" : "\n[user]\n";
        const QByteArray after = lineEnd + (line == "[user]" ? "token=tok" : "") + lineEnd +
                                 "help=h" + lineEnd + "[convert]" + lineEnd +
                                 "openfilepath=/home/u/a.pdf" + lineEnd;
        QByteArray content = "[user]\nuuid=00000000000000000000000000000001\n[pad]\n";
        const qint64 lineStart = kBlockEnd + endAt - line.size();
        while (content.size() + 2000 < lineStart - before.size())
            content +=
                "k" + QByteArray::number(content.size()) + "=" + QByteArray(1000, 'p') + "\n";
        content += "k=" + QByteArray(int(lineStart - before.size() - content.size() - 3), 'p') +
                   "\n" + before;
        QCOMPARE(qint64(content.size()), lineStart);
        content += line + after;
        QCOMPARE(content.mid(int(kBlockEnd + endAt), lineEnd.size()), lineEnd);
        expectReadAsQtReadsIt("block-end", content);
    }

    void oversizedFileOfRepeatedLinesReadsAsQtReadsIt_data()
    {
        QTest::addColumn<QByteArray>("lines"); // of a [user] section that ends the file
        QTest::addColumn<qint64>("at");        // where they start, from the bound
        QTest::addColumn<QString>("token");    // where not read as Qt reads it, else null
        const QByteArray x1 = "token=x1\n";
        const QByteArray x2 = "token=x2\n";
        // Well within the read block that begins at the bound.
        constexpr qint64 kWithin = 4096;
        const auto row = [](const QString &name, const QByteArray &lines, qint64 at) {
            QTest::newRow(qPrintable(name)) << lines << at << QString();
        };

        // Copies of a line are passed over from the second on: another value after them, or
        // a line alike in its first bytes, is still read.
        for (const int count : {1, 2, 3, 9})
            row(QString("%1 copies, then another value").arg(count), x1.repeated(count) + x2,
                kWithin);
        row("copies, another value, copies", x1.repeated(3) + x2 + x1.repeated(3), kWithin);
        row("copies, then their start", x1.repeated(9) + "token=x\n", kWithin);
        row("copies, then more than them", x1.repeated(9) + "token=x12\n", kWithin);
        row("copies with empty lines, then the line alone",
            QByteArray("token=x1\n\n").repeated(9) + x1 + x2, kWithin);
        row("copies with carriage returns", QByteArray("token=x1\r").repeated(9) + "token=x2\r",
            kWithin);
        row("copies of a header, then another one",
            QByteArray("[user]\n").repeated(9) + "[other]\n" + x2, kWithin);
        row("copies of another header, then the key's own",
            "[other]\n" + QByteArray("[other]\n").repeated(9) + "[user]\n" + x2, kWithin);
        // Lines up to 15 bytes are looked at byte by byte; longer ones are searched for their
        // end.
        for (const QByteArray value : {"123456789", "1234567890"})
            row(QString("copies of a line of %1 bytes").arg(6 + value.size()),
                ("token=" + value + "\n").repeated(9) + "token=" + value.left(value.size() - 1) +
                    "x\n",
                kWithin);

        // The copies after the second are compared with the ones before in blocks that double
        // from 64 bytes: another value whose line a block's end meets (at its start, or before
        // the byte that differs), and one copy later.
        for (const QByteArray lineEnd : {"\n", "\r\n"}) {
            const QByteArray copy = "token=x1" + lineEnd;
            for (int blocks = 1; blocks <= 4; ++blocks) {
                const int blockEnd = 2 * copy.size() + 64 * ((1 << blocks) - 1);
                for (const int count : {blockEnd / copy.size(), blockEnd / copy.size() + 1})
                    row(QString("%1 copies (%2), then another value; a compared block ends %3 "
                                "bytes from its line's start")
                            .arg(count)
                            .arg(lineEnd == "\n" ? "LF" : "CR LF")
                            .arg(blockEnd - count * copy.size()),
                        copy.repeated(count) + "token=x2" + lineEnd, kWithin);
            }
        }

        // A file is read in blocks of 1 MiB, one of which ends at the bound: it meets the
        // other value's line (offset from its start), after a few copies or after copies
        // that run over earlier blocks.
        for (const int count : {200, 300000}) {
            for (const int offset : {-1, 0, 1, 7, 8}) {
                row(QString("%1 copies, another value at %2 from a read block's end")
                        .arg(count)
                        .arg(offset),
                    x1.repeated(count) + x2, -x1.size() * count - offset);
            }
        }

        // The last line without a line end, in a block filled only in part: read no further
        // than the file holds.
        row("a last line without a line end", "token=t", kWithin);
        row("copies, then their start without a line end", x1.repeated(9) + "token=x", kWithin);
        row("copies, the last without a line end", x1.repeated(9) + "token=x1", kWithin);
        row("copies over blocks, then their start without a line end",
            x1.repeated(300000) + "token=x", -x1.size() * 300000 + 3);
        row("a last line without a line end, within the bound", "token=t", -8);
        row("a last line without a line end, ending at the bound", "token=t", -7);
        row("a last line without a line end, one byte past the bound", "token=t", -6);
        // A line longer than the bound is passed over, also as the last one.
        QTest::newRow("a last line past the bound without a line end")
            << x1 + "token=" + QByteArray(maximumIniFileBytes + 1, 'p') << kWithin << QString("x1");
    }

    // A file past the bound whose lines repeat reads the sign-in as Qt reads it, wherever the
    // copies end: among the read blocks, the comparisons of copies, and a last line without a
    // line end in a block filled only in part (the bytes beyond what was read hold what an
    // earlier block held, made here to change the value if read).
    void oversizedFileOfRepeatedLinesReadsAsQtReadsIt()
    {
        QFETCH(QByteArray, lines);
        QFETCH(qint64, at);
        QFETCH(QString, token);
        const QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("CONFIG.dat");
        writeText(path, fileEndingIn(lines, at));

        const QStringList keys = {"user/uuid", "user/token", "user/help", "convert/openfilepath"};
        bool reliable = false;
        const QString read = readIniValue(path, "user/token", keys, &reliable);
        QVERIFY(reliable);
        if (token.isNull())
            token = QSettings(path, QSettings::IniFormat).value("user/token").toString();
        QCOMPARE(read, token);
    }

    void oversizedFileValueLinePastTheBound_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("an entry") << QByteArray("help=");
        QTest::newRow("an entry led by blanks") << QByteArray(" \t help=");
        QTest::newRow("an entry whose value begins with a bracket") << QByteArray("help=[");
        QTest::newRow("a line without an equals sign") << QByteArray("x");
        QTest::newRow("a comment") << QByteArray(";");
    }

    // A line longer than the bound that is no section header is passed over alone: the keys
    // after it in its section, one it set among them, read as Qt reads them.
    void oversizedFileValueLinePastTheBound()
    {
        QFETCH(QByteArray, start);
        const QByteArray content = "[user]\nuuid=00000000000000000000000000000001\n" + start +
                                   QByteArray(maximumIniFileBytes + 1, 'h') +
                                   "\ntoken=tok\n  help=h\n[convert]\nopenfilepath=/a.pdf\n";
        expectReadAsQtReadsIt("long-value", content);
    }

    void oversizedFileWithAByteOrderMark_data()
    {
        QTest::addColumn<QByteArray>("padding");
        QTest::newRow("entries") << QByteArray("k=" + QByteArray(1000, 'p') + "\n");
        QTest::newRow("empty lines") << QByteArray("\r\n\n\r");
    }

    // Qt passes over a UTF-8 byte-order mark at the start of the file, and so does the read of
    // a file past the bound: the first section's keys, the sign-in among them, are read, and
    // their values as Qt reads them.
    void oversizedFileWithAByteOrderMark()
    {
        QFETCH(QByteArray, padding);
        QByteArray content =
            "\xef\xbb\xbf[user]\ntoken=t\xc3\xb6k\nuuid=0123456789abcdef0123456789abcdef\n"
            "[pad]\n";
        while (content.size() <= maximumIniFileBytes)
            content += padding;
        content += "[convert]\nopenfilepath=/home/u/\xc3\xa9.pdf\n";
        writeText(configFilePath(), content);

        const QSettings qt(configFilePath(), QSettings::IniFormat);
        for (const QString key : {"user/token", "user/uuid", "convert/openfilepath"}) {
            QVERIFY(!qt.value(key).toString().isEmpty());
            QCOMPARE(readConfigValue(key), qt.value(key).toString());
        }
    }

    void oversizedFileOfAnyShapeReadsAsFast_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("token");
        QTest::newRow("one header again and again") << QByteArray("[user]\n") << "";
        QTest::newRow("headers in turn") << QByteArray("[user]\n[convert]\n[pad]\n") << "";
        QTest::newRow("headers in turn, escaped")
            << QByteArray("[%75ser]\n[%Uc0%U0041]\n[GENERAL]\n") << "";
        QTest::newRow("a known key again and again") << QByteArray("token=t\n") << "t";
        QTest::newRow("a known key again and again, escaped")
            << QByteArray("%74oken=t\n%U0074%6Fken = u\n") << "u";
        QTest::newRow("a known key with its header") << QByteArray("[user]\ntoken=t\n") << "t";
        QTest::newRow("names past any known one")
            << QByteArray("[user%%%%%%%%%%%%%%%%]\n[user]\ntokentokentoken%%%%%%%%%=\n") << "";
        QTest::newRow("empty lines, line feeds") << QByteArray("\n") << "";
        QTest::newRow("empty lines, carriage returns") << QByteArray("\r") << "";
        QTest::newRow("empty lines, both") << QByteArray("\r\n") << "";
        QTest::newRow("a known key among empty lines")
            << QByteArray("\r\r\r\n\n\r\ntoken=t\r\r\n\n\r\n") << "t";
    }

    // A file past the bound costs the same to read whatever its lines hold: one of nothing but
    // section headers, or of a known key set again and again, takes no more processor time
    // than one of long foreign entries of the same size, within a margin far above what a
    // loaded machine changes in it: the costliest shapes (short headers in turn) take some
    // 180 ms against 15 at a load of 28 on 8 cores, where a read that spent ten times as long on
    // each line would take seconds.
    void oversizedFileOfAnyShapeReadsAsFast()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, token);
        constexpr int kBytes = 3 * maximumIniFileBytes;
        const QStringList keys = {"user/uuid", "user/token", "user/help", "convert/openfilepath"};
        const QByteArray id = "00112233445566778899aabbccddeeff";

        const QByteArray entries = longEntries();
        // Files of their own in each case: what was read of a file is kept while it stays.
        static int files = 0;
        ++files;
        const QString usual =
            QDir(applicationDataDir()).filePath(QString("usual-%1.ini").arg(files));
        writeRepeated(usual, "[user]\nuuid=" + id + "\n", entries, kBytes);
        const QString shaped =
            QDir(applicationDataDir()).filePath(QString("shaped-%1.ini").arg(files));
        writeRepeated(shaped, "[user]\nuuid=" + id + "\n", lines, kBytes);

        qint64 usualMs = 0;
        qint64 shapedMs = 0;
        QString shapedToken;
        QCOMPARE(timed(usualMs, [&] { return readIniValue(usual, "user/uuid", keys); }),
                 QString(id));
        QCOMPARE(timed(shapedMs, [&] { return readIniValue(shaped, "user/uuid", keys); }),
                 QString(id));
        QCOMPARE(readIniValue(shaped, "user/token", keys), token);
        QFile::remove(usual);
        QFile::remove(shaped);
        const QString figures = QString("%1 ms against %2 ms").arg(shapedMs).arg(usualMs);
        qInfo("%s", qPrintable(figures));
        QVERIFY2(shapedMs <= 10 * usualMs + 750, qPrintable(figures));
    }

    void oversizedFileOfOneShortLineOverAndOverReadsAsFastAsEntries_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("equals signs") << QByteArray("=\n");
        QTest::newRow("semicolons") << QByteArray(";\r\n");
        QTest::newRow("empty section headers") << QByteArray("[]\n");
        QTest::newRow("a known key") << QByteArray("token=t\n");
    }

    // A file past the bound made of one short line over and over (as a program gone wrong
    // writes one) reads no slower than one of long entries of the same size: the start it
    // holds back stays close to a usual one. The margin is far above what a loaded machine
    // changes in processor time.
    void oversizedFileOfOneShortLineOverAndOverReadsAsFastAsEntries()
    {
        QFETCH(QByteArray, line);
        constexpr int kBytes = 4 * maximumIniFileBytes;
        const QStringList keys = {"user/uuid", "user/token", "user/help", "convert/openfilepath"};
        const QByteArray head = "[user]\nuuid=00112233445566778899aabbccddeeff\n";
        const QByteArray entries = longEntries();
        static int files = 0;
        ++files;
        const QString usual =
            QDir(applicationDataDir()).filePath(QString("usual-lines-%1.ini").arg(files));
        const QString repeated =
            QDir(applicationDataDir()).filePath(QString("repeated-%1.ini").arg(files));
        writeRepeated(usual, head, entries, kBytes);
        writeRepeated(repeated, head, line, kBytes);

        qint64 usualMs = 0;
        qint64 repeatedMs = 0;
        timed(usualMs, [&] { return readIniValue(usual, "user/uuid", keys); });
        QCOMPARE(timed(repeatedMs, [&] { return readIniValue(repeated, "user/token", keys); }),
                 QString(line.startsWith("token") ? "t" : ""));
        QFile::remove(usual);
        QFile::remove(repeated);
        const QString figures = QString("%1 ms against %2 ms").arg(repeatedMs).arg(usualMs);
        qInfo("%s", qPrintable(figures));
        QVERIFY2(repeatedMs <= 3 * usualMs + 50, qPrintable(figures));
    }

    // Each probe run is a run of the program. With the settings file unwritable, every run has
    // the same device id, and another user of the machine another one.
    void deviceIdThatCannotBeStoredStaysFromRunToRun()
    {
        blockProbeSettings();
        const QStringList first = runUtilsProbe({"id", "id"});
        const QStringList second = runUtilsProbe({"id"});
        QCOMPARE(first.size(), 2);
        QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(first[0]).hasMatch(),
                 qPrintable(first[0]));
        QCOMPARE(first[1], first[0]);
        QCOMPARE(second, QStringList{first[0]});

        QProcessEnvironment otherUser = QProcessEnvironment::systemEnvironment();
        otherUser.insert("HOME", QDir::homePath() + "/other-user");
        QVERIFY(runUtilsProbe({"id"}, otherUser) != second);
        QVERIFY(QDir(probeConfigPath()).removeRecursively());
    }

    // The repaired copy of a damaged file does not depend on the temp folder: with nowhere to
    // write in it, every key still reads as stored and a write keeps them.
    void damagedFileWithUnusableTempFolder()
    {
        const QByteArray id = "00112233445566778899aabbccddeeff";
        writeProbeSettings("[convert]\nFileConvertOutPutDir=\"/home/u/out\n[user]\nuuid=" + id +
                           "\ntoken=tok-4\n");
        // The work folder's place in the runtime folder is taken by a file, and the temp folder
        // in which a fresh one would be made cannot have one.
        const QString runtime = QDir::homePath() + "/probe-runtime";
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QDir(runtime + "/TzQuorvane").removeRecursively();
        writeText(runtime + "/TzQuorvane", "not a folder");
        QProcessEnvironment noTemp = QProcessEnvironment::systemEnvironment();
        noTemp.insert("XDG_RUNTIME_DIR", runtime);
        noTemp.insert("TMPDIR", "/proc");
        const QStringList lines =
            runUtilsProbe({"read:convert/FileConvertOutPutDir", "read:user/token", "id",
                           "write:convert/openfilepath=/home/u/c.pdf"},
                          noTemp);
        QCOMPARE(lines, QStringList({"/home/u/out", "tok-4", id, "1"}));
        const QSettings onDisk(probeConfigPath(), QSettings::IniFormat);
        QCOMPARE(onDisk.value("convert/FileConvertOutPutDir").toString(), QString("/home/u/out"));
        QCOMPARE(onDisk.value("user/uuid").toString(), QString(id));
        QCOMPARE(onDisk.value("convert/openfilepath").toString(), QString("/home/u/c.pdf"));
    }

    // A write that a full disk keeps from the file holds for the rest of the run.
    void writeToAFullDiskHoldsForTheRun()
    {
        const QByteArray content = "[convert]\nopenfilepath=/home/u/a.pdf\n";
        writeProbeSettings(content);
        QCOMPARE(runUtilsProbe({"limit:16", "write:convert/openfilepath=/home/u/d.pdf",
                                "read:convert/openfilepath"}),
                 QStringList({"", "1", "/home/u/d.pdf"}));
        QVERIFY(readFile(probeConfigPath()) == content);
    }

    // Where not even a repaired copy can be written (a full disk), the file is read as it is;
    // the keys that read empty behind the damage are never written over, neither by a new
    // device id nor by a default output folder, also once there is room again.
    void damagedFileThatCannotBeCopiedKeepsItsKeys()
    {
        const QByteArray content =
            "[a]\nk=\"open\n[convert]\nFileConvertOutPutDir=/home/u/out\n[user]\nuuid="
            "00112233445566778899aabbccddeeff\n";
        writeProbeSettings(content);
        const QStringList lines =
            runUtilsProbe({"limit:16", "read:convert/FileConvertOutPutDir", "id", "unlimit",
                           "write:convert/FileConvertOutPutDir=/home/u/Desktop/Quorvane", "id"});
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[1], QString());
        QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(lines[2]).hasMatch(),
                 qPrintable(lines[2]));
        QCOMPARE(lines[4], QString("1"));
        QCOMPARE(lines[5], lines[2]);
        QVERIFY(readFile(probeConfigPath()) == content);
    }

    void installChannel_data()
    {
        QTest::addColumn<QString>("appIni"); // "<none>": no APP.ini at all
        QTest::addColumn<QString>("expected");
        QTest::newRow("no APP.ini") << "<none>"
                                    << "default";
        QTest::newRow("no key") << "[Install]\nname=x\n"
                                << "default";
        QTest::newRow("empty value") << "[Install]\nchannel=\n"
                                     << "default";
        QTest::newRow("set") << "[Install]\nchannel=store_42\n"
                             << "store_42";
        QTest::newRow("key spelled otherwise") << "[install]\nChannel=x\n"
                                               << "default";
    }

    void installChannel()
    {
        QFETCH(QString, appIni);
        QFETCH(QString, expected);
        if (appIni != "<none>")
            writeText(appIniPath(), appIni.toUtf8());
        QCOMPARE(::installChannel(), expected);
    }

    void markInstallActiveWritesOnce()
    {
        writeText(appIniPath(), "[Install]\nchannel=c1\n");
        QVERIFY(markInstallActive());
        QVERIFY(!markInstallActive());
        QCOMPARE(::installChannel(), QString("c1"));
        QVERIFY(readFile(appIniPath()).contains("active=1"));
    }

    void installName_data()
    {
        QTest::addColumn<QString>("appIni");
        QTest::addColumn<QString>("expected");
        QTest::newRow("native") << "[Install]\nnative=1\nname=pc7\n"
                                << "pc7";
        QTest::newRow("not native") << "[Install]\nnative=0\nname=pc7_other\n"
                                    << "";
        QTest::newRow("no flag") << "[Install]\nname=pc7\n"
                                 << "";
    }

    void installName()
    {
        QFETCH(QString, appIni);
        QFETCH(QString, expected);
        writeText(appIniPath(), appIni.toUtf8());
        QCOMPARE(::installName(), expected);
    }

private:
    static QString appIniPath() { return applicationDataDir() + "/APP.ini"; }

    // The settings file of the probe program, whose application-data folder is named after it.
    static QString probeConfigPath()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               "/utils_probe/CONFIG.dat";
    }

    static void writeProbeSettings(const QByteArray &content)
    {
        QDir(probeConfigPath()).removeRecursively();
        QVERIFY(QDir().mkpath(QFileInfo(probeConfigPath()).absolutePath()));
        writeText(probeConfigPath(), content);
    }

    // A folder where the settings file should be: it can be neither read nor written.
    static void blockProbeSettings()
    {
        QFile::remove(probeConfigPath());
        QVERIFY(QDir().mkpath(probeConfigPath()));
    }

    // Qt reuses a parsed INI file whose size and millisecond time stamp are unchanged, so
    // the rows of one table differ in size.
    static void writeText(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Every key of the sign-in and the last folder, set in content, reads as Qt reads it.
    static void expectReadAsQtReadsIt(const QString &name, const QByteArray &content)
    {
        // A name of its own for each file: Qt reuses what it parsed of a file that looks the
        // same.
        static int files = 0;
        const QString path =
            QDir(applicationDataDir()).filePath(QString("%1-%2.ini").arg(name).arg(++files));
        writeText(path, content);

        const QSettings qt(path, QSettings::IniFormat);
        const QStringList keys = {"user/uuid", "user/token", "user/help", "convert/openfilepath"};
        for (const QString &key : keys) {
            QVERIFY(!qt.value(key).toString().isEmpty());
            QCOMPARE(readIniValue(path, key, keys), qt.value(key).toString());
        }
        QFile::remove(path);
    }

    // A file whose last section is "[user]" with lines, these starting at the bound plus at,
    // after a sign-in and comments. The bytes that a read block ending with the file's end
    // holds beyond it, left from the block before, would go on a last line as "=pp".
    static QByteArray fileEndingIn(const QByteArray &lines, qint64 at)
    {
        constexpr int kReadBlockBytes = 1024 * 1024;
        const QByteArray section = "[user]\n";
        const qint64 paddingEnd = maximumIniFileBytes + at - section.size();
        QByteArray content = "[user]\ntoken=first\n[pad]\n";
        const qint64 paddingStart = content.size();
        const QByteArray comment = ";" + QByteArray(65534, 'p') + "\n";
        while (content.size() + comment.size() + 2 <= paddingEnd)
            content += comment;
        content += ";" + QByteArray(int(paddingEnd - content.size() - 2), 'p') + "\n";
        content += section + lines;
        const QByteArray bait = "=pp\n;";
        const qint64 baitAt = content.size() - kReadBlockBytes;
        if (baitAt > paddingStart && baitAt + bait.size() < paddingEnd)
            content.replace(int(baitAt), bait.size(), bait);
        return content;
    }

    // A megabyte of foreign entries of 100 bytes: the usual content the reading of other
    // shapes is timed against.
    static QByteArray longEntries()
    {
        QByteArray entries;
        for (int i = 0; entries.size() < (1 << 20); ++i)
            entries += "k" + QByteArray::number(i) + "=" + QByteArray(100, 'p') + "\n";
        return entries;
    }

    // head, then lines again and again until the file holds size bytes.
    static void writeRepeated(const QString &path, const QByteArray &head, const QByteArray &lines,
                              qint64 size)
    {
        QByteArray chunk;
        while (chunk.size() < (1 << 20))
            chunk += lines;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(head) == head.size());
        while (file.size() < size)
            QVERIFY(file.write(chunk) == chunk.size());
    }

    // What read gives, and the processor time it took in this thread in ms.
    template <typename Read> static QString timed(qint64 &ms, Read read)
    {
        const qint64 before = threadCpuMs();
        const QString value = read();
        ms = threadCpuMs() - before;
        return value;
    }

    static qint64 threadCpuMs()
    {
        timespec now = {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_SettingsStore.moc"
