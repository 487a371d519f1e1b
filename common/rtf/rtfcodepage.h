#pragma once
// 8-bit text inside RTF: which code page a \'hh byte or a raw 8-bit byte belongs to, and how it
// maps to Unicode. Single-byte code pages and the symbol fonts have tables here; the East Asian
// double-byte code pages are decoded by a DoubleByteCodec (rtfdoublebyte.h). Any other code page
// reads as Latin-1.
#include <QChar>
#include <QString>

namespace Rtf
{

class DoubleByteCodec;

// Code page numbers as RTF writes them in \ansicpg and \cpg; the symbol fonts draw their own
// characters for each byte (42 is the symbol code page's number on Windows).
enum : int {
    kLatin1CodePage = 28591,
    kDefaultCodePage = 1252,
    kSymbolCodePage = 42,
    kWingdingsCodePage = -42,
};

// Maps a font's \fcharset to its code page; 1 (DEFAULT_CHARSET) and unknown sets give ansiCodePage.
int codePageForCharset(int charset, int ansiCodePage);

// The code page of a font table entry: its \cpg, else its \fcharset. Bytes of the Symbol and Wingdings
// fonts (\fcharset2) stand for the characters these fonts draw; other symbol fonts read as Latin-1.
int codePageForFont(int charset, int cpg, const QString& name, int ansiCodePage);

// Decodes bytes of one code page. Cheap to copy; the table is looked up once.
class ByteDecoder
{
public:
    // A double-byte code page needs its codec; without one its bytes read one by one as Latin-1.
    explicit ByteDecoder(int codePage = kDefaultCodePage, const DoubleByteCodec* doubleByte = nullptr);
    // One byte on its own (for a double-byte code page: a byte that is not a lead byte).
    char16_t decode(unsigned char byte) const
    {
        if (byte < 0x80) {
            if (!m_low || byte < 0x20)
                return byte;
            const char16_t u = m_low[byte - 0x20];
            return u ? u : char16_t(byte);
        }
        if (!m_high)
            return byte;
        const char16_t u = m_high[byte - 0x80];
        // Bytes the code page leaves undefined keep their Latin-1 value so nothing is dropped.
        return u ? u : char16_t(byte);
    }
    // True when printable ASCII bytes do not stand for themselves (the symbol fonts).
    bool mapsAscii() const { return m_low != nullptr; }
    // The codec of a double-byte code page, else null.
    const DoubleByteCodec* doubleByte() const { return m_doubleByte; }
    int codePage() const { return m_codePage; }

private:
    int m_codePage;
    const char16_t* m_low = nullptr;  // bytes 0x20..0x7F; null: ASCII
    const char16_t* m_high = nullptr; // bytes 0x80..0xFF; null: Latin-1
    const DoubleByteCodec* m_doubleByte = nullptr;
};

// Windows-1252 byte for a character, or 0 when the code page has none (characters below 0x80 map
// to themselves).
unsigned char toCp1252(char16_t ch);

namespace CodePageTables
{
extern const char16_t kCp1250[128];
extern const char16_t kCp1251[128];
extern const char16_t kCp1252[128];
extern const char16_t kCp1253[128];
extern const char16_t kCp1254[128];
extern const char16_t kCp1255[128];
extern const char16_t kCp1256[128];
extern const char16_t kCp1257[128];
extern const char16_t kCp1258[128];
extern const char16_t kCp874[128];
extern const char16_t kCp437[128];
extern const char16_t kCp850[128];
extern const char16_t kCp10000[128];
extern const char16_t kSymbol[224];    // bytes 0x20..0xFF of the Symbol font
extern const char16_t kWingdings[224]; // the Wingdings characters used as bullets and the like
} // namespace CodePageTables

} // namespace Rtf
