/*
 * Works out the character format a run of text shows. Each property comes from the run's own
 * QTextCharFormat when that property is set, and otherwise from the document's default font. When
 * neither names a family, fallbackFamily is used; when neither gives a usable size,
 * kFallbackPointSize is used.
 */
#include "common/rtf/rtfformat.h"

#include <QTextCharFormat>

QString Rtf::fallbackFamily()
{
    return QStringLiteral("Arial");
}

Rtf::EffectiveFormat Rtf::effectiveFormat(const QTextCharFormat& f, const QFont& defaultFont)
{
    EffectiveFormat e;
    // DemiBold or heavier counts as bold, so a semibold run is bold and a medium-weight run is
    // not.
    e.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold
                                                    : defaultFont.weight() >= QFont::DemiBold;
    e.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : defaultFont.italic();
    // An underline style takes precedence over the plain underline flag. A spell-check squiggle
    // does not count as an underline.
    if (f.hasProperty(QTextFormat::TextUnderlineStyle)) {
        const auto style = f.underlineStyle();
        e.underline = style != QTextCharFormat::NoUnderline && style != QTextCharFormat::SpellCheckUnderline;
    } else {
        e.underline = f.hasProperty(QTextFormat::FontUnderline) ? f.fontUnderline() : defaultFont.underline();
    }

    // Sizes of zero or less are passed over. A pixel size is converted at 96 pixels per inch, so
    // 16 px becomes 12 points.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        e.pointSize = f.fontPointSize();
    else if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0)
        e.pointSize = f.intProperty(QTextFormat::FontPixelSize) * 0.75; // 96 pixels per inch
    else if (defaultFont.pointSizeF() > 0)
        e.pointSize = defaultFont.pointSizeF();
    else
        e.pointSize = kFallbackPointSize;

    // Without a foreground brush, or with NoBrush, the colour stays invalid, which means
    // automatic.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        e.color = f.foreground().color();

    // The first non-empty name in the run's family list wins.
    const QStringList families = f.fontFamilies().toStringList();
    for (const QString& family : families) {
        if (!family.isEmpty()) {
            e.family = family;
            break;
        }
    }
    if (e.family.isEmpty())
        e.family = defaultFont.family().isEmpty() ? fallbackFamily() : defaultFont.family();

    if (f.isAnchor())
        e.href = f.anchorHref();
    return e;
}
