/*
 * Measures colour contrast with the sRGB/WCAG relative-luminance formula. Only when the palette's
 * Base colour is dark, it either recolours the low-contrast text runs of a QTextDocument to the
 * palette's Text brush or gives an editor a white-paper palette. Both public actions test isDark
 * first, so a light palette changes nothing.
 */
#include "common/ui/readablecolors.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <cmath>

namespace
{
// Relative luminance of an sRGB colour.
double luminance(const QColor& c)
{
    // Linearises one gamma-encoded channel given in 0..1; for example, 0.5 becomes about 0.214.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// Below this a text colour is taken as unreadable on the background.
constexpr double kLeastContrast = 2.5;
} // namespace

bool ReadableColors::isDark(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so a Base colour with lightness 127 or less counts as dark.
    return palette.color(QPalette::Active, QPalette::Base).lightness() < 128;
}

double ReadableColors::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 offsets keep the ratio finite: black on white gives 1.05 / 0.05 = 21, and two equal
    // colours give 1.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

void ReadableColors::fitToBackground(QTextDocument* document, const QPalette& palette)
{
    if (!isDark(palette))
        return;
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    QTextCharFormat readable;
    readable.setForeground(palette.brush(QPalette::Active, QPalette::Text));
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            // Runs without a foreground of their own already draw in the palette's text colour,
            // and runs that already stand out are left alone.
            if (!f.hasProperty(QTextFormat::ForegroundBrush) ||
                contrast(f.foreground().color(), base) >= kLeastContrast)
                continue;
            // A cursor spanning exactly this fragment merges in only the foreground, so font and
            // other properties stay as they were.
            QTextCursor c(document);
            c.setPosition(frag.position());
            c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            c.mergeCharFormat(readable);
        }
    }
}

void ReadableColors::usePaper(QWidget* editor, const QPalette& palette)
{
    if (!isDark(palette))
        return;
    QPalette paper = palette;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paper.setColor(g, QPalette::Base, Qt::white);
        paper.setColor(g, QPalette::Text, g == QPalette::Disabled ? Qt::gray : Qt::black);
    }
    editor->setPalette(paper);
}
