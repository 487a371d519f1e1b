#include "common/rtf/rtfreader.h"

#include "common/rtf/rtffield.h"
#include "common/rtf/rtfkeywords.h"

#include <QTextDocument>
#include <algorithm>

namespace
{
constexpr int kMaxHalfPoints = 3276; // 1638 points, the largest size word processors offer
constexpr int kMaxUnicodeSkip = 16;

bool on(const Rtf::Token& t)
{
    return !t.hasParam || t.param != 0;
}

bool isKnownDestination(Rtf::Kw kw)
{
    switch (kw) {
    case Rtf::Kw::FontTable:
    case Rtf::Kw::ColorTable:
    case Rtf::Kw::Pict:
    case Rtf::Kw::Field:
    case Rtf::Kw::FldInst:
    case Rtf::Kw::FldRslt:
    case Rtf::Kw::Container:
    case Rtf::Kw::SkipDest:
        return true;
    default:
        return false;
    }
}
} // namespace

bool Rtf::Reader::State::operator==(const State& o) const
{
    return dest == o.dest && align == o.align && inTable == o.inTable && bold == o.bold &&
           italic == o.italic && underline == o.underline && hidden == o.hidden && dbch == o.dbch &&
           abold == o.abold && aitalic == o.aitalic && uc == o.uc && font == o.font &&
           halfPoints == o.halfPoints && aHalfPoints == o.aHalfPoints && color == o.color &&
           field == o.field && link == o.link;
}

Rtf::Reader::Reader(QTextDocument* doc) : m_builder(doc) {}

void Rtf::Reader::read(const QByteArray& rtf, qsizetype start)
{
    Tokenizer tokens(rtf, start);
    for (;;) {
        const Token t = tokens.next();
        switch (t.type) {
        case Token::End:
            if (m_state.dest == Dest::Picture)
                finishPicture(); // truncated inside a picture: show what arrived
            m_builder.finish(m_contentAlign);
            return;
        case Token::GroupOpen:
            openGroup();
            break;
        case Token::GroupClose:
            closeGroup();
            break;
        case Token::Word:
            handleWord(t, tokens);
            break;
        case Token::Symbol:
            handleSymbol(t.symbol);
            break;
        case Token::HexByte:
            m_ignorable = false;
            if (m_skip > 0)
                --m_skip;
            else
                handleByte(t.byte);
            break;
        case Token::Text:
            handleText(t.name);
            break;
        }
    }
}

void Rtf::Reader::openGroup()
{
    m_skip = 0;
    m_ignorable = false;
    if (!m_stack.empty() && m_stack.back().first == m_state)
        ++m_stack.back().second;
    else
        m_stack.emplace_back(m_state, 1);
}

void Rtf::Reader::closeGroup()
{
    m_skip = 0;
    m_ignorable = false;
    if (m_stack.empty())
        return; // a closing brace too many: ignored
    const Dest leaving = m_state.dest;
    m_state = m_stack.back().first;
    if (--m_stack.back().second == 0)
        m_stack.pop_back();
    if (leaving == Dest::Picture && m_state.dest != Dest::Picture)
        finishPicture();
    if (leaving == Dest::FontTable)
        finishFontDef(); // an entry without its ';'
    m_formatDirty = true;
}

