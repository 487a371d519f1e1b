/*
 * Notification-area icons show an envelope with a round coloured badge holding one letter,
 * optionally topped by an amber disc counting unread messages. make() draws the envelope at six
 * pixel sizes and stamps the mark on each when the count is above zero; Admin, Client and
 * Attention only choose the badge colour, letter and count. All geometry is proportional to the
 * pixmap side, so every size is drawn rather than scaled.
 */
#include "client/trayicons.h"

#include <QPainter>
#include <QPainterPath>

namespace
{
// An envelope with a coloured badge: red for the administrator, blue for a client.
QPixmap envelope(int size, const QColor& badge, QChar letter)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF body(s * 0.06, s * 0.22, s * 0.82, s * 0.56);
    p.setPen(QPen(QColor(60, 60, 60), qMax(1.0, s / 24)));
    p.setBrush(QColor(250, 246, 225));
    p.drawRoundedRect(body, s * 0.05, s * 0.05);
    QPainterPath flap;
    flap.moveTo(body.topLeft());
    flap.lineTo(body.center().x(), body.top() + body.height() * 0.55);
    flap.lineTo(body.topRight());
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
    const QRectF dot(s * 0.50, s * 0.50, s * 0.48, s * 0.48);
    p.setPen(QPen(Qt::white, qMax(1.0, s / 32)));
    p.setBrush(badge);
    p.drawEllipse(dot);
    QFont f = p.font();
    f.setBold(true);
    // At 16 pixels, 16 × 0.34 alone would give 5, so the floor makes the letter 6 pixels.
    f.setPixelSize(qMax(6, static_cast<int>(s * 0.34)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(dot, Qt::AlignCenter, QString(letter));
    return pm;
}

// The mark of unread messages over the top right corner: amber with a dark rim, so that it stands out
// on light and dark panels alike.
void markUnread(QPixmap& pm, int unread)
{
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = pm.width();
    const QRectF disc(s * 0.50, 0, s * 0.50, s * 0.50);
    p.setPen(QPen(QColor(40, 40, 40), qMax(1.0, s / 24)));
    p.setBrush(QColor(255, 176, 0));
    p.drawEllipse(disc.adjusted(s / 48, s / 48, -s / 48, -s / 48));
    // Of the sizes make() draws, 16 gets the disc alone; 22 and up also get the number.
    if (s < 20)
        return; // too small for a readable number
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(qMax(6, static_cast<int>(s * 0.32)));
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(disc, Qt::AlignCenter, unread > 9 ? QStringLiteral("9+") : QString::number(unread));
}

QIcon make(const QColor& badge, QChar letter, int unread = 0)
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pm = envelope(size, badge, letter);
        if (unread > 0)
            markUnread(pm, unread);
        icon.addPixmap(pm);
    }
    return icon;
}
} // namespace

QIcon TrayIcons::Admin()
{
    return make(QColor(192, 32, 32), QLatin1Char('A'));
}
QIcon TrayIcons::Client()
{
    return make(QColor(32, 96, 192), QLatin1Char('C'));
}
QIcon TrayIcons::Attention(bool admin, int unread)
{
    // The count is raised to at least 1, so an attention icon always carries the disc even when
    // asked for zero or fewer unread messages.
    return admin ? make(QColor(192, 32, 32), QLatin1Char('A'), qMax(1, unread))
                 : make(QColor(32, 96, 192), QLatin1Char('C'), qMax(1, unread));
}
