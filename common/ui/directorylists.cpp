#include "common/ui/directorylists.h"

#include "common/records/grprec.h"
#include "common/records/usrrec.h"

#include <QPalette>
#include <QTreeWidget>

FileError DirectoryLists::ShowUsers(const QString& dataPath, QTreeWidget* list)
{
    FileError error;
    for (const UsrRec& u : UsrFile::UsrRecLst(dataPath, &error)) {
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