void Rtf::Reader::handleWord(const Token& t, Tokenizer& tokens)
{
    const Keyword k = lookupKeyword(t.name);
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    State& s = top();

    if (k.kw == Kw::Bin) {
        const std::string_view bytes = tokens.takeBinary(t.hasParam ? t.param : 0);
        if (m_skip > 0)
            --m_skip;
        else if (s.dest == Dest::Picture)
            m_picture.appendBinary(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return;
    }
    if (m_skip > 0) {
        --m_skip; // a control word standing in for the character of a \uN
        return;
    }
    if (s.dest == Dest::Skip)
        return;
    if (ignorable && !isKnownDestination(k.kw)) {
        s.dest = Dest::Skip;
        return;
    }

    switch (k.kw) {
    // destinations
    case Kw::FontTable:
        s.dest = Dest::FontTable;
        m_fontNumber = -1;
        break;
    case Kw::ColorTable:
        s.dest = Dest::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = 0;
        m_colorGiven = false;
        break;
    case Kw::Pict:
        if (s.dest == Dest::Text) {
            s.dest = Dest::Picture;
            m_picture = PictureData();
        } else {
            s.dest = Dest::Skip;
        }
        break;
    case Kw::Field:
        if (s.dest == Dest::Text || s.dest == Dest::FieldInst) {
            m_fields.push_back(Field{QString(), s.dest});
            s.field = static_cast<int>(m_fields.size()) - 1;
        }
        break;
    case Kw::FldInst:
        s.dest = s.field >= 0 ? Dest::FieldInst : Dest::Skip;
        break;
    case Kw::FldRslt:
        if (s.field >= 0) {
            const Field& f = m_fields[static_cast<size_t>(s.field)];
            s.dest = f.outer;
            if (s.dest == Dest::Text) {
                const QString href = hyperlinkTarget(f.instruction);
                if (!href.isEmpty()) {
                    m_links.append(href);
                    s.link = static_cast<int>(m_links.size()) - 1;
                    m_formatDirty = true;
                }
            }
        }
        break;
    case Kw::Container:
        break;
    case Kw::SkipDest:
        s.dest = Dest::Skip;
        break;

    // document
    case Kw::Ansi:
        m_ansiCodePage = 1252;
        ++m_fontsVersion;
        break;
    case Kw::Mac:
        m_ansiCodePage = 10000;
        ++m_fontsVersion;
        break;
    case Kw::Pc:
        m_ansiCodePage = 437;
        ++m_fontsVersion;
        break;
    case Kw::Pca:
        m_ansiCodePage = 850;
        ++m_fontsVersion;
        break;
    case Kw::AnsiCpg:
        if (t.param > 0) {
            m_ansiCodePage = t.param;
            ++m_fontsVersion;
        }
        break;
    case Kw::Deff:
        m_defaultFont = t.param;
        m_formatDirty = true;
        break;
    case Kw::Uc:
        s.uc = static_cast<quint8>(std::clamp(t.param, 0, kMaxUnicodeSkip));
        break;
    case Kw::U:
        handleUnicode(t.param);
        m_skip = s.uc;
        break;

    // font and colour tables
    case Kw::F:
        if (s.dest == Dest::FontTable) {
            finishFontDef();
            m_fontNumber = t.param;
            m_fontDef = FontDef();
        } else if (s.dest == Dest::Text) {
            s.font = t.param;
            m_formatDirty = true;
        }
        break;
    case Kw::FCharset:
        if (s.dest == Dest::FontTable)
            m_fontDef.charset = t.param;
        break;
    case Kw::Cpg:
        if (s.dest == Dest::FontTable)
            m_fontDef.codePage = t.param;
        break;
    case Kw::Red:
    case Kw::Green:
    case Kw::Blue:
        if (s.dest == Dest::ColorTable) {
            const int v = std::clamp(t.param, 0, 255);
            (k.kw == Kw::Red ? m_red : k.kw == Kw::Green ? m_green : m_blue) = v;
            m_colorGiven = true;
        }
        break;

    // character formatting
    case Kw::Plain:
        s.bold = s.italic = s.underline = s.hidden = s.abold = s.aitalic = s.dbch = false;
        s.font = -1;
        s.halfPoints = 24;
        s.aHalfPoints = 0;
        s.color = -1;
        m_formatDirty = true;
        break;
    case Kw::B:
        s.bold = on(t);
        m_formatDirty = true;
        break;
    case Kw::I:
        s.italic = on(t);
        m_formatDirty = true;
        break;
    case Kw::Ul:
        s.underline = on(t);
        m_formatDirty = true;
        break;
    case Kw::UlNone:
        s.underline = false;
        m_formatDirty = true;
        break;
    case Kw::Fs:
        if (t.param > 0) {
            s.halfPoints = std::min(t.param, kMaxHalfPoints);
            m_formatDirty = true;
        }
        break;
    case Kw::Cf:
        s.color = std::max(t.param, 0);
        m_formatDirty = true;
        break;
    case Kw::V:
        s.hidden = on(t);
        break;
    case Kw::AFs:
        if (t.param > 0) {
            s.aHalfPoints = std::min(t.param, kMaxHalfPoints);
            m_formatDirty = true;
        }
        break;
    case Kw::AB:
        s.abold = on(t);
        m_formatDirty = true;
        break;
    case Kw::AI:
        s.aitalic = on(t);
        m_formatDirty = true;
        break;
    case Kw::Dbch:
    case Kw::Loch:
        s.dbch = k.kw == Kw::Dbch;
        m_formatDirty = true;
        break;

    // paragraph formatting
    case Kw::Pard:
        s.align = Align::Unset;
        s.inTable = false;
        break;
    case Kw::Ql:
        s.align = Align::Left;
        break;
    case Kw::Qc:
        s.align = Align::Center;
        break;
    case Kw::Qr:
        s.align = Align::Right;
        break;
    case Kw::Qj:
        s.align = Align::Justify;
        break;
    case Kw::InTbl:
        s.inTable = true;
        break;

    // special characters and breaks
    case Kw::Par:
        if (s.dest == Dest::Text)
            paragraphBreak();
        break;
    case Kw::Page:
        if (s.dest == Dest::Text && !m_builder.paragraphEmpty())
            paragraphBreak();
        break;
    case Kw::Line:
        emitChar(QChar::LineSeparator);
        break;
    case Kw::Tab:
        emitChar(u'\t');
        break;
    case Kw::Cell:
        if (s.dest == Dest::Text) {
            ++m_pendingTabs;
            m_rowOpen = true;
        }
        break;
    case Kw::Row:
        if (s.dest == Dest::Text) {
            m_pendingTabs = 0;
            m_rowOpen = false;
            m_builder.endParagraph(s.align);
        }
        break;
    case Kw::Char:
        emitChar(k.ch);
        break;

    // pictures
    case Kw::PngBlip:
    case Kw::JpegBlip:
    case Kw::DibBitmap:
    case Kw::OtherBlip:
        if (s.dest == Dest::Picture) {
            m_picture.kind = k.kw == Kw::PngBlip     ? PictureData::Png
                             : k.kw == Kw::JpegBlip  ? PictureData::Jpeg
                             : k.kw == Kw::DibBitmap ? PictureData::Dib
                                                     : PictureData::Other;
        }
        break;
    case Kw::PicWGoal:
        m_picture.goalWidth = t.param;
        break;
    case Kw::PicHGoal:
        m_picture.goalHeight = t.param;
        break;
    case Kw::PicScaleX:
        m_picture.scaleX = t.param;
        break;
    case Kw::PicScaleY:
        m_picture.scaleY = t.param;
        break;
    case Kw::PicW:
    case Kw::PicH:
    case Kw::Unknown:
    case Kw::Bin: // handled above
        break;
    }
}

void Rtf::Reader::handleSymbol(char symbol)
{
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    if (symbol == '*') {
        m_ignorable = true;
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (ignorable) {
        top().dest = Dest::Skip; // \* followed by something other than a control word
        return;
    }
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        emitChar(static_cast<char16_t>(symbol));
        break;
    case '~':
        emitChar(0x00A0);
        break;
    case '-':
        emitChar(0x00AD);
        break;
    case '_':
        emitChar(0x2011);
        break;
    case '\r':
    case '\n':
        if (top().dest == Dest::Text)
            paragraphBreak(); // a backslash before a line end means \par
        break;
    case '\t':
        emitChar(u'\t');
        break;
    default:
        break; // \: \| and other symbols without text
    }
}

void Rtf::Reader::handleText(std::string_view text)
{
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    const char* p = text.data();
    qsizetype n = static_cast<qsizetype>(text.size());
    if (m_skip > 0) {
        const qsizetype k = std::min<qsizetype>(m_skip, n);
        m_skip -= static_cast<int>(k);
        p += k;
        n -= k;
        if (n == 0)
            return;
    }
    State& s = top();
    if (ignorable)
        s.dest = Dest::Skip;

    switch (s.dest) {
    case Dest::Skip:
        return;
    case Dest::Picture:
        m_picture.appendHex(p, n);
        return;
    case Dest::ColorTable:
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i] != ';')
                continue;
            m_colors.push_back(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colorGiven = false;
        }
        return;
    case Dest::FontTable:
    case Dest::FieldInst:
        for (qsizetype i = 0; i < n; ++i)
            handleByte(static_cast<unsigned char>(p[i]));
        return;
    case Dest::Text:
        break;
    }

    if (!beginContent())
        return;
    const ByteDecoder& dec = decoder();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && static_cast<unsigned char>(p[j]) >= 0x20 && static_cast<unsigned char>(p[j]) < 0x7F)
            ++j;
        if (j > i)
            m_builder.appendLatin1(p + i, j - i);
        if (j < n) {
            const auto b = static_cast<unsigned char>(p[j]);
            if (b == '\t')
                m_builder.append(u'\t');
            else if (b >= 0x80)
                m_builder.append(dec.decode(b));
            ++j; // other control bytes (and DEL) are not text
        }
        i = j;
    }
}

