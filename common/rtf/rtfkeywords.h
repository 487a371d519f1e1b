#pragma once
// The control words the reader acts on. Every other control word is ignored, and every other
// destination marked with \* is skipped.
#include <string_view>

namespace Rtf
{

enum class Kw {
    Unknown,
    // destinations
    FontTable,
    ColorTable,
    Pict,
    Field,
    FldInst,
    FldRslt,
    Container, // \shppict and the like: a group that holds ordinary content
    SkipDest,  // header, footer, info, style sheet, list tables, ...: never shown
    // drawing shapes: {\shp{\*\shpinst ...{\sp{\sn name}{\sv value}}}{\shprslt fallback}}
    Shp,
    ShpInst,
    ShpRslt,
    Sn,
    Sv,
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    Uc,
    U,
    Bin,
    // font and colour tables
    F,
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    // character formatting
    Plain,
    B,
    I,
    Ul,
    UlNone,
    Fs,
    Cf,
    V,
    // associated properties: font, size, bold and italic of the script named last (\loch, \hich,
    // \dbch, \rtlch, \ltrch)
    AF,
    AFs,
    AB,
    AI,
    Loch,  // low-ANSI (single-byte) text
    Hich,  // high-ANSI (single-byte) text
    Dbch,  // double-byte (East Asian) text
    Rtlch, // right-to-left (complex script) text
    Ltrch, // left-to-right text
    // paragraph formatting
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    InTbl,
    // special characters and breaks
    Par,
    Page, // page and column breaks: end the paragraph unless it is still empty
    Line,
    Tab,
    Cell,
    Row,
    Char, // a control word that stands for one character (\emdash, \bullet, ...)
    // pictures
    PngBlip,
    JpegBlip,
    DibBitmap,
    OtherBlip, // metafiles and other formats we do not decode
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
};

struct Keyword {
    Kw kw = Kw::Unknown;
    char16_t ch = 0; // Kw::Char: the character
};

Keyword lookupKeyword(std::string_view word);

} // namespace Rtf
