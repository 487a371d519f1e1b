// The reader's text: bytes decoded by the code page of the font in force (double-byte characters
// included), Unicode characters, and the run format of the script each character is in.
#include "common/rtf/rtfreader.h"

namespace
{
constexpr qsizetype kMaxShapePropertyName = 64;

bool isControl(char16_t ch)
{
    return ch < 0x20 || ch == 0x7F;
}
} // namespace

void Rtf::Reader::handleText(std::string_view text)
{
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    const char* p = text.data();
    qsizetype n = static_cast<qsizetype>(text.size());
    for (; n > 0 && skipByte(static_cast<unsigned char>(*p)); ++p, --n) {
    }
    if (n == 0)
        return;
    State& s = top();
    if (ignorable)
        s.dest = Dest::Skip;

    switch (s.dest) {
    case Dest::Skip:
    case Dest::Shape:
    case Dest::ShapeValue:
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
    case Dest::ShapeName:
        for (qsizetype i = 0; i < n; ++i)
            handleHexByte(static_cast<unsigned char>(p[i]));
        return;
    case Dest::Text:
        break;
    }

    // Printable ASCII goes to the document in runs, unless it is the trail byte of a double-byte
    // character or the font draws other characters for it.
    const bool ascii = !decoder().mapsAscii();
    qsizetype i = 0;
    while (i < n) {
        if (ascii && m_lead == 0) {
            qsizetype j = i;
            while (j < n && static_cast<unsigned char>(p[j]) >= 0x20 &&
                   static_cast<unsigned char>(p[j]) < 0x7F)
                ++j;
            if (j > i) {
                if (beginContent(namedScript()))
                    m_builder.appendLatin1(p + i, j - i);
                i = j;
                continue;
            }
        }
        takeByte(static_cast<unsigned char>(p[i++]));
    }
}

void Rtf::Reader::handleHexByte(unsigned char byte)
{
    m_ignorable = false;
    if (skipByte(byte))
        return;
    if (top().dest == Dest::FontTable && byte == ';' && m_lead == 0) {
        finishFontDef();
        return;
    }
    takeByte(byte);
}

// One byte of text: a character of its own, or half of a double-byte character.
void Rtf::Reader::takeByte(unsigned char byte)
{
    const Dest dest = top().dest;
    if (dest != Dest::Text && dest != Dest::FieldInst && dest != Dest::FontTable && dest != Dest::ShapeName)
        return;
    const ByteDecoder& dec = decoder();
    if (const DoubleByteCodec* codec = dec.doubleByte()) {
        if (m_lead != 0) {
            const unsigned char lead = m_lead;
            m_lead = 0;
            char16_t pair[2];
            const int units = codec->decodePair(lead, byte, pair);
            for (int i = 0; i < units; ++i)
                emitChar(pair[i]);
            if (units > 0)
                return;
            // A lead byte whose trail is no trail byte: shown as such, the byte read on its own.
            emitChar(QChar::ReplacementCharacter);
        }
        if (codec->isLead(byte)) {
            m_lead = byte;
            return;
        }
    }
    if (byte == '\t')
        emitChar(u'\t');
    else if (!isControl(byte))
        emitChar(dec.decode(byte));
}

// Skips a byte that stands in for the character of a \uN. A skip that ends on a lead byte of a
// double-byte character takes its trail byte too: writers count the pair as one character.
bool Rtf::Reader::skipByte(unsigned char byte)
{
    if (m_skipTrail) {
        m_skipTrail = false;
        if (m_skip > 0)
            --m_skip;
        return true;
    }
    if (m_skip == 0)
        return false;
    --m_skip;
    const DoubleByteCodec* codec = decoder().doubleByte();
    m_skipTrail = codec && codec->isLead(byte);
    return true;
}

void Rtf::Reader::flushLeadByte()
{
    m_skipTrail = false;
    if (m_lead == 0)
        return;
    m_lead = 0;
    emitChar(QChar::ReplacementCharacter); // a lead byte without its trail
}

void Rtf::Reader::handleUnicode(int value)
{
    long long v = value;
    if (v < 0)
        v += 65536; // RTF writes values above 32767 as negative 16-bit numbers
    if (v >= 0xF020 && v <= 0xF0FF) {
        // The private-use characters that symbol fonts put their bytes at.
        const ByteDecoder& dec = decoder();
        const char16_t mapped = dec.decode(static_cast<unsigned char>(v & 0xFF));
        if (dec.codePage() == kSymbolCodePage || (dec.mapsAscii() && mapped != (v & 0xFF)))
            v = mapped;
    }
    if (v < 0 || v > 0x10FFFF) {
        emitChar(QChar::ReplacementCharacter);
    } else if (v > 0xFFFF) {
        // Some writers give the code point itself instead of a surrogate pair.
        const auto cp = static_cast<char32_t>(v);
        emitChar(QChar::highSurrogate(cp));
        emitChar(QChar::lowSurrogate(cp));
    } else if (v == '\t' || !isControl(static_cast<char16_t>(v))) {
        // U+FDD0..U+FDEF are non-characters; the text document uses some of them as frame marks.
        emitChar(v >= 0xFDD0 && v <= 0xFDEF ? char16_t(QChar::ReplacementCharacter) : char16_t(v));
    }
}

