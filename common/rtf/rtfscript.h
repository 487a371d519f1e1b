#pragma once
// The scripts that word processors format apart: a run of text carries a font, size, bold and
// italic for each (the RTF "associated character properties"), and each character is shown with
// those of the script it belongs to.
#include <QtGlobal>

namespace Rtf
{

// Latin: low-ANSI text (\loch) and every script not named below; High: high-ANSI text (\hich);
// EastAsian: double-byte text (\dbch); Complex: right-to-left and other complex scripts (\rtlch).
enum class Script : quint8 { Latin, High, EastAsian, Complex };
constexpr int kScriptCount = 4;

// What a character's own value says of its script: Han, kana, Hangul and full-width forms are East
// Asian; Hebrew, Arabic, the Indic scripts, Thai and their neighbours are complex; anything else
// (Latin letters, digits, punctuation, quotes, spaces) is shown in the script the RTF names for it.
enum class CharScript : quint8 { Named, EastAsian, Complex };
CharScript charScript(char16_t ch);

// Properties given for one script; unset ones come from the run's own properties.
struct ScriptProps {
    int font = -1;      // -1: not given
    int halfPoints = 0; // 0: not given
    qint8 bold = -1;    // -1: not given
    qint8 italic = -1;

    bool operator==(const ScriptProps& o) const
    {
        return font == o.font && halfPoints == o.halfPoints && bold == o.bold && italic == o.italic;
    }
};

} // namespace Rtf
