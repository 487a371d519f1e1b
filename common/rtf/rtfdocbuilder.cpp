#include "common/rtf/rtfdocbuilder.h"

#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace
{
constexpr size_t kFormatCacheSize = 64;

QTextCharFormat toCharFormat(const Rtf::RunFormat& f)
{
    QTextCharFormat c;
    c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    c.setFontItalic(f.italic);
    c.setFontUnderline(f.underline);
    c.setFontPointSize(f.halfPoints / 2.0);
    if (f.color.isValid())
        c.setForeground(f.color);
    if (!f.family.isEmpty())
        c.setFontFamilies(QStringList{f.family});
    if (!f.href.isEmpty()) {
        c.setAnchor(true);
        c.setAnchorHref(f.href);
    }
    return c;
}

// Unpaired surrogates (a broken \u pair) become U+FFFD so the document holds valid UTF-16.
void repairSurrogates(QString& text)
{
    const qsizetype n = text.size();
    QChar* d = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i].isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (d[i].isSurrogate())
            d[i] = QChar::ReplacementCharacter;
    }
}
} // namespace

Rtf::DocBuilder::DocBuilder(QTextDocument* doc)
    : m_doc(doc), m_cursor(doc), m_charFormat(toCharFormat(m_format))
{
    // Inside an edit block the cursor does not lay out the block after every insertion, which
    // would make long paragraphs with many runs quadratic.
    m_cursor.beginEditBlock();
}

Rtf::DocBuilder::~DocBuilder()
{
    if (m_editing)
        m_cursor.endEditBlock();
}

void Rtf::DocBuilder::setFormat(const RunFormat& format)
{
    if (format == m_format)
        return;
    flush();
    m_format = format;
    // Documents use few distinct formats; reusing the same QTextCharFormat lets the document
    // find it in its format collection by the hash the format already holds.
    for (const auto& [run, charFormat] : m_formatCache) {
        if (run == format) {
            m_charFormat = charFormat;
            return;
        }
    }
    m_charFormat = toCharFormat(format);
    if (m_formatCache.size() >= kFormatCacheSize)
        m_formatCache.clear();
    m_formatCache.emplace_back(format, m_charFormat);
}

void Rtf::DocBuilder::appendLatin1(const char* text, qsizetype size)
{
    ensureBlock();
    m_text.append(QLatin1String(text, size));
}

void Rtf::DocBuilder::append(char16_t ch)
{
    ensureBlock();
    if (QChar::isSurrogate(ch))
        m_hasSurrogates = true;
    m_text.append(QChar(ch));
}

void Rtf::DocBuilder::endParagraph(Align align)
{
    ensureBlock();
    flush();
    applyAlignment(align);
    m_needBlock = true;
}

bool Rtf::DocBuilder::paragraphEmpty() const
{
    return m_needBlock || (m_text.isEmpty() && m_cursor.atBlockStart());
}

void Rtf::DocBuilder::insertImage(const QImage& image, qreal width, qreal height)
{
    ensureBlock();
    flush();
    const QString name = QStringLiteral("rtf-image:%1").arg(++m_images);
    m_doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.merge(m_charFormat); // a picture inside a link or bold text keeps that formatting
    f.setName(name);
    if (width > 0 && height > 0) {
        f.setWidth(width);
        f.setHeight(height);
    }
    m_cursor.insertImage(f);
}

void Rtf::DocBuilder::finish(Align align)
{
    if (!m_needBlock) {
        flush();
        applyAlignment(align);
    }
    if (m_editing) {
        m_cursor.endEditBlock();
        m_editing = false;
    }
}

void Rtf::DocBuilder::flush()
{
    if (m_text.isEmpty())
        return;
    if (m_hasSurrogates) {
        repairSurrogates(m_text);
        m_hasSurrogates = false;
    }
    m_cursor.insertText(m_text, m_charFormat);
    m_text.resize(0); // keeps the buffer for the next run
}

void Rtf::DocBuilder::ensureBlock()
{
    if (!m_needBlock)
        return;
    m_needBlock = false;
    m_cursor.insertBlock(QTextBlockFormat(), m_charFormat);
}

void Rtf::DocBuilder::applyAlignment(Align align)
{
    if (align == Align::Unset)
        return; // the block already has the default format it was created with
    QTextBlockFormat f;
    switch (align) {
    case Align::Unset:
        break;
    case Align::Left:
        f.setAlignment(Qt::AlignLeft);
        break;
    case Align::Center:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case Align::Right:
        f.setAlignment(Qt::AlignRight);
        break;
    case Align::Justify:
        f.setAlignment(Qt::AlignJustify);
        break;
    }
    m_cursor.setBlockFormat(f);
}