void Rtf::Reader::handleByte(unsigned char byte)
{
    State& s = top();
    if (s.dest == Dest::FontTable) {
        if (byte == ';') {
            finishFontDef();
            return;
        }
        const int cp = m_fontDef.codePage > 0 ? m_fontDef.codePage
                                              : codePageForCharset(m_fontDef.charset, m_ansiCodePage);
        if (byte >= 0x20)
            m_fontDef.name.append(QChar(ByteDecoder(cp).decode(byte)));
        return;
    }
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
        return;
    emitChar(decoder().decode(byte));
}

void Rtf::Reader::handleUnicode(int value)
{
    long long v = value;
    if (v < 0)
        v += 65536; // RTF writes values above 32767 as negative 16-bit numbers
    if (v < 0 || v > 0x10FFFF) {
        emitChar(QChar::ReplacementCharacter);
    } else if (v > 0xFFFF) {
        // Some writers give the code point itself instead of a surrogate pair.
        const auto cp = static_cast<char32_t>(v);
        emitChar(QChar::highSurrogate(cp));
        emitChar(QChar::lowSurrogate(cp));
    } else if (v == '\t' || (v >= 0x20 && v != 0x7F)) {
        // U+FDD0..U+FDEF are non-characters; the text document uses some of them as frame marks.
        emitChar(v >= 0xFDD0 && v <= 0xFDEF ? char16_t(QChar::ReplacementCharacter) : char16_t(v));
    }
}

