/*
 * Fills recipient lists from the user and group files and keeps their selection and order. The
 * Show functions append items tagged with record numbers, then clear the selection.
 * selectFirstStartingWith and sortByColumn then work on whatever top-level items the list holds.
 */
#include "common/ui/directorylists.h"

#include "common/records/grprec.h"
#include "common/records/usrrec.h"

#include <QHeaderView>
#include <QPalette>
#include <QTreeWidget>

#include <algorithm>

FileError DirectoryLists::ShowUsers(const QString& dataPath, QTreeWidget* list)
{
    // The read's error is returned as is; the list receives whatever records the read yielded.
    FileError error;
    for (const UsrRec& u : UsrFile::UsrRecLst(dataPath, &error)) {
        // Exact match only: "Y" or "y " is left out.
        if (u.inSendList != QLatin1String("y"))
            continue;
        auto* item = new QTreeWidgetItem(list, {u.login.trimmed(), u.desc.trimmed()});
        item->setData(0, TagRole, u.recNo);
    }
    ClearListSelection(list);
    return error;
}

FileError DirectoryLists::ShowGroups(const QString& dataPath, QTreeWidget* list)
{
    FileError error;
    for (const GrpRec& g : GrpFile::used(dataPath, &error)) {
        auto* item = new QTreeWidgetItem(list, {g.grpName.trimmed(), QString()});
        item->setData(0, TagRole, g.grpNo);
    }
    ClearListSelection(list);
    return error;
}

void DirectoryLists::ClearListSelection(QTreeWidget* list)
{
    if (!list)
        return;
    list->clearSelection();
    list->setCurrentItem(nullptr);
    // Keep the selection visible when the list loses the focus.
    QPalette p = list->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(p);
}

QTreeWidgetItem* DirectoryLists::selectFirstStartingWith(QTreeWidget* list, const QString& text)
{
    ClearListSelection(list);
    if (text.isEmpty())
        return nullptr;
    // MatchStartsWith without MatchCaseSensitive ignores case; only column 0 is searched, and of
    // several matches the first in list order wins.
    const QList<QTreeWidgetItem*> found = list->findItems(text, Qt::MatchStartsWith, 0);
    if (found.isEmpty())
        return nullptr;
    QTreeWidgetItem* item = found.first();
    list->scrollToItem(item);
    // NoUpdate moves the current index without touching the selection, so only the item selected
    // next ends up selected.
    list->selectionModel()->setCurrentIndex(list->indexFromItem(item), QItemSelectionModel::NoUpdate);
    item->setSelected(true);
    return item;
}

void DirectoryLists::sortByColumn(QTreeWidget* list, int column, Qt::SortOrder order)
{
    QList<QTreeWidgetItem*> items;
    // Items are taken out and put back in sorted order; only top-level items are handled.
    while (list->topLevelItemCount() > 0)
        items.append(list->takeTopLevelItem(0));
    const bool ascending = order == Qt::AscendingOrder;
    // Example, ascending: "bob", "Bob", "alice" become "alice", "Bob", "bob". The two tie without
    // case, and "B" comes before "b" by case. Descending gives "bob", "Bob", "alice".
    std::stable_sort(items.begin(), items.end(), [column, ascending](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        int r = a->text(column).compare(b->text(column), Qt::CaseInsensitive);
        if (r == 0)
            r = a->text(column).compare(b->text(column), Qt::CaseSensitive);
        return ascending ? r < 0 : r > 0;
    });
    list->addTopLevelItems(items);
    list->header()->setSortIndicator(column, order);
}
