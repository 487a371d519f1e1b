/*
 * Toolbar button pictures are painted in code on a 20-unit square. Each function hands a drawing
 * routine to drawn(), which runs it once per pixel scale and gathers the results into one QIcon.
 * The letter and alignment pictures read their colour from ink() each time an icon is made; the
 * printer and clipboard use fixed colours.
 */
#include "client/toolicons.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <functional>

namespace
{
constexpr int kSize = 20;

// A picture drawn on a kSize square at one, two and three times the pixels, so that it stays sharp on
// scaled screens.
QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QIcon icon;
    // Each pass paints the same drawing into 20, 40 and 60 pixels; scaling the painter lets every
    // drawing routine work in kSize units alone.
    for (int scale : {1, 2, 3}) {
        QPixmap pm(kSize * scale, kSize * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        draw(p);
        // The painter is ended before the pixmap is added, so the icon receives the finished
        // picture.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// The colour of lines and letters: near black, or the buttons' own text colour on a dark desktop.
QColor ink()
{
    const QColor text = QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
    return text.lightness() >= 128 ? text : QColor(30, 30, 30);
}
} // namespace

QIcon ToolIcons::glyph(const QString& text, bool bold, bool italic, bool underline)
{
    return drawn([&](QPainter& p) {
        QFont f(QStringLiteral("DejaVu Sans"));
        // A lone letter such as "B" is drawn at 15 pixels, any symbol or longer text at 14.
        f.setPixelSize(text.size() == 1 && text.at(0).isLetter() ? 15 : 14);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.setPen(ink());
        p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, text);
    });
}

QIcon ToolIcons::Alignment(Align align)
{
    return drawn([align](QPainter& p) {
        p.setPen(QPen(ink(), 2));
        // Four bars, long and short in turn, at y 4, 8, 12 and 16. Left bars start at 3. Centred
        // ones start at (20 - w) / 2, which is 3 for 14 and 5 for 9 after integer division. Right
        // ones end at 17, starting at 3 or 8.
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
    });
}

QIcon ToolIcons::textColor()
{
    return drawn([](QPainter& p) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink());
        // The letter sits in the top 15 units; the red bar below it spans x 3 to 17 and y 15 to
        // 18.
        p.drawText(QRect(0, 0, kSize, kSize - 5), Qt::AlignCenter, QStringLiteral("A"));
        p.fillRect(QRect(3, kSize - 5, kSize - 6, 4), QColor(200, 0, 0));
    });
}

QIcon ToolIcons::printer()
{
    return drawn([](QPainter& p) {
        p.setPen(QColor(30, 30, 30));
        p.setBrush(Qt::white);
        p.drawRect(6, 2, 8, 6); // paper in
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(2, 8, 16, 7); // body
        p.setBrush(Qt::white);
        p.drawRect(6, 12, 8, 6); // paper out
    });
}

QIcon ToolIcons::Clipboard()
{
    return drawn([](QPainter& p) {
        p.setPen(QColor(30, 30, 30));
        p.setBrush(QColor(190, 150, 90));
        p.drawRect(3, 3, 12, 15); // board
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(6, 1, 6, 3); // clip
        p.setBrush(Qt::white);
        p.drawRect(8, 7, 9, 11); // sheet
    });
}
