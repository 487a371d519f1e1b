#include "common/rtf/rtfwriter.h"

#include "common/rtf/rtfcodepage.h"
#include "common/rtf/rtffield.h"
#include "common/rtf/rtfformat.h"
#include "common/rtf/rtfpicture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace
{
constexpr int kLineWidth = 200;    // a CRLF goes at the next break point past this column
constexpr int kMaxLineWidth = 250; // and inside a long word past this one
constexpr int kHexPerLine = 128;   // picture data characters per line
constexpr int kMinHalfPoints = 2;  // 1 point
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxPngSide = 1000000; // PNG writers refuse wider or higher pictures

int toHalfPoints(qreal points)
{
    return std::clamp(static_cast<int>(std::lround(points * 2)), kMinHalfPoints, kMaxHalfPoints);
}

const char* alignmentWord(Qt::Alignment a)
{
    switch (a & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) {
    case Qt::AlignHCenter:
        return "qc";
    case Qt::AlignRight:
        return "qr";
    case Qt::AlignJustify:
        return "qj";
    default:
        return nullptr; // left: what \pard sets
    }
}

QImage imageOf(const QTextDocument* doc, const QString& name)
{
    const QVariant v = doc->resource(QTextDocument::ImageResource, QUrl(name));
    switch (v.typeId()) {
    case QMetaType::QImage:
        return v.value<QImage>();
    case QMetaType::QPixmap:
        return v.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
        return QImage::fromData(v.toByteArray());
    default:
        break;
    }
    const QUrl url(name);
    return QImage(url.isLocalFile() ? url.toLocalFile() : name);
}
} // namespace

Rtf::Writer::Writer(const QTextDocument* doc) : m_doc(doc), m_defaultFont(doc->defaultFont())
{
    // Font 0 is the document's default family; it is also what \plain and \deff0 select.
    m_fonts.append(effectiveFormat(QTextCharFormat(), m_defaultFont).family);
}

QByteArray Rtf::Writer::write()
{
    collectTables();
    writeHeader();
    const QTextBlock last = m_doc->lastBlock();
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        writeBlock(block);
        if (block != last) {
            word("par");
            newLine();
        }
    }
    // A last paragraph that is empty needs its own \par: readers drop the empty paragraph that
    // follows a final \par. So does an only paragraph that is empty but aligned: without text, only
    // its \par carries the alignment.
    if (last.isValid() && last.length() <= 1 &&
        (last != m_doc->begin() || alignmentWord(last.blockFormat().alignment())))
        word("par");
    raw("}");
    return QByteArray(m_out.data(), static_cast<qsizetype>(m_out.size()));
}

void Rtf::Writer::collectTables()
{
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            propsFor(it.fragment()); // registers its font and colour
    }
}

void Rtf::Writer::writeHeader()
{
    raw("{");
    word("rtf", 1);
    word("ansi");
    word("ansicpg", 1252);
    word("deff", 0);
    word("uc", 1);
    raw("{");
    word("fonttbl");
    for (int i = 0; i < m_fonts.size(); ++i) {
        raw("{");
        word("f", i);
        word("fnil");
        word("fcharset", 0);
        QString name = m_fonts.at(i);
        name.remove(QLatin1Char(';'));
        writeText(name);
        raw(";}");
    }
    raw("}");
    newLine();
    raw("{");
    word("colortbl");
    raw(";");
    for (QRgb c : std::as_const(m_colors)) {
        word("red", qRed(c));
        word("green", qGreen(c));
        word("blue", qBlue(c));
        raw(";");
    }
    raw("}");
    newLine();
    word("pard");
    word("plain");
    word("f", 0);
    word("fs", 24);
    m_current = CharProps();
    newLine();
}

void Rtf::Writer::writeBlock(const QTextBlock& block)
{
    word("pard");
    if (const char* a = alignmentWord(block.blockFormat().alignment()))
        word(a);

    QString linkHref;
    CharProps outside; // formatting to restore when a link group closes
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const QString href = format.isAnchor() ? format.anchorHref() : QString();
        if (href != linkHref && !linkHref.isEmpty()) {
            raw("}}}");
            m_current = outside;
            linkHref.clear();
        }
        if (href != linkHref) {
            outside = m_current;
            raw("{");
            word("field");
            raw("{");
            symbol('*');
            word("fldinst");
            raw("{");
            writeText(hyperlinkInstruction(href));
            raw("}}{");
            word("fldrslt");
            raw("{");
            linkHref = href;
        }
        writeProps(propsFor(fragment));
        if (format.isImageFormat()) {
            for (int i = 0; i < fragment.text().size(); ++i)
                writeImage(format.toImageFormat());
            continue;
        }
        writeText(fragment.text());
    }
    if (!linkHref.isEmpty()) {
        raw("}}}");
        m_current = outside;
    }
}

void Rtf::Writer::writeProps(const CharProps& p)
{
    CharProps& c = m_current;
    if (p.font != c.font)
        word("f", p.font);
    if (p.halfPoints != c.halfPoints)
        word("fs", p.halfPoints);
    if (p.bold != c.bold)
        p.bold ? word("b") : word("b", 0);
    if (p.italic != c.italic)
        p.italic ? word("i") : word("i", 0);
    if (p.underline != c.underline)
        p.underline ? word("ul") : word("ulnone");
    if (p.color != c.color)
        word("cf", p.color);
    c = p;
}

