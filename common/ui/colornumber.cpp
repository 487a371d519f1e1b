/*
 * Converts between QColor and a colour number holding red, green and blue in its three low bytes.
 */
#include "common/ui/colornumber.h"

QColor ColorNumber::toColor(qint32 number)
{
    const quint32 c = static_cast<quint32>(number);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

qint32 ColorNumber::fromColor(const QColor& color)
{
    return qint32(color.red()) | (qint32(color.green()) << 8) | (qint32(color.blue()) << 16);
}
