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
    AFs, // size of double-byte (East Asian) text, with \dbch
    AB,  // bold and italic of double-byte (East Asian) text, with \dbch
    AI,
    Dbch,
    Loch, // \loch and \hich: single-byte text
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
