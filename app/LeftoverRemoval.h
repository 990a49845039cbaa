#pragma once

#include <QByteArray>
#include <QByteArrayList>

// Removes what an engine left (a file, a link, or a folder with all in it) at path, given in
// the file system's encoding. A link is removed as itself, never followed, and nothing it
// leads to is looked at or changed. A folder that an engine left read-only is made writable
// and searchable for its owner so that it can be emptied: the only mode changed is that of a
// folder reached from path without following a link, through the descriptor the removal holds
// it by, so that nothing put in its place meanwhile is changed. A tree of any depth goes under
// the usual limit of open files: only the few nearest folders are held open. Names are the file
// system's bytes, whatever their encoding. True when nothing stands at path any more.
bool removeLeftover(const QByteArray &path);

#ifndef Q_OS_WIN
// Removes the folder at path that one run kept for itself, with all in it, as removeLeftover
// does, but for the entries named lastOnes (the run's locks): those go, as leftovers too, only
// once everything else has gone, and the folder with them. Whatever stays, or may have been
// missed by a listing cut short, keeps them in place, so that a later start tries again. True
// when the folder is gone.
bool removeRunFolder(const QByteArray &path, const QByteArrayList &lastOnes);
#endif
