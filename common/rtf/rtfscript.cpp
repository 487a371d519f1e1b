#include "common/rtf/rtfscript.h"

Rtf::CharScript Rtf::charScript(char16_t c)
{
    if (c < 0x0590)
        return CharScript::Named;
    if (c <= 0x109F) // Hebrew, Arabic, Syriac, Thaana, N'Ko, the Indic scripts, Thai, Lao, Tibetan, Myanmar
        return CharScript::Complex;
    if (c >= 0x1100 && c <= 0x11FF) // Hangul Jamo
        return CharScript::EastAsian;
    if (c >= 0x1780 && c <= 0x17FF) // Khmer
        return CharScript::Complex;
    // CJK radicals and symbols, kana, Bopomofo, compatibility Jamo, CJK ideographs, Yi; Hangul
    // syllables; surrogates of the ideograph planes 2 and 3
    if ((c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
        (c >= 0xD840 && c <= 0xD8BF))
        return CharScript::EastAsian;
    if (c >= 0xF900 && c <= 0xFAFF) // CJK compatibility ideographs
        return CharScript::EastAsian;
    if (c >= 0xFB1D && c <= 0xFDFF) // Hebrew and Arabic presentation forms
        return CharScript::Complex;
    if ((c >= 0xFE10 && c <= 0xFE1F) || (c >= 0xFE30 && c <= 0xFE4F)) // vertical and CJK forms
        return CharScript::EastAsian;
    if (c >= 0xFE70 && c <= 0xFEFC) // Arabic presentation forms
        return CharScript::Complex;
    if (c >= 0xFF00 && c <= 0xFFEF) // full-width and half-width forms
        return CharScript::EastAsian;
    return CharScript::Named;
}
