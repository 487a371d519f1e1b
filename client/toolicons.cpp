#include "client/toolicons.h"

#include <QPainter>

namespace
{
constexpr int kSize = 20;

QPixmap canvas()
{
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    return pm;
}
} // namespace

QIcon ToolIcons::glyph(const QString& text, bool bold, bool italic, bool underline)
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(text.size() == 1 && text.at(0).isLetter() ? 15 : 14);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(QColor(30, 30, 30));
    p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, text);
    return QIcon(pm);
}

QIcon ToolIcons::Alignment(Align align)
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setPen(QPen(QColor(30, 30, 30), 2));
    const int widths[] = {14, 9, 14, 9};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        int x = 3;
        if (align == Align::Center)
            x = (kSize - w) / 2;
        else if (align == Align::Right)
            x = kSize - 3 - w;
        const int y = 4 + i * 4;
        p.drawLine(x, y, x + w, y);
    }
    return QIcon(pm);
}

QIcon ToolIcons::textColor()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 30, 30));
    p.drawText(QRect(0, 0, kSize, kSize - 5), Qt::AlignCenter, QStringLiteral("A"));
    p.fillRect(QRect(3, kSize - 5, kSize - 6, 4), QColor(200, 0, 0));
    return QIcon(pm);
}

QIcon ToolIcons::printer()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setPen(QColor(30, 30, 30));
    p.setBrush(Qt::white);
    p.drawRect(6, 2, 8, 6); // paper in
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(2, 8, 16, 7); // body
    p.setBrush(Qt::white);
    p.drawRect(6, 12, 8, 6); // paper out
    return QIcon(pm);
}

QIcon ToolIcons::Clipboard()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setPen(QColor(30, 30, 30));
    p.setBrush(QColor(190, 150, 90));
    p.drawRect(3, 3, 12, 15); // board
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(6, 1, 6, 3); // clip
    p.setBrush(Qt::white);
    p.drawRect(8, 7, 9, 11); // sheet
    return QIcon(pm);
}
