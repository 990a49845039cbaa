#pragma once

#include <QByteArray>

// Removes what an engine left (a file, a link, or a folder with all in it) at path, given in
// the file system's encoding. A link is removed as itself, never followed, and nothing it
// leads to is looked at or changed. A folder that an engine left read-only is made writable
// and searchable for its owner so that it can be emptied: the only mode changed is that of
// folders reached from path without following a link, that is, of what is being removed.
// True when nothing stands at path any more.
bool removeLeftover(const QByteArray &path);
