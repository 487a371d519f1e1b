#pragma once
// Filling recipient lists from the directory files. Each item carries its record number as its tag
// (item data Qt::UserRole of column 0).
#include "common/records/recordfile.h"

#include <Qt>

class QString;
class QTreeWidget;
class QTreeWidgetItem;

namespace DirectoryLists
{
constexpr int TagRole = 0x0100; // Qt::UserRole

// Appends one item per profile offered in the send lists (InSendList "y", Login not blank): text the
// trimmed Login, second column the trimmed Desc, tag the three-character RecNo. Then clears the
// selection. On a read error the list keeps what it received.
FileError ShowUsers(const QString& dataPath, QTreeWidget* list);
// Appends one item per named group: text the trimmed name, second column empty, tag the two-character
// GrpNo. Then clears the selection.
FileError ShowGroups(const QString& dataPath, QTreeWidget* list);
// Deselects every item and keeps the selection visible when the list loses the focus.
void ClearListSelection(QTreeWidget* list);

// Find-as-you-type: deselects every item, then selects the first item whose text begins with text
// (any case), makes it current without selecting anything else and scrolls it into view. Nothing is
// selected for an empty text. The item found, or nullptr.
QTreeWidgetItem* selectFirstStartingWith(QTreeWidget* list, const QString& text);
// Puts the items in the order of a column: its texts compared without regard to case (equal ones by
// case), stable; the header shows the order.
void sortByColumn(QTreeWidget* list, int column, Qt::SortOrder order);
} // namespace DirectoryLists
