#include "common/rtf/rtfreader.h"

#include "common/rtf/rtffield.h"
#include "common/rtf/rtfkeywords.h"

#include <QTextDocument>
#include <algorithm>

namespace
{
// Sizes are in half-points, so \fs2 is 1 point.
constexpr int kMinHalfPoints = 2;    // 1 point, the smallest size the writer writes
constexpr int kMaxHalfPoints = 3276; // 1638 points, the largest size word processors offer
constexpr int kMaxUnicodeSkip = 16;

// A toggle word without a parameter, or with a nonzero one, switches the property on: \b turns
// bold on and \b0 turns it off.
bool on(const Rtf::Token& t)
{
    return !t.hasParam || t.param != 0;
}

// The destinations that may follow \*. A \* before any other word skips that word's whole group.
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
    case Rtf::Kw::ShpInst:
        return true;
    default:
        return false;
    }
}

// \loch, \ltrch and any other word map to Latin.
Rtf::Script scriptOfWord(Rtf::Kw kw)
{
    switch (kw) {
    case Rtf::Kw::Hich:
        return Rtf::Script::High;
    case Rtf::Kw::Dbch:
        return Rtf::Script::EastAsian;
    case Rtf::Kw::Rtlch:
        return Rtf::Script::Complex;
    default:
        return Rtf::Script::Latin; // \loch, \ltrch
    }
}
} // namespace

// openGroup uses this to let nested groups with an equal state share one stack entry.
bool Rtf::Reader::State::operator==(const State& o) const
{
    return dest == o.dest && align == o.align && inTable == o.inTable && underline == o.underline &&
           hidden == o.hidden && uc == o.uc && bold == o.bold && italic == o.italic && font == o.font &&
           halfPoints == o.halfPoints && scripts == o.scripts && charSet == o.charSet && rtl == o.rtl &&
           named == o.named && color == o.color && field == o.field && link == o.link;
}

Rtf::Reader::Reader(QTextDocument* doc) : m_builder(doc) {}

void Rtf::Reader::read(const QByteArray& rtf, qsizetype start)
{
    Tokenizer tokens(rtf, start);
    while (!m_ended) {
        const Token t = tokens.next();
        // A lead byte of a double-byte character takes its trail byte from the next \'hh or text.
        if (t.type != Token::HexByte && t.type != Token::Text && t.type != Token::Symbol)
            flushLeadByte();
        switch (t.type) {
        case Token::End:
            m_ended = true;
            break;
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
            handleHexByte(t.byte);
            break;
        case Token::Text:
            handleText(t.name);
            break;
        }
    }
    if (m_state.dest == Dest::Picture)
        finishPicture(); // truncated inside a picture: show what arrived
    // m_contentAlign is handed over only after all tokens are read.
    m_builder.finish(m_contentAlign);
}

void Rtf::Reader::openGroup()
{
    m_skip = 0;
    m_ignorable = false;
    ++m_depth;
    // The stack is run-length encoded. "{{{" with no change of state stores one entry with a count
    // of 3, so deep nesting of unchanged groups costs a single entry.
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
    // The picture is finished only when the outermost group of the picture closes; groups nested
    // inside the picture keep the Picture destination.
    if (leaving == Dest::Picture && m_state.dest != Dest::Picture)
        finishPicture();
    // This runs for every group closed inside the font table, such as each "{\f0 Arial;}".
    // finishFontDef does nothing when no entry is open.
    if (leaving == Dest::FontTable)
        finishFontDef(); // an entry without its ';'
    m_formatDirty = true;
    // The group "{\rtf" opened is the document; text after its closing brace is not content.
    if (--m_depth == 0)
        m_ended = true;
}

void Rtf::Reader::handleWord(const Token& t, Tokenizer& tokens)
{
    const Keyword k = lookupKeyword(t.name);
    // \* applies only to the word that comes right after it.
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
    // In a skipped group every word, even a destination, is ignored, and nested groups inherit
    // Skip from the saved state.
    if (s.dest == Dest::Skip)
        return;
    if (ignorable && !isKnownDestination(k.kw)) {
        s.dest = Dest::Skip;
        return;
    }
    if (handleDestination(k, t))
        return;

    switch (k.kw) {
    // document
    case Kw::Ansi:
        // Every change of code page, and every font entry completed, increments m_fontsVersion.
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
        // A \ansicpg of zero or less is ignored.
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
        m_skipTrail = false;
        break;

    // font and colour tables
    case Kw::FCharset:
        // \fcharset and \cpg matter only inside the font table.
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
            // Each colour component is clamped to 0..255.
            const int v = std::clamp(t.param, 0, 255);
            (k.kw == Kw::Red ? m_red : k.kw == Kw::Green ? m_green : m_blue) = v;
            m_colorGiven = true;
        }
        break;

    // paragraph formatting
    case Kw::Pard:
        // \pard resets the alignment to Unset and leaves the table.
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
        // \par counts only in body text; in a table, shape or field instruction it does nothing.
        if (s.dest == Dest::Text)
            paragraphBreak();
        break;
    case Kw::Page:
        // A page or column break at the start of a paragraph does not create an empty paragraph.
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
            // Each \cell adds to a count rather than writing a tab, and \row sets the count back
            // to 0.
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
        // The kind is set only inside a picture. Goal and scale words below may change m_picture
        // anywhere, but m_picture is reset when the next \pict opens.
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

    default:
        handleCharacterWord(k, t);
        break;
    }
}