void Rtf::Reader::emitChar(char16_t ch)
{
    State& s = top();
    switch (s.dest) {
    case Dest::Text:
        if (beginContent())
            m_builder.append(ch);
        break;
    case Dest::FieldInst:
        if (s.field >= 0)
            m_fields[static_cast<size_t>(s.field)].instruction.append(QChar(ch));
        break;
    case Dest::FontTable:
        if (m_fontNumber >= 0)
            m_fontDef.name.append(QChar(ch));
        break;
    case Dest::Skip:
    case Dest::ColorTable:
    case Dest::Picture:
        break;
    }
}

bool Rtf::Reader::beginContent()
{
    const State& s = top();
    if (s.hidden)
        return false;
    if (m_formatDirty) {
        m_builder.setFormat(runFormat());
        m_formatDirty = false;
    }
    if (s.inTable)
        m_rowOpen = true;
    for (; m_pendingTabs > 0; --m_pendingTabs)
        m_builder.append(u'\t');
    m_contentAlign = s.align;
    return true;
}

void Rtf::Reader::paragraphBreak()
{
    const State& s = top();
    if (s.inTable && m_rowOpen) {
        // A table row is one paragraph; paragraphs inside a cell become lines.
        if (beginContent())
            m_builder.append(QChar::LineSeparator);
        return;
    }
    m_pendingTabs = 0;
    m_builder.endParagraph(s.align);
}

const Rtf::ByteDecoder& Rtf::Reader::decoder()
{
    const int font = m_state.font >= 0 ? m_state.font : m_defaultFont;
    if (font != m_decoderFont || m_decoderVersion != m_fontsVersion) {
        int cp = m_ansiCodePage;
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.constEnd())
            cp = it->codePage > 0 ? it->codePage : codePageForCharset(it->charset, m_ansiCodePage);
        m_decoder = ByteDecoder(cp);
        m_decoderFont = font;
        m_decoderVersion = m_fontsVersion;
    }
    return m_decoder;
}

Rtf::RunFormat Rtf::Reader::runFormat() const
{
    const State& s = m_state;
    RunFormat f;
    // Office suites give East Asian text its own bold and italic (\ab, \ai after \dbch).
    f.bold = s.bold || (s.dbch && s.abold);
    f.italic = s.italic || (s.dbch && s.aitalic);
    f.underline = s.underline;
    f.halfPoints = s.dbch && s.aHalfPoints > 0 ? s.aHalfPoints : s.halfPoints;
    if (s.color >= 0 && static_cast<size_t>(s.color) < m_colors.size())
        f.color = m_colors[static_cast<size_t>(s.color)]; // invalid for an empty ("auto") entry
    const auto font = m_fonts.constFind(s.font >= 0 ? s.font : m_defaultFont);
    if (font != m_fonts.constEnd())
        f.family = font->name;
    if (s.link >= 0 && s.link < m_links.size())
        f.href = m_links.at(s.link);
    return f;
}

void Rtf::Reader::finishFontDef()
{
    if (m_fontNumber < 0)
        return;
    m_fontDef.name = m_fontDef.name.trimmed();
    m_fonts.insert(m_fontNumber, m_fontDef);
    m_fontNumber = -1;
    m_fontDef = FontDef();
    ++m_fontsVersion;
    m_formatDirty = true;
}

void Rtf::Reader::finishPicture()
{
    PictureData picture;
    std::swap(picture, m_picture);
    const QImage image = decodePicture(picture);
    if (image.isNull() || !beginContent())
        return;
    const QSizeF size = pictureDisplaySize(picture);
    m_builder.insertImage(image, size.width(), size.height());
}
