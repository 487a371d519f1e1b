#pragma once
// The RTF writer: a header with font and colour tables, then one \pard paragraph per text block.
// Character formatting is written as changes from the previous run; links become HYPERLINK
// fields and pictures PNG \pict groups. The output is 7-bit with CRLF line breaks.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRgb>
#include <QStringList>
#include <string>

class QTextBlock;
class QTextFragment;
class QTextDocument;
class QTextImageFormat;
class QStringView;

namespace Rtf
{

class Writer
{
public:
    explicit Writer(const QTextDocument* doc);
    QByteArray write();

private:
    struct CharProps {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int halfPoints = 24;
        int font = 0;
        int color = 0; // colour table index, 0: automatic

        bool operator==(const CharProps& o) const
        {
            return bold == o.bold && italic == o.italic && underline == o.underline &&
                   halfPoints == o.halfPoints && font == o.font && color == o.color;
        }
    };

    void collectTables();
    void writeHeader();
    void writeBlock(const QTextBlock& block);
    void writeProps(const CharProps& props);
    void writeImage(const QTextImageFormat& format);
    void writeText(QStringView text);
    void writeEscapedChar(char16_t ch);

    CharProps propsFor(const QTextFragment& fragment);
    int fontIndex(const QString& family);
    int colorIndex(const QColor& color);

    void word(const char* name);
    void word(const char* name, int param);
    void symbol(char c);
    void literal(char c);
    void raw(const char* text);
    void newLine();
    void allowBreak();

    const QTextDocument* m_doc;
    std::string m_out; // faster to append to than QByteArray
    size_t m_lineStart = 0;
    bool m_afterWord = false; // a control word was written and may need a delimiting space

    QFont m_defaultFont;
    QStringList m_fonts;
    QList<QRgb> m_colors;          // colour table entries from index 1
    QHash<int, CharProps> m_props; // by the document's format index
    CharProps m_current;
};

} // namespace Rtf
