#pragma once
// Colours as the profiles and the palette keep them: a colour number 0x00BBGGRR (red in the low byte),
// written in profiles as decimal text.
#include <QColor>

namespace ColorNumber
{
// The colour of a number; the high byte is ignored.
QColor toColor(qint32 number);
qint32 fromColor(const QColor& color);
} // namespace ColorNumber
