#include "common/ui/listcolumns.h"

#include <QHeaderView>
#include <QTreeWidget>

void ListColumns::fit(QTreeWidget* list, const QList<int>& widths)
{
    // What a cell needs: its text and the margins the style draws around it.
    const int margins = 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 4;
    auto needs = [list, margins](const QString& text) {
        return list->fontMetrics().horizontalAdvance(text) + margins;
    };
    for (int c = 0; c < widths.size() && c < list->columnCount(); ++c) {
        int width = qMax(widths.at(c), list->header()->sectionSizeHint(c));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            width = qMax(width, needs(list->topLevelItem(i)->text(c)));
        list->setColumnWidth(c, width);
    }
    // The part of each column the list shows without scrolling (taken from the list's own width: its
    // viewport is sized only once it is shown), a vertical scroll bar allowed for.
    const int shown = list->width() - 2 * list->frameWidth() -
                      list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        for (int c = 0; c < list->columnCount(); ++c) {
            const int room = qMin(list->columnWidth(c), shown - list->header()->sectionPosition(c));
            item->setToolTip(c, needs(item->text(c)) > room ? item->text(c) : QString());
        }
    }
}
