/*
 * Decodes East Asian double-byte code pages to UTF-16 through iconv. The constructor opens a
 * converter from the code page to UTF-16LE. It then builds a 128-entry table of what each high
 * byte that is not a lead byte reads as, so single bytes decode without calling iconv. A lead byte
 * and its trail byte go through decodePair, which calls convert; convert resets the converter
 * after every call. DoubleByteCodecs caches one codec per code page and returns null for pages it
 * does not handle or cannot open.
 */
#include "common/rtf/rtfdoublebyte.h"

#include <cstdint>
#include <iconv.h>

namespace
{
constexpr int kMacJapanese = 10001;

// The name iconv knows the code page by. Macintosh Japanese is Shift-JIS with a few single bytes of its
// own (set in the constructor).
const char* iconvName(int codePage)
{
    switch (codePage) {
    case 932:
    case kMacJapanese:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 1361:
        return "JOHAB";
    case 10002: // Macintosh Traditional Chinese
        return "BIG5";
    case 10003: // Macintosh Korean
    case 51949:
        return "EUC-KR";
    case 10008: // Macintosh Simplified Chinese
        return "EUC-CN";
    default:
        return nullptr;
    }
}

iconv_t handle(void* p)
{
    return static_cast<iconv_t>(p);
}
} // namespace

bool Rtf::DoubleByteCodec::handles(int codePage)
{
    return iconvName(codePage) != nullptr;
}

Rtf::DoubleByteCodec::DoubleByteCodec(int codePage) : m_codePage(codePage)
{
    // Every high byte starts as its Latin-1 value. Bytes iconv cannot convert keep it, and so does
    // every byte when no converter opens.
    for (int i = 0; i < 128; ++i)
        m_single[i] = static_cast<char16_t>(0x80 + i);
    const char* name = iconvName(codePage);
    if (!name)
        return;
    const iconv_t cd = iconv_open("UTF-16LE", name);
    // iconv_open reports failure as (iconv_t)-1. In that case m_iconv stays null and isValid
    // returns false.
    if (cd == reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1)))
        return;
    m_iconv = cd;
    for (int b = 0x80; b <= 0xFF; ++b) {
        // A lead byte on its own is an incomplete sequence, so it is not converted here.
        if (isLead(static_cast<unsigned char>(b)))
            continue;
        const char byte = static_cast<char>(b);
        char16_t out[2];
        // The Latin-1 default is replaced only when the byte converts to exactly one UTF-16 unit.
        if (convert(&byte, 1, out) == 1)
            m_single[b - 0x80] = out[0];
    }
    // These assignments run after the CP932 pass, so they override whatever iconv gave for these
    // five bytes.
    if (codePage == kMacJapanese) {
        m_single[0x80 - 0x80] = u'\\';
        m_single[0xA0 - 0x80] = 0x00A0;
        m_single[0xFD - 0x80] = 0x00A9; // copyright sign
        m_single[0xFE - 0x80] = 0x2122; // trade mark sign
        m_single[0xFF - 0x80] = 0x2026; // horizontal ellipsis
    }
}

Rtf::DoubleByteCodec::~DoubleByteCodec()
{
    if (m_iconv)
        iconv_close(handle(m_iconv));
}

bool Rtf::DoubleByteCodec::isLead(unsigned char b) const
{
    // Without a converter no byte is a lead byte, so every high byte is decoded singly from the
    // table.
    if (!m_iconv)
        return false;
    switch (m_codePage) {
    case 932:
    case kMacJapanese:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 1361:
        return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    case 10003:
    case 10008:
    case 51949:
        return b >= 0xA1 && b <= 0xFE;
    default:
        // This covers the remaining code pages: 936, 949, 950 and 10002.
        return b >= 0x81 && b <= 0xFE;
    }
}

int Rtf::DoubleByteCodec::decodePair(unsigned char lead, unsigned char trail, char16_t out[2]) const
{
    if (!m_iconv || trail < 0x40 || trail == 0x7F || trail == 0xFF)
        return 0; // no double-byte code page has such a trail byte
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    return convert(bytes, 2, out);
}

int Rtf::DoubleByteCodec::convert(const char* bytes, size_t size, char16_t out[2]) const
{
    // The bytes are copied because iconv takes a non-const input pointer. When size is 1 the
    // second byte is never read.
    char in[2] = {bytes[0], size > 1 ? bytes[1] : '\0'};
    char* inPtr = in;
    size_t inLeft = size;
    // Eight bytes hold up to four UTF-16 units. Any result of more than two units is rejected
    // below.
    unsigned char buffer[8];
    char* outPtr = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof(buffer);
    const size_t done = iconv(handle(m_iconv), &inPtr, &inLeft, &outPtr, &outLeft);
    // Resetting after every call keeps shift state from one character from affecting the next.
    iconv(handle(m_iconv), nullptr, nullptr, nullptr, nullptr); // back to the initial state
    // inLeft is not zero when iconv stopped early, for example on an incomplete pair. Such input
    // counts as no character.
    if (done == static_cast<size_t>(-1) || inLeft != 0)
        return 0;
    const size_t units = (sizeof(buffer) - outLeft) / 2;
    if (units < 1 || units > 2)
        return 0;
    for (size_t i = 0; i < units; ++i)
        out[i] = static_cast<char16_t>(buffer[2 * i] | (buffer[2 * i + 1] << 8));
    return static_cast<int>(units);
}

const Rtf::DoubleByteCodec* Rtf::DoubleByteCodecs::codec(int codePage)
{
    if (!DoubleByteCodec::handles(codePage))
        return nullptr;
    // operator[] creates the slot on the first request. A codec that failed to open is therefore
    // made only once, and later calls return null without calling iconv_open again.
    std::unique_ptr<DoubleByteCodec>& c = m_codecs[codePage];
    if (!c)
        c = std::make_unique<DoubleByteCodec>(codePage);
    return c->isValid() ? c.get() : nullptr;
}
