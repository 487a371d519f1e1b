#pragma once
// The character formatting a run of a QTextDocument shows: its own properties, and the
// document's default font for those it leaves unset.
#include <QColor>
#include <QFont>
#include <QString>

class QTextCharFormat;

namespace Rtf
{

struct EffectiveFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    qreal pointSize = 12;
    QColor color; // invalid: automatic
    QString family;
    QString href; // empty: not a link
};

// Family and size of a document whose default font names none: 12 points, as in RTF.
QString fallbackFamily();
constexpr qreal kFallbackPointSize = 12;

EffectiveFormat effectiveFormat(const QTextCharFormat& format, const QFont& defaultFont);

} // namespace Rtf
