#pragma once
// Appends formatted text, breaks and pictures to a QTextDocument in reading order. Text is
// collected into runs and inserted once per run, so reading stays fast on large messages.
#include <QColor>
#include <QImage>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <utility>
#include <vector>

class QTextDocument;

namespace Rtf
{

enum class Align : quint8 { Unset, Left, Center, Right, Justify };

struct RunFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24;
    QColor color;   // invalid: automatic
    QString family; // empty: the document's default
    QString href;   // empty: not a link

    bool operator==(const RunFormat& o) const
    {
        return bold == o.bold && italic == o.italic && underline == o.underline &&
               halfPoints == o.halfPoints && color == o.color && family == o.family && href == o.href;
    }
    bool operator!=(const RunFormat& o) const { return !(*this == o); }
};

class DocBuilder
{
public:
    explicit DocBuilder(QTextDocument* doc);
    ~DocBuilder();
    DocBuilder(const DocBuilder&) = delete;
    DocBuilder& operator=(const DocBuilder&) = delete;

    // Format of the text appended from now on.
    void setFormat(const RunFormat& format);
    void appendLatin1(const char* text, qsizetype size);
    void append(char16_t ch);
    // Ends the current paragraph; the next content starts a new one.
    void endParagraph(Align align);
    bool paragraphEmpty() const;
    void insertImage(const QImage& image, qreal width, qreal height);
    // Ends the document. A paragraph ended by the last \par has no empty paragraph after it, as
    // in word processors; an unterminated last paragraph gets the given alignment.
    void finish(Align align);

private:
    void flush();
    void ensureBlock();
    void applyAlignment(Align align);

    QTextDocument* m_doc;
    QTextCursor m_cursor;
    RunFormat m_format;
    QTextCharFormat m_charFormat;
    std::vector<std::pair<RunFormat, QTextCharFormat>> m_formatCache;
    QString m_text;
    bool m_needBlock = false;
    bool m_editing = true;
    bool m_hasSurrogates = false;
    int m_images = 0;
};

} // namespace Rtf
