#include "XdgBaseFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

bool isIgnored(const char *variable)
{
#ifdef Q_OS_WIN
    Q_UNUSED(variable)
    return false; // Windows names its folders otherwise
#else
    const QString value = qEnvironmentVariable(variable);
    return !value.isEmpty() && QDir::isRelativePath(value);
#endif
}

} // namespace

namespace XdgBaseFolders {

QString cacheHome()
{
    if (isIgnored("XDG_CACHE_HOME"))
        return QDir::homePath() + QStringLiteral("/.cache");
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

QString applicationData()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!isIgnored("XDG_DATA_HOME"))
        return folder;
    // What Qt appends to the data folder for this application, put after the default one.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::homePath() + QStringLiteral("/.local/share") + folder.mid(data.size());
}

QString runtime()
{
    if (isIgnored("XDG_RUNTIME_DIR"))
        return QString();
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

} // namespace XdgBaseFolders
