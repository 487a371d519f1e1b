/*
 * Converts twips to pixels with the primary screen's logical DPI, falling back to 96 when there is
 * no screen or the screen reports zero or less. At 96 DPI one pixel is 15 twips, so 1440 twips
 * become 96 px.
 */
#include "common/ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace
{
double dpi(bool horizontal)
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const double d = s ? (horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
    return d > 0 ? d : 96.0;
}
} // namespace

double Twips::perPixelX()
{
    return 1440.0 / dpi(true);
}
double Twips::perPixelY()
{
    return 1440.0 / dpi(false);
}
int Twips::toPxX(int twips)
{
    // For example, 3435 twips at 96 DPI is 3435 / 15 = 229 px, rounded to the nearest pixel.
    return static_cast<int>(std::lround(twips / perPixelX()));
}
int Twips::toPxY(int twips)
{
    return static_cast<int>(std::lround(twips / perPixelY()));
}

QRect Twips::toPx(int left, int top, int width, int height)
{
    return {toPxX(left), toPxY(top), toPxX(width), toPxY(height)};
}

void Twips::setGeometry(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(toPx(left, top, width, height));
}
