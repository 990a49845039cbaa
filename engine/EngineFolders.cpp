#include "EngineFolders.h"

#include "FileUtils.h"
#include "RunOwnedFiles.h"
#include "TextUtils.h"

#include <QDir>

namespace {

// Where the temp work folder could not be made, it is the system's temp folder, which other
// programs share: nothing is removed there.
bool isOwnWorkFolder(const QString &folder)
{
    return QDir::cleanPath(folder) != QDir::cleanPath(QDir::tempPath());
}

} // namespace

QString engineWorkFolder()
{
    return QDir::cleanPath(tempWorkDir());
}

QString engineTempFolder()
{
    return QDir::cleanPath(diskTempWorkDir());
}

QString pageCountStateFolder()
{
    return applicationDataDir() + QStringLiteral("/state");
}

QString newConversionStateFilePath()
{
    return RunOwnedFiles::namePrefix(engineWorkFolder()) + newUuidString();
}

QString newPageCountStateFilePath()
{
    static int counter = 0;
    return RunOwnedFiles::namePrefix(pageCountStateFolder()) + QString::number(++counter);
}

namespace {

QStringList engineFolders()
{
    QStringList folders{engineWorkFolder(), engineTempFolder(), pageCountStateFolder()};
    folders.removeDuplicates();
    return folders;
}

} // namespace

void removeEngineFilesOfEndedRuns()
{
    const QString stateFolder = pageCountStateFolder();
    for (const QString &folder : engineFolders()) {
        RunOwnedFiles::namePrefix(folder);
        if (folder == stateFolder || isOwnWorkFolder(folder))
            RunOwnedFiles::removeThoseOfEndedRuns(folder);
    }
    // Where the usual folders were refused, a run worked in a fresh folder of its own, which a
    // killed run left behind with all its engines left in it.
    for (const QString &folder : freshWorkFolders())
        RunOwnedFiles::removeFolderOfEndedRun(folder, kFreshFolderLockName);
}

void releaseEngineFolders()
{
    for (const QString &folder : engineFolders())
        RunOwnedFiles::release(folder);
}
