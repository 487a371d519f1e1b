#pragma once
// Window measures are given in twips (1/1440 inch); the screen's logical DPI turns them into pixels.
#include <QRect>

class QWidget;

namespace Twips
{
double perPixelX();
double perPixelY();
int toPxX(int twips);
int toPxY(int twips);
QRect toPx(int left, int top, int width, int height);
// Places a widget inside its parent at a rectangle given in twips.
void setGeometry(QWidget* widget, int left, int top, int width, int height);
} // namespace Twips
