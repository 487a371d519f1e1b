#pragma once
// East Asian double-byte code pages (Shift-JIS, GBK, Big5, Korean and their Macintosh forms): a lead
// byte and a trail byte make one character. Decoded through the C library's iconv, which has them
// all; the reader keeps one codec per code page for the document it reads.
#include <QtGlobal>
#include <map>
#include <memory>

namespace Rtf
{

class DoubleByteCodec
{
public:
    // True for the code pages this codec decodes.
    static bool handles(int codePage);

    explicit DoubleByteCodec(int codePage);
    ~DoubleByteCodec();
    DoubleByteCodec(const DoubleByteCodec&) = delete;
    DoubleByteCodec& operator=(const DoubleByteCodec&) = delete;

    // False when the C library cannot convert the code page; every byte then reads as Latin-1.
    bool isValid() const { return m_iconv != nullptr; }
    bool isLead(unsigned char byte) const;
    // What the bytes 0x80..0xFF that stand alone (not lead bytes) read as; their Latin-1 value where
    // the code page does not define them.
    const char16_t* singles() const { return m_single; }
    // The UTF-16 of a lead and trail byte in out (one or two units); 0 when the pair is no character.
    int decodePair(unsigned char lead, unsigned char trail, char16_t out[2]) const;

private:
    int convert(const char* bytes, size_t size, char16_t out[2]) const;

    int m_codePage;
    void* m_iconv = nullptr; // iconv_t
    char16_t m_single[128] = {};
};

// The codecs of the code pages a document uses, made on first use.
class DoubleByteCodecs
{
public:
    // Null for a single-byte code page.
    const DoubleByteCodec* codec(int codePage);

private:
    std::map<int, std::unique_ptr<DoubleByteCodec>> m_codecs;
};

} // namespace Rtf
