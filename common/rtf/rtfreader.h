#pragma once
// The RTF reader: walks the tokens with an explicit stack of group states (no recursion, so
// deeply nested input cannot overflow the call stack) and feeds a DocBuilder.
#include "common/rtf/rtfcodepage.h"
#include "common/rtf/rtfdocbuilder.h"
#include "common/rtf/rtfpicture.h"
#include "common/rtf/rtftokenizer.h"

#include <QHash>
#include <QStringList>
#include <vector>

class QTextDocument;

namespace Rtf
{

class Reader
{
public:
    explicit Reader(QTextDocument* doc);
    // Reads RTF source, from byte `start` on, into the document, which must be empty.
    void read(const QByteArray& rtf, qsizetype start = 0);

private:
    enum class Dest : quint8 { Text, Skip, FontTable, ColorTable, FieldInst, Picture };

    // Everything a group saves and restores.
    struct State {
        Dest dest = Dest::Text;
        Align align = Align::Unset;
        bool inTable = false;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool hidden = false;
        bool dbch = false; // double-byte text, which takes \ab and \ai as well
        bool abold = false;
        bool aitalic = false;
        quint8 uc = 1;
        int font = -1; // -1: the default font (\deff)
        int halfPoints = 24;
        int aHalfPoints = 0; // \afs: size of double-byte text; 0 when not given
        int color = -1;      // -1: automatic; else an index in the colour table
        int field = -1;      // index in m_fields
        int link = -1;       // index in m_links

        bool operator==(const State& o) const;
    };

    struct Field {
        QString instruction;
        Dest outer; // where the field's result goes
    };

    struct FontDef {
        QString name;
        int charset = -1;
        int codePage = 0; // \cpg, 0 if absent
    };

    void openGroup();
    void closeGroup();
    void handleWord(const Token& t, Tokenizer& tokens);
    void handleSymbol(char symbol);
    void handleText(std::string_view text);
    void handleByte(unsigned char byte);
    void handleUnicode(int value);
    void emitChar(char16_t ch);

    bool beginContent();
    void paragraphBreak();
    const ByteDecoder& decoder();
    RunFormat runFormat() const;
    void finishFontDef();
    void finishPicture();

    State& top() { return m_state; }

    DocBuilder m_builder;
    State m_state;
    // Saved states of the open groups; runs of equal states are stored once with a count.
    std::vector<std::pair<State, int>> m_stack;

    int m_ansiCodePage = kDefaultCodePage;
    int m_defaultFont = 0;
    int m_skip = 0;           // \uN fallback characters still to skip
    bool m_ignorable = false; // the last token was \*
    bool m_formatDirty = true;

    QHash<int, FontDef> m_fonts;
    int m_fontNumber = -1; // font table entry being read
    FontDef m_fontDef;
    int m_fontsVersion = 0;
    ByteDecoder m_decoder;
    int m_decoderFont = -1;
    int m_decoderVersion = -1;

    std::vector<QColor> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorGiven = false;

    std::vector<Field> m_fields;
    QStringList m_links;
    PictureData m_picture;

    int m_pendingTabs = 0; // table cells ended since the last text of the row
    bool m_rowOpen = false;
    Align m_contentAlign = Align::Unset; // alignment in force at the last content
};

} // namespace Rtf
