/*
 * Chooses the code page of a font and decodes single bytes in it. codePageForFont prefers an
 * explicit \cpg. Under charset 2 it singles out the Symbol and Wingdings fonts by name. Otherwise
 * it maps the charset through codePageForCharset, which falls back to the document's ANSI code
 * page. The ByteDecoder constructor picks its tables once: a double-byte codec supplies the
 * high-byte table, a single-byte page picks its 128-entry table, and the symbol fonts also replace
 * printable ASCII. toCp1252 is the reverse lookup, for Windows-1252 only.
 */
#include "common/rtf/rtfcodepage.h"

#include "common/rtf/rtfdoublebyte.h"

using namespace Rtf::CodePageTables;

int Rtf::codePageForCharset(int charset, int ansiCodePage)
{
    switch (charset) {
    case 0:
        return 1252; // ANSI_CHARSET
    case 2:
        return kLatin1CodePage; // SYMBOL_CHARSET: the font draws the byte values themselves
    case 77:
        return 10000; // Macintosh Roman
    case 78:
        return 10001; // Macintosh Japanese
    case 79:
        return 10003; // Macintosh Korean
    case 80:
        return 10008; // Macintosh Simplified Chinese
    case 81:
        return 10002; // Macintosh Traditional Chinese
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
    case 255:
        return 437; // PC-437 and OEM_CHARSET
    default:
        return ansiCodePage; // 1 = DEFAULT_CHARSET and sets RTF does not define
    }
}

int Rtf::codePageForFont(int charset, int cpg, const QString& name, int ansiCodePage)
{
    // An explicit \cpg wins over \fcharset whenever it is positive.
    if (cpg > 0)
        return cpg;
    if (charset == 2) {
        // The name is compared without regard to case. Any other font under charset 2 falls
        // through to codePageForCharset and reads as Latin-1.
        if (name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            return kSymbolCodePage;
        if (name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0)
            return kWingdingsCodePage;
    }
    return codePageForCharset(charset, ansiCodePage);
}

Rtf::ByteDecoder::ByteDecoder(int codePage, const DoubleByteCodec* doubleByte) : m_codePage(codePage)
{
    if (doubleByte) {
        m_doubleByte = doubleByte;
        // This branch returns before the switch, so m_low stays null and ASCII bytes read as
        // themselves.
        m_high = doubleByte->singles(); // lead bytes are decoded in pairs by the codec
        return;
    }
    switch (codePage) {
    case 1250:
        m_high = kCp1250;
        break;
    case 1251:
        m_high = kCp1251;
        break;
    case 1252:
        m_high = kCp1252;
        break;
    case 1253:
        m_high = kCp1253;
        break;
    case 1254:
        m_high = kCp1254;
        break;
    case 1255:
        m_high = kCp1255;
        break;
    case 1256:
        m_high = kCp1256;
        break;
    case 1257:
        m_high = kCp1257;
        break;
    case 1258:
        m_high = kCp1258;
        break;
    case 874:
        m_high = kCp874;
        break;
    case 437:
        m_high = kCp437;
        break;
    case 850:
        m_high = kCp850;
        break;
    case 10000:
        m_high = kCp10000;
        break;
    case kSymbolCodePage:
        m_low = kSymbol;
        // The symbol tables start at byte 0x20, so byte 0x80 is entry 0x80 - 0x20 = 96. The offset
        // of 96 lets decode index m_high with byte - 0x80, the same as for the other tables.
        m_high = kSymbol + 96;
        break;
    case kWingdingsCodePage:
        m_low = kWingdings;
        m_high = kWingdings + 96;
        break;
    default:
        break; // Latin-1, and multi-byte code pages we have no codec for
    }
}

unsigned char Rtf::toCp1252(char16_t ch)
{
    // Windows-1252 matches Unicode below 0x80 and from 0xA0 to 0xFF, so there the character is its
    // own byte.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<unsigned char>(ch);
    // Only bytes 0x80 to 0x9F need a search of the 32 table entries. A match at index 5 gives
    // 0x85.
    for (int i = 0; i < 32; ++i) {
        if (kCp1252[i] == ch)
            return static_cast<unsigned char>(0x80 + i);
    }
    // A character outside both ranges that matches none of the 32 entries gives 0.
    return 0;
}
