#pragma once
// The RTF reader: walks the tokens with an explicit stack of group states (no recursion, so
// deeply nested input cannot overflow the call stack) and feeds a DocBuilder. Reading ends with the
// group that "{\rtf" opens; what follows it is not part of the document.
#include "common/rtf/rtfcodepage.h"
#include "common/rtf/rtfdocbuilder.h"
#include "common/rtf/rtfdoublebyte.h"
#include "common/rtf/rtfkeywords.h"
#include "common/rtf/rtfpicture.h"
#include "common/rtf/rtfscript.h"
#include "common/rtf/rtftokenizer.h"

#include <QHash>
#include <QStringList>
#include <array>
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
    // Shape, ShapeName and ShapeValue: inside a drawing shape, whose text is not shown but whose
    // picture (the "pib" property) is.
    enum class Dest : quint8 {
        Text,
        Skip,
        FontTable,
        ColorTable,
        FieldInst,
        Picture,
        Shape,
        ShapeName,
        ShapeValue
    };

    // Everything a group saves and restores.
    struct State {
        Dest dest = Dest::Text;
        Align align = Align::Unset;
        bool inTable = false;
        bool underline = false;
        bool hidden = false;
        quint8 uc = 1;
        // The run's own properties (\f, \fs, \b, \i), and those given for each script.
        bool bold = false;
        bool italic = false;
        int font = -1; // -1: the default font (\deff)
        int halfPoints = 24;
        std::array<ScriptProps, kScriptCount> scripts{};
        Script charSet = Script::Latin; // \loch, \hich or \dbch: the script the text is in
        bool rtl = false;               // \rtlch: the text is right-to-left
        qint8 named = -1;               // the script named last, which \af, \afs, \ab, \ai set; -1: none
        int color = -1;                 // -1: automatic; else an index in the colour table
        int field = -1;                 // index in m_fields
        int link = -1;                  // index in m_links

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

    // rtfreader.cpp: groups and control words
    void openGroup();
    void closeGroup();
    void handleWord(const Token& t, Tokenizer& tokens);
    bool handleDestination(const Keyword& k, const Token& t);
    void handleCharacterWord(const Keyword& k, const Token& t);
    void handleSymbol(char symbol);
    void finishFontDef();
    void finishPicture();

    // rtfreadertext.cpp: text, code pages, scripts and runs
    void handleText(std::string_view text);
    void handleHexByte(unsigned char byte);
    void takeByte(unsigned char byte);
    bool skipByte(unsigned char byte);
    void flushLeadByte();
    void handleUnicode(int value);
    void emitChar(char16_t ch);
    void appendText(const QString& text);
    bool beginContent(Script script);
    void paragraphBreak();
    Script namedScript() const;
    Script scriptOf(char16_t ch) const;
    int fontOf(Script script) const;
    const ByteDecoder& decoder();
    RunFormat runFormat(Script script) const;

    State& top() { return m_state; }

    DocBuilder m_builder;
    State m_state;
    // Saved states of the open groups; runs of equal states are stored once with a count.
    std::vector<std::pair<State, int>> m_stack;
    qsizetype m_depth = 0; // open groups
    bool m_ended = false;  // the document's own group has closed

    int m_ansiCodePage = kDefaultCodePage;
    int m_defaultFont = 0;
    int m_skip = 0;           // \uN fallback bytes still to skip
    bool m_skipTrail = false; // a skipped lead byte waits for its trail byte, which is skipped too
    bool m_ignorable = false; // the last token was \*
    bool m_formatDirty = true;
    Script m_runScript = Script::Latin; // the script of the format the builder has

    QHash<int, FontDef> m_fonts;
    int m_fontNumber = -1; // font table entry being read
    FontDef m_fontDef;
    int m_fontsVersion = 0;
    DoubleByteCodecs m_codecs;
    ByteDecoder m_decoder;
    int m_decoderCodePage = -1;
    int m_decoderFont = -1; // the font and font table version m_decoder was chosen for
    int m_decoderVersion = -1;
    unsigned char m_lead = 0; // a lead byte of a double-byte code page waiting for its trail byte

    std::vector<QColor> m_colors;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colorGiven = false;

    std::vector<Field> m_fields;
    QStringList m_links;
    PictureData m_picture;
    PictureDecoder m_pictures;
    QString m_shapeProperty;     // name of the shape property being read
    bool m_shapePicture = false; // the shape being read showed its picture

    int m_pendingTabs = 0; // table cells ended since the last text of the row
    bool m_rowOpen = false;
    Align m_contentAlign = Align::Unset; // alignment in force at the last content
};

} // namespace Rtf