void Rtf::Writer::writeImage(const QTextImageFormat& format)
{
    QImage image = imageOf(m_doc, format.name());
    if (image.isNull())
        return;
    // The size it is shown at, in twips: its own, or what is left of it when one side is given.
    const double iw = image.width();
    const double ih = image.height();
    double w = format.width();
    double h = format.height();
    if (!(w > 0) && !(h > 0)) {
        w = iw;
        h = ih;
    } else if (!(w > 0)) {
        w = h * iw / ih;
    } else if (!(h > 0)) {
        h = w * ih / iw;
    }
    QSize goal = boundedTwips(w * kTwipsPerPixel, h * kTwipsPerPixel);
    if (goal.isEmpty())
        goal = boundedTwips(iw * kTwipsPerPixel, ih * kTwipsPerPixel);

    if (image.width() > kMaxPngSide || image.height() > kMaxPngSide) {
        // Too wide or high for PNG: written smaller, shown at the same size.
        const double f = std::min(kMaxPngSide / iw, kMaxPngSide / ih);
        const auto side = [f](double v) { return std::clamp(int(std::lround(v * f)), 1, kMaxPngSide); };
        image = image.scaled(side(iw), side(ih), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "PNG").write(image))
        return;

    raw("{");
    word("pict");
    word("pngblip");
    word("picw", image.width());
    word("pich", image.height());
    word("picwgoal", goal.width());
    word("pichgoal", goal.height());
    raw(" "); // the hex digits must not read as more digits of the parameter
    newLine();
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += kHexPerLine) {
        m_out.append(hex.constData() + i,
                     static_cast<size_t>(std::min<qsizetype>(kHexPerLine, hex.size() - i)));
        newLine();
    }
    raw("}");
}

void Rtf::Writer::writeText(QStringView text)
{
    for (QChar ch : text)
        writeEscapedChar(ch.unicode());
}

void Rtf::Writer::writeEscapedChar(char16_t ch)
{
    switch (ch) {
    case u'\\':
    case u'{':
    case u'}':
        symbol(static_cast<char>(ch));
        return;
    case u'\t':
        word("tab");
        return;
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
        word("line");
        return;
    case QChar::Nbsp:
        symbol('~');
        return;
    case QChar::SoftHyphen:
        symbol('-');
        return;
    case 0x2011: // non-breaking hyphen
        symbol('_');
        return;
    default:
        break;
    }
    if (ch >= 0x20 && ch < 0x7F) {
        literal(static_cast<char>(ch));
        return;
    }
    if (ch < 0x20 || ch == 0x7F)
        return; // control characters are not text
    if (const unsigned char b = toCp1252(ch)) {
        allowBreak();
        static const char kHex[] = "0123456789abcdef";
        const char escape[] = {'\\', '\'', kHex[b >> 4], kHex[b & 15], 0};
        raw(escape);
        m_afterWord = false;
        return;
    }
    word("u", static_cast<qint16>(ch));
    raw("?"); // what readers without Unicode show (\uc1)
}

Rtf::Writer::CharProps Rtf::Writer::propsFor(const QTextFragment& fragment)
{
    // Fragments that share a format share its index in the document.
    const int index = fragment.charFormatIndex();
    const auto cached = m_props.constFind(index);
    if (cached != m_props.constEnd())
        return *cached;
    const EffectiveFormat e = effectiveFormat(fragment.charFormat(), m_defaultFont);
    CharProps p;
    p.bold = e.bold;
    p.italic = e.italic;
    p.underline = e.underline;
    p.halfPoints = toHalfPoints(e.pointSize);
    p.font = fontIndex(e.family);
    p.color = colorIndex(e.color);
    m_props.insert(index, p);
    return p;
}

int Rtf::Writer::fontIndex(const QString& family)
{
    const qsizetype i = m_fonts.indexOf(family);
    if (i >= 0)
        return static_cast<int>(i);
    m_fonts.append(family);
    return static_cast<int>(m_fonts.size() - 1);
}

int Rtf::Writer::colorIndex(const QColor& color)
{
    if (!color.isValid())
        return 0;
    const QRgb rgb = color.rgb() | 0xFF000000u;
    qsizetype i = m_colors.indexOf(rgb);
    if (i < 0) {
        m_colors.append(rgb);
        i = m_colors.size() - 1;
    }
    return static_cast<int>(i) + 1;
}

void Rtf::Writer::word(const char* name)
{
    allowBreak();
    m_out += '\\';
    m_out += name;
    m_afterWord = true;
}

void Rtf::Writer::word(const char* name, int param)
{
    word(name);
    m_out += std::to_string(param);
}

void Rtf::Writer::symbol(char c)
{
    allowBreak();
    m_out += '\\';
    m_out += c;
    m_afterWord = false;
}

void Rtf::Writer::literal(char c)
{
    if (m_afterWord) {
        m_out += ' '; // ends the control word; readers drop it
        m_afterWord = false;
    } else if (m_out.size() - m_lineStart >= static_cast<size_t>(kMaxLineWidth)) {
        newLine(); // a word longer than a line: readers ignore line ends inside text
    }
    m_out += c;
    if (c == ' ')
        allowBreak();
}

void Rtf::Writer::raw(const char* text)
{
    m_out += text;
    m_afterWord = false;
}

void Rtf::Writer::newLine()
{
    m_out += "\r\n";
    m_lineStart = m_out.size();
    m_afterWord = false;
}

// Called only between tokens, where a line end is ignored by readers.
void Rtf::Writer::allowBreak()
{
    if (m_out.size() - m_lineStart >= static_cast<size_t>(kLineWidth))
        newLine();
}
