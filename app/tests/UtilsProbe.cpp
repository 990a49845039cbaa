// One run of Quorvane as far as its settings store and work folder go: runs the commands of
// its command line in order and prints one line for each.
//   id                    deviceId()
//   workdir               tempWorkDir(), after leaving a file in it as a conversion would
//   scratch               diskTempWorkDir()
//   read:group/key        readConfigValue
//   write:group/key=value writeConfigValue, then "1" or "0"
//   limit:bytes           no file may grow past bytes from here on (a disk that is full)
//   unlimit               files may grow again
//   plain                 from here on, to its quit, meets file rights as a user without
//                         privileges does (see PlainUserRights)
//   hold                  waits for a line on its input (a test puts things in place meanwhile)
// Its application-data folder is the one named "utils_probe".
#include "FileUtils.h"
#include "PlainUserRights.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

void limitFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

QString run(const QString &command)
{
    const QString argument = command.section(QLatin1Char(':'), 1);
    if (command == QLatin1String("id"))
        return deviceId();
    if (command == QLatin1String("workdir")) {
        const QString folder = tempWorkDir();
        QFile state(folder + QStringLiteral("state"));
        state.open(QIODevice::WriteOnly);
        return folder;
    }
    if (command == QLatin1String("scratch"))
        return diskTempWorkDir();
    if (command.startsWith(QLatin1String("read:")))
        return readConfigValue(argument);
    if (command.startsWith(QLatin1String("write:"))) {
        const QString key = argument.section(QLatin1Char('='), 0, 0);
        const QString value = argument.section(QLatin1Char('='), 1);
        return writeConfigValue(key.section(QLatin1Char('/'), 0, 0),
                                key.section(QLatin1Char('/'), 1), value)
                   ? QStringLiteral("1")
                   : QStringLiteral("0");
    }
    if (command.startsWith(QLatin1String("limit:"))) {
        limitFileSize(argument.toULongLong());
        return QString();
    }
    if (command == QLatin1String("unlimit")) {
        limitFileSize(RLIM_INFINITY);
        return QString();
    }
    if (command == QLatin1String("plain")) {
        // The main thread's, which quits the program and so removes its fresh folder.
        static PlainUserRights plainRights(PlainUserRights::TryingAndAsking);
        return QString();
    }
    if (command == QLatin1String("hold")) {
        char line[16];
        return QString::fromLatin1(std::fgets(line, sizeof(line), stdin) ? "go" : "no input");
    }
    return QStringLiteral("unknown command");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList commands = app.arguments().mid(1);
    for (const QString &command : commands) {
        std::printf("%s\n", run(command).toUtf8().constData());
        std::fflush(stdout);
    }
    return 0;
}
