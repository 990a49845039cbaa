#pragma once

#include <QString>

// The user's base folders as the XDG base-directory rules name them, read through Qt's
// writable locations, except that a relative path in the variable that names one is invalid
// and ignored, as those rules say. Qt 5 takes it relative to the working folder: wherever the
// program was started, while its engines run in the program's folder.
namespace XdgBaseFolders {

// $XDG_CACHE_HOME, else ~/.cache.
QString cacheHome();
// The application's own folder in $XDG_DATA_HOME, else in ~/.local/share (Qt's
// AppDataLocation).
QString applicationData();
// $XDG_RUNTIME_DIR as Qt checks it; "" when Qt refuses it or it is relative.
QString runtime();

} // namespace XdgBaseFolders
