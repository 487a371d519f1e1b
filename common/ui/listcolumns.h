#pragma once
// List columns that fit what they hold: at least the width the window gives them, wider when a name
// needs it; a name still cut (the column at the window's edge) shows whole in its tool tip.
#include <QList>

class QTreeWidget;

namespace ListColumns
{
// widths: the least width of each column, in pixels.
void fit(QTreeWidget* list, const QList<int>& widths);
} // namespace ListColumns
