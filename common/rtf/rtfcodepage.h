#pragma once
// 8-bit text inside RTF: which code page a \'hh byte or a raw 8-bit byte belongs to, and how it
// maps to Unicode. Only single-byte code pages have tables; any other code page reads as Latin-1.
#include <QChar>

namespace Rtf
{

// Code page numbers as RTF writes them in \ansicpg and \cpg.
enum : int { kLatin1CodePage = 28591, kDefaultCodePage = 1252 };

// Maps a font's \fcharset to its code page; 1 (DEFAULT_CHARSET) and unknown sets give ansiCodePage.
int codePageForCharset(int charset, int ansiCodePage);

// Decodes bytes of one code page. Cheap to copy; the table is looked up once.
class ByteDecoder
{
public:
    explicit ByteDecoder(int codePage = kDefaultCodePage);
    char16_t decode(unsigned char byte) const
    {
        if (byte < 0x80 || !m_high)
            return byte;
        const char16_t u = m_high[byte - 0x80];
        // Bytes the code page leaves undefined keep their Latin-1 value so nothing is dropped.
        return u ? u : char16_t(byte);
    }
    int codePage() const { return m_codePage; }

private:
    int m_codePage;
    const char16_t* m_high; // null: Latin-1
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
} // namespace CodePageTables

} // namespace Rtf