// Destinations: words that decide where the text of their group goes. True when k was one.
bool Rtf::Reader::handleDestination(const Keyword& k, const Token& t)
{
    State& s = top();
    switch (k.kw) {
    case Kw::FontTable:
        s.dest = Dest::FontTable;
        // No font entry is open until the first \f in the table.
        m_fontNumber = -1;
        return true;
    case Kw::ColorTable:
        s.dest = Dest::ColorTable;
        // A new colour table replaces any earlier one.
        m_colors.clear();
        m_red = m_green = m_blue = 0;
        m_colorGiven = false;
        return true;
    case Kw::Pict:
        // A picture in the text, or the picture of a drawing shape (its "pib" property).
        if (s.dest == Dest::Text ||
            (s.dest == Dest::ShapeValue && m_shapeProperty.trimmed() == QLatin1String("pib"))) {
            s.dest = Dest::Picture;
            m_picture = PictureData();
        } else {
            s.dest = Dest::Skip;
        }
        return true;
    case Kw::Field:
        // A field is recorded in body text or inside another field's instruction. The destination
        // it stood in is kept so that its result goes back there.
        if (s.dest == Dest::Text || s.dest == Dest::FieldInst) {
            m_fields.push_back(Field{QString(), s.dest});
            s.field = static_cast<int>(m_fields.size()) - 1;
        }
        return true;
    case Kw::FldInst:
        // The instruction group of a group without a field is skipped.
        s.dest = s.field >= 0 ? Dest::FieldInst : Dest::Skip;
        return true;
    case Kw::FldRslt:
        if (s.field >= 0) {
            const Field& f = m_fields[static_cast<size_t>(s.field)];
            // The result is shown where the field stood. In body text, when hyperlinkTarget finds
            // a target, the result is marked as that link through s.link.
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
        return true;
    // Container groups are read as ordinary content.
    case Kw::Container:
        return true;
    case Kw::SkipDest:
        s.dest = Dest::Skip;
        return true;
    // Each \f inside the table first stores the previous entry, then opens a new one.
    case Kw::F:
        if (s.dest != Dest::FontTable)
            return false; // a font change
        finishFontDef();
        m_fontNumber = t.param;
        m_fontDef = FontDef();
        return true;

    // drawing shapes
    case Kw::Shp:
        // Reset for each shape. finishPicture sets it when the shape's picture, or its
        // placeholder, was shown, so that \shprslt is then skipped.
        m_shapePicture = false;
        return true;
    case Kw::ShpInst:
        // The shape instruction is read only in body text or within a shape; anywhere else it is
        // skipped.
        s.dest = s.dest == Dest::Text || s.dest == Dest::Shape ? Dest::Shape : Dest::Skip;
        return true;
    case Kw::Sn:
        if (s.dest == Dest::Shape) {
            s.dest = Dest::ShapeName;
            m_shapeProperty.clear();
        }
        return true;
    case Kw::Sv:
        if (s.dest == Dest::Shape)
            s.dest = Dest::ShapeValue;
        return true;
    case Kw::ShpRslt:
        // What a reader without shapes shows instead: left out when the shape's picture was shown.
        if (m_shapePicture)
            s.dest = Dest::Skip;
        return true;
    default:
        return false;
    }
}

// Character formatting. \f, \fs, \b and \i are the run's own properties and, after \loch, \hich, \dbch,
// \rtlch or \ltrch, those of the script named; \af, \afs, \ab and \ai set those of the script named
// last (right-to-left text when none is named, as RTF runs are left-to-right by default).
void Rtf::Reader::handleCharacterWord(const Keyword& k, const Token& t)
{
    State& s = top();
    const bool associated = k.kw == Kw::AF || k.kw == Kw::AFs || k.kw == Kw::AB || k.kw == Kw::AI;
    ScriptProps* script = nullptr;
    // A named script takes the values. When none is named, only associated words write to the
    // Complex script.
    if (s.named >= 0)
        script = &s.scripts[static_cast<size_t>(s.named)];
    else if (associated)
        script = &s.scripts[static_cast<size_t>(Script::Complex)];
    // Clamped before use: \fs1 gives 2 and \fs10000 gives 3276.
    const int halfPoints = std::clamp(t.param, kMinHalfPoints, kMaxHalfPoints);
    // Sets the run's own property (unless the word is an associated one) and the script's.
    const auto set = [&](auto& own, auto field, auto value, auto scriptValue) {
        if (!associated)
            own = value;
        if (script)
            script->*field = scriptValue;
    };
    switch (k.kw) {
    case Kw::Plain:
        // \plain restores the defaults: size 24 half-points (12 points), no font, no colour,
        // Latin, and no named script.
        s.bold = s.italic = s.underline = s.hidden = false;
        s.font = -1;
        s.halfPoints = 24;
        s.scripts = {};
        s.charSet = Script::Latin;
        s.rtl = false;
        s.named = -1;
        s.color = -1;
        break;
    case Kw::F:
    case Kw::AF:
        set(s.font, &ScriptProps::font, t.param, t.param >= 0 ? t.param : -1);
        break;
    case Kw::Fs:
    case Kw::AFs:
        // \fs0 or a negative size is ignored.
        if (t.param <= 0)
            return;
        set(s.halfPoints, &ScriptProps::halfPoints, halfPoints, halfPoints);
        break;
    case Kw::B:
    case Kw::AB:
        set(s.bold, &ScriptProps::bold, on(t), static_cast<qint8>(on(t)));
        break;
    case Kw::I:
    case Kw::AI:
        set(s.italic, &ScriptProps::italic, on(t), static_cast<qint8>(on(t)));
        break;
    case Kw::Ul:
        s.underline = on(t);
        break;
    case Kw::UlNone:
        s.underline = false;
        break;
    case Kw::Cf:
        // A negative colour index becomes 0.
        s.color = std::max(t.param, 0);
        break;
    case Kw::V:
        s.hidden = on(t);
        return;
    case Kw::Loch:
    case Kw::Hich:
    case Kw::Dbch:
        // \loch, \hich and \dbch set both charSet and the named script. \rtlch and \ltrch set only
        // the direction and the named script.
        s.charSet = scriptOfWord(k.kw);
        s.named = static_cast<qint8>(s.charSet);
        break;
    case Kw::Rtlch:
    case Kw::Ltrch:
        s.rtl = k.kw == Kw::Rtlch;
        s.named = static_cast<qint8>(scriptOfWord(k.kw));
        break;
    // Other words change nothing and leave m_formatDirty as it was.
    default:
        return;
    }
    m_formatDirty = true;
}

void Rtf::Reader::handleSymbol(char symbol)
{
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    if (symbol == '*') {
        m_ignorable = true;
        return;
    }
    // An escaped \\, \{ or \} is a text byte. After \*, it instead skips the group, through the
    // code below.
    if (symbol == '\\' || symbol == '{' || symbol == '}') {
        if (!ignorable) {
            // An escaped byte of the text; it can be the trail byte of a double-byte character.
            handleHexByte(static_cast<unsigned char>(symbol));
            return;
        }
    }
    flushLeadByte();
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (ignorable) {
        top().dest = Dest::Skip; // \* followed by something other than a control word
        return;
    }
    switch (symbol) {
    case '~':
        // \~ gives a no-break space, \- a soft hyphen and \_ a non-breaking hyphen.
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

void Rtf::Reader::finishFontDef()
{
    if (m_fontNumber < 0)
        return;
    // The name is trimmed so that spaces before the ';' do not become part of it.
    m_fontDef.name = m_fontDef.name.trimmed();
    m_fonts.insert(m_fontNumber, m_fontDef);
    m_fontNumber = -1;
    m_fontDef = FontDef();
    ++m_fontsVersion;
    m_formatDirty = true;
}

void Rtf::Reader::finishPicture()
{
    // The swap leaves m_picture as a fresh PictureData even when this picture is not shown.
    PictureData picture;
    std::swap(picture, m_picture);
    const PictureDecoder::Result decoded = m_pictures.decode(picture);
    if (decoded.tooLarge) {
        // What cannot be shown is still there: a placeholder with the picture's size.
        appendText(picturePlaceholder(decoded.sourceSize));
        m_shapePicture = true;
        return;
    }
    // Nothing is inserted when the image could not be decoded or when beginContent returns false.
    if (decoded.image.isNull() || !beginContent(namedScript()))
        return;
    // When the decoder scaled the image down, sourceSize is passed as the natural size so that the
    // picture is still laid out at its own size. Otherwise only a goal size can set the layout
    // size, and without one the image's own size is used.
    const bool scaled = decoded.image.size() != decoded.sourceSize;
    const QSizeF size = pictureDisplaySize(picture, scaled ? decoded.sourceSize : QSize());
    m_builder.insertImage(decoded.image, size.width(), size.height());
    m_shapePicture = true;
}
