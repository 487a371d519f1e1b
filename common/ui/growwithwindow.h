#pragma once
// A window laid out at a fixed size that the user may make larger: its present size becomes the least,
// and each control named follows the extra width and height as its flags say.
#include <QList>
#include <QPair>

class QWidget;

namespace GrowWithWindow
{
enum Follow { Wider = 1, Taller = 2, Right = 4, Down = 8 };
// Takes the controls' present places as those of the least size.
void install(QWidget* window, const QList<QPair<QWidget*, int>>& controls);
// Places the controls again for the window's size (after the window has put one back in its place).
void apply(QWidget* window);
} // namespace GrowWithWindow
