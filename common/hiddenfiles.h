#pragma once
// Hidden files. A file is hidden when its name starts with "." or is listed in the ".hidden" file of its
// folder (one name per line), the convention the desktop's file managers honour. Sent messages are kept
// hidden this way so that the open dialog lists them only on request.
#include <QString>
#include <QStringList>

namespace HiddenFiles
{
// The name of the list file kept in each folder.
QString listFileName();
// Names listed in dir's ".hidden", in file order, without empty lines (none when there is no list).
QStringList hiddenNames(const QString& dir);
// True when name starts with "." or is listed in dir's ".hidden".
bool isHidden(const QString& dir, const QString& name);
// Lists (hidden true) or unlists (false) name in dir's ".hidden". Every other line is kept as it was; the
// list is replaced atomically, and not written at all when nothing changes. Returns false when the list
// cannot be written, when name is not a plain file name (empty, "." or "..", a folder separator or a line
// break in it), or when a name starting with "." is to be shown (such a name is always hidden).
bool setHidden(const QString& dir, const QString& name, bool hidden);
} // namespace HiddenFiles