void Rtf::Reader::emitChar(char16_t ch)
{
    State& s = top();
    switch (s.dest) {
    case Dest::Text:
        if (beginContent(scriptOf(ch)))
            m_builder.append(ch);
        break;
    case Dest::FieldInst:
        if (s.field >= 0)
            m_fields[static_cast<size_t>(s.field)].instruction.append(QChar(ch));
        break;
    case Dest::FontTable:
        // A name of control characters would not survive being written: they are not part of it.
        if (m_fontNumber >= 0 && !isControl(ch))
            m_fontDef.name.append(QChar(ch));
        break;
    case Dest::ShapeName:
        if (m_shapeProperty.size() < kMaxShapePropertyName)
            m_shapeProperty.append(QChar(ch));
        break;
    case Dest::Skip:
    case Dest::ColorTable:
    case Dest::Picture:
    case Dest::Shape:
    case Dest::ShapeValue:
        break;
    }
}

// Text of the reader's own (a picture's placeholder), where the current content goes.
void Rtf::Reader::appendText(const QString& text)
{
    if (!beginContent(namedScript()))
        return;
    for (QChar ch : text)
        m_builder.append(ch.unicode());
}

bool Rtf::Reader::beginContent(Script script)
{
    const State& s = top();
    if (s.hidden)
        return false;
    if (m_formatDirty || script != m_runScript) {
        m_builder.setFormat(runFormat(script));
        m_runScript = script;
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
        if (beginContent(namedScript()))
            m_builder.append(QChar::LineSeparator);
        return;
    }
    m_pendingTabs = 0;
    m_builder.endParagraph(s.align);
}

// The script the RTF names for the text: right-to-left text, else the character set of \loch,
// \hich or \dbch.
Rtf::Script Rtf::Reader::namedScript() const
{
    return m_state.rtl ? Script::Complex : m_state.charSet;
}

Rtf::Script Rtf::Reader::scriptOf(char16_t ch) const
{
    if (ch < 0x80)
        return namedScript();
    switch (charScript(ch)) {
    case CharScript::EastAsian:
        return Script::EastAsian;
    case CharScript::Complex:
        return Script::Complex;
    case CharScript::Named:
        break;
    }
    // The second half of a surrogate pair and combining marks stay with the character before them.
    const QChar::Category category = QChar::category(static_cast<char32_t>(ch));
    if (QChar::isLowSurrogate(ch) || category == QChar::Mark_NonSpacing ||
        category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing)
        return m_runScript;
    return namedScript();
}

int Rtf::Reader::fontOf(Script script) const
{
    const int font = m_state.scripts[static_cast<size_t>(script)].font;
    if (font >= 0)
        return font;
    return m_state.font >= 0 ? m_state.font : m_defaultFont;
}

// The decoder of the code page in force: the font table entry's own while its name is read, else
// that of the font of the script the RTF names.
const Rtf::ByteDecoder& Rtf::Reader::decoder()
{
    int codePage = m_ansiCodePage;
    if (m_state.dest == Dest::FontTable) {
        codePage = m_fontDef.codePage > 0 ? m_fontDef.codePage
                                          : codePageForCharset(m_fontDef.charset, m_ansiCodePage);
        m_decoderVersion = -1; // chosen for no font
    } else {
        const int font = fontOf(namedScript());
        if (font == m_decoderFont && m_decoderVersion == m_fontsVersion)
            return m_decoder;
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.constEnd())
            codePage = codePageForFont(it->charset, it->codePage, it->name, m_ansiCodePage);
        m_decoderFont = font;
        m_decoderVersion = m_fontsVersion;
    }
    if (codePage != m_decoderCodePage) {
        m_decoder = ByteDecoder(codePage, m_codecs.codec(codePage));
        m_decoderCodePage = codePage;
    }
    return m_decoder;
}

Rtf::RunFormat Rtf::Reader::runFormat(Script script) const
{
    const State& s = m_state;
    const ScriptProps& p = s.scripts[static_cast<size_t>(script)];
    RunFormat f;
    f.bold = p.bold >= 0 ? p.bold != 0 : s.bold;
    f.italic = p.italic >= 0 ? p.italic != 0 : s.italic;
    f.underline = s.underline;
    f.halfPoints = p.halfPoints > 0 ? p.halfPoints : s.halfPoints;
    if (s.color >= 0 && static_cast<size_t>(s.color) < m_colors.size())
        f.color = m_colors[static_cast<size_t>(s.color)]; // invalid for an empty ("auto") entry
    const auto font = m_fonts.constFind(fontOf(script));
    if (font != m_fonts.constEnd())
        f.family = font->name;
    if (s.link >= 0 && s.link < m_links.size())
        f.href = m_links.at(s.link);
    return f;
}
