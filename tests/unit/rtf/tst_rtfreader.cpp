// Reading RTF: documents shaped like those of the Windows rich edit control and of word
// processors, and the individual constructs of the format.
#include "common/rtf/rtfcodec.h"
#include "tests/unit/rtf/rtftestutil.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QtTest>

using namespace RtfTest;

namespace
{
// Link texts and targets in document order, as "text -> href".
QStringList linksOf(const QTextDocument& doc)
{
    // Builds "text -> href" entries block by block.
    QStringList links;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isAnchor())
                continue;
            const QString entry = QLatin1String(" -> ") + f.anchorHref();
            // A link fragment joins the last entry when that entry ends with the same " -> href"
            // and the fragment is not the first in its block; its text goes just before the arrow.
            // So fragments "the " and "notes" with one target become "the notes -> ...", while a
            // link at the start of a block always opens a new entry.
            if (!links.isEmpty() && links.last().endsWith(entry) && it != b.begin())
                links.last().insert(links.last().size() - entry.size(), it.fragment().text());
            else
                links << it.fragment().text() + entry;
        }
    }
    return links;
}
} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void fixtureText_data();
    void fixtureText();
    void fixtureFormatting_data();
    void fixtureFormatting();
    void fixtureLinks_data();
    void fixtureLinks();
    void fixturePicture_data();
    void fixturePicture();
    void fixtureFonts();

    void text_data();
    void text();
    void formatting_data();
    void formatting();
    void pictureFormats_data();
    void pictureFormats();
    void replacesPreviousContent();
};

// Every fixture reads to the text in the .txt beside it (what rtfcat prints).
void TestRtfReader::fixtureText_data()
{
    // Each name is used twice: with ".rtf" for the input and ".txt" for the expected text.
    QTest::addColumn<QString>("name");
    QTest::newRow("rich edit control") << QStringLiteral("richedit_basic");
    QTest::newRow("word processor with tables, lists, fields, picture") << QStringLiteral("word_document");
    QTest::newRow("office suite export") << QStringLiteral("libreoffice_document");
    QTest::newRow("code pages of fonts and ansicpg") << QStringLiteral("codepages");
    QTest::newRow("unicode with uc skipping") << QStringLiteral("unicode_skip");
    QTest::newRow("rich edit, Japanese code page") << QStringLiteral("wordpad_japanese");
    QTest::newRow("word processor, East Asian fonts") << QStringLiteral("word_east_asian");
    QTest::newRow("Macintosh Japanese") << QStringLiteral("mac_japanese");
    QTest::newRow("uc skips over double-byte pairs") << QStringLiteral("unicode_skip_double_byte");
    QTest::newRow("Symbol and Wingdings fonts") << QStringLiteral("symbol_font");
    QTest::newRow("nested table, text after the document") << QStringLiteral("word_nested_table");
    QTest::newRow("office suite, three scripts") << QStringLiteral("office_scripts");
    QTest::newRow("office suite, pictures in shapes") << QStringLiteral("office_shape_pictures");
    QTest::newRow("word processor, pictures in shapes") << QStringLiteral("word_shape_field");
}

void TestRtfReader::fixtureText()
{
    QFETCH(QString, name);
    QTextDocument doc;
    QVERIFY(Rtf::read(readFixture(name + QLatin1String(".rtf")), &doc));
    QString expected = QString::fromUtf8(readFixture(name + QLatin1String(".txt")));
    // The .txt ends with a newline, which is chopped so that joining paragraphs with '\n' gives
    // the same text.
    QVERIFY(expected.endsWith(QLatin1Char('\n')));
    expected.chop(1);
    QStringList got = paragraphs(&doc);
    for (QString& p : got)
        p.remove(QChar::ObjectReplacementCharacter);
    QCOMPARE(got.join(QLatin1Char('\n')), expected);
}

// The formatting of whole paragraphs of the fixtures, in the notation of describe().
void TestRtfReader::fixtureFormatting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<QString>("expected");

    const QString richedit = QStringLiteral("richedit_basic");
    // In describe() notation a run's text is followed by its formatting in braces when not
    // default, an alignment other than left comes first in brackets, and <br> and <tab> mark line
    // breaks and tabs; \fs20 gives 10pt.
    QTest::newRow("rich edit: fs20 default")
        << richedit << 0 << QStringLiteral("Hello from the rich edit control.{10pt}");
    QTest::newRow("rich edit: b i ul cf toggles")
        << richedit << 1
        << QStringLiteral("Bold{b,10pt}, {10pt}italic{i,10pt}, {10pt}underlined{u,10pt} and {10pt}"
                          "red{10pt,#c00000} text.{10pt}");
    QTest::newRow("rich edit: centred 14pt") << richedit << 2 << QStringLiteral("[c]Centered 14 pt{14pt}");
    QTest::newRow("rich edit: right") << richedit << 3 << QStringLiteral("[r]Right aligned in Times{10pt}");
    // Non-ASCII characters must come out as these characters.
    QTest::newRow("rich edit: justified, line and tab")
        << richedit << 4 << QString::fromUtf8("[j]Café costs € 5 – done<br>second line<tab>after tab{10pt}");
    QTest::newRow("rich edit: escaped braces")
        << richedit << 7 << QStringLiteral("Braces { } and backslash \\ stay{u,10pt,#0000ff}");

    const QString word = QStringLiteral("word_document");
    // Runs in separate groups each keep their own format, and the link result keeps the underline
    // and colour of its field result.
    QTest::newRow("word: runs in groups, link result formatting")
        << word << 1
        << QStringLiteral("The {11pt}budget{b,11pt} is {11pt}final{i,11pt}; see {11pt}"
                          "the notes{u,11pt,#0563c1,link=https://intranet.example/notes?id=7}"
                          " dated 4 May 2023.{11pt} Red 16 pt{16pt,#ff0000}");
    // The footnote's text is not shown.
    QTest::newRow("word: centred, footnote left out")
        << word << 2 << QStringLiteral("[c]Centered and underlined{u,11pt}");
    // A table row becomes one paragraph with its cells separated by tabs.
    QTest::newRow("word: table row with bold cells") << word << 5 << QStringLiteral("Name<tab>Room{b,11pt}");
    // A second paragraph inside a cell becomes a line break within the row's paragraph.
    QTest::newRow("word: cell with two paragraphs")
        << word << 6 << QStringLiteral("Ada<tab>B-204<br>Second floor{11pt}");

    const QString office = QStringLiteral("libreoffice_document");
    QTest::newRow("office: style sheet skipped, heading size")
        << office << 0 << QStringLiteral("Minutes{14pt}");
    QTest::newRow("office: right") << office << 2 << QStringLiteral("[r]Right");
    QTest::newRow("office: justified with line break")
        << office << 3 << QStringLiteral("[j]Justified with a break<br>and more");
    // An empty first cell still yields its tab, so B2 stays in the second column.
    QTest::newRow("office: empty first cell keeps its column") << office << 8 << QStringLiteral("<tab>B2");
}

void TestRtfReader::fixtureFormatting()
{
    QFETCH(QString, name);
    QFETCH(int, paragraph);
    QFETCH(QString, expected);
    const QStringList lines =
        readDescribed(readFixture(name + QLatin1String(".rtf"))).split(QLatin1Char('\n'));
    // Guards the at() below against a paragraph the document does not have.
    QVERIFY(paragraph < lines.size());
    QCOMPARE(lines.at(paragraph), expected);
}

void TestRtfReader::fixtureLinks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("links");
    // Only the HYPERLINK field gives a link; DATE and PAGE results are plain text.
    QTest::newRow("word: HYPERLINK with datafield; DATE and PAGE fields are no links")
        << QStringLiteral("word_document")
        << QStringList{QStringLiteral("the notes -> https://intranet.example/notes?id=7")};
    QTest::newRow("office: address and bookmark")
        << QStringLiteral("libreoffice_document")
        << QStringList{QStringLiteral("the minutes page -> https://example.org/minutes/2024-01"),
                       QStringLiteral("the agenda -> #agenda")};
    QTest::newRow("rich edit: none") << QStringLiteral("richedit_basic") << QStringList();
}

void TestRtfReader::fixtureLinks()
{
    QFETCH(QString, name);
    QFETCH(QStringList, links);
    QTextDocument doc;
    Rtf::read(readFixture(name + QLatin1String(".rtf")), &doc);
    QCOMPARE(linksOf(doc), links);
}

// The PNG inside \shppict is shown at its \picwgoal/\pichgoal size; the metafile copy in
// \nonshppict is not shown a second time.
void TestRtfReader::fixturePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("paragraph");
    QTest::newRow("word") << QStringLiteral("word_document") << 8;
    QTest::newRow("office") << QStringLiteral("libreoffice_document") << 9;
}

void TestRtfReader::fixturePicture()
{
    QFETCH(QString, name);
    QFETCH(int, paragraph);
    QTextDocument doc;
    Rtf::read(readFixture(name + QLatin1String(".rtf")), &doc);

    // Exactly one picture in the whole document, so the \nonshppict copy was not added.
    QCOMPARE(doc.toPlainText().count(QChar::ObjectReplacementCharacter), 1);
    const QTextBlock block = doc.findBlockByNumber(paragraph);
    QTextImageFormat image;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            image = it.fragment().charFormat().toImageFormat();
    }
    QVERIFY(image.isValid());
    QCOMPARE(image.width(), 3.0);  // 45 twips
    QCOMPARE(image.height(), 2.0); // 30 twips
    // The image resource must decode to 3 x 2 pixels with the fixture's colours.
    const QImage img = doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
    QCOMPARE(img.size(), QSize(3, 2));
    QCOMPARE(img.pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(img.pixel(2, 1), qRgb(128, 128, 128));
}

// Font families come from the font table; \plain and runs without \f use \deff.
void TestRtfReader::fixtureFonts()
{
    QTextDocument doc;
    Rtf::read(readFixture(QStringLiteral("richedit_basic.rtf")), &doc);
    // The families of the first fragment of a block.
    auto familyAt = [&](int block) {
        return doc.findBlockByNumber(block).begin().fragment().charFormat().fontFamilies().toStringList();
    };
    QCOMPARE(familyAt(0), QStringList{QStringLiteral("Arial")});
    QCOMPARE(familyAt(3), QStringList{QStringLiteral("Times New Roman")});
    QCOMPARE(familyAt(5), QStringList{QStringLiteral("Symbol")}); // the \pntext bullet

    QTextDocument office;
    Rtf::read(readFixture(QStringLiteral("libreoffice_document.rtf")), &office);
    // Font names followed by a {\*\falt ...} alternative.
    QCOMPARE(office.begin().begin().fragment().charFormat().fontFamilies().toStringList(),
             QStringList{QStringLiteral("Liberation Sans")});
}

// Text of small documents, paragraphs separated by '\n'.
void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // \line breaks the line within a paragraph, \par starts a new paragraph.
    QTest::newRow("par vs line") << QByteArray("{\\rtf1 a\\line b\\par c}") << QStringLiteral("a<br>b\nc");
    // A final \par adds no empty paragraph at the end.
    QTest::newRow("final par ends the last paragraph")
        << QByteArray("{\\rtf1 a\\par b\\par}") << QStringLiteral("a\nb");
    // Two \par in a row leave an empty paragraph, giving "a\n".
    QTest::newRow("empty paragraph before the final par")
        << QByteArray("{\\rtf1 a\\par\\par}") << QStringLiteral("a\n");
    QTest::newRow("only a par") << QByteArray("{\\rtf1 \\par}") << QString();
    QTest::newRow("empty document") << QByteArray("{\\rtf1}") << QString();
    // \page right after \par adds no second break; the \par after it then makes the empty
    // paragraph between "two" and "three".
    QTest::newRow("page and column breaks separate paragraphs once")
        << QByteArray("{\\rtf1 one\\page two\\par\\page\\par three\\column four\\sect five}")
        << QStringLiteral("one\ntwo\n\nthree\nfour\nfive");
    // A backslash followed by CR LF acts as \par.
    QTest::newRow("backslash line end is a par") << QByteArray("{\\rtf1 a\\\r\nb}") << QStringLiteral("a\nb");
    // A line end after a control word ends it; the space after the line end is text.
    QTest::newRow("CR and LF in the source are ignored")
        << QByteArray("{\\rtf1 Hel\r\nlo\rWor\nld\\b\r\n x}") << QStringLiteral("HelloWorld x{b}");
    // \tab and a literal tab both give a tab; \~ is U+00A0, \- U+00AD and \_ U+2011.
    QTest::newRow("tab word, literal tab, nbsp, soft and hard hyphen")
        << QByteArray("{\\rtf1 a\\tab b\tc\\~d\\-e\\_f}")
        << QString::fromUtf8("a<tab>b<tab>c\u00a0d\u00ade\u2011f");
    QTest::newRow("escaped braces and backslash")
        << QByteArray("{\\rtf1 \\{x\\}\\\\}") << QStringLiteral("{x}\\");
    QTest::newRow("character words")
        << QByteArray("{\\rtf1 \\lquote a\\rquote \\ldblquote b\\rdblquote \\emdash\\endash\\bullet}")
        << QString::fromUtf8("‘a’“b”—–•");
    // The first space after \b ends the control word and is dropped, the second is text; after \b0
    // two of the three spaces remain.
    QTest::newRow("space after control word is its delimiter")
        << QByteArray("{\\rtf1 \\b  two\\b0   three}") << QStringLiteral(" two{b}  three");
    // The explicit length 13 keeps the embedded NUL in the array; the literal is split after \x01
    // and \x00 so the next letter is not read as a further hex digit.
    QTest::newRow("control bytes in text are dropped") << QByteArray("{\\rtf1 a\x01"
                                                                     "b\x00"
                                                                     "c}",
                                                                     13)
                                                       << QStringLiteral("abc");

    // \* marks a destination to skip when unknown, and its whole group goes, nested groups
    // included.
    QTest::newRow("starred unknown destination skipped, nested groups too")
        << QByteArray("{\\rtf1 a{\\*\\unknown x{y{z}}\\par}b}") << QStringLiteral("ab");
    // An unknown word without \* is ignored and the text of its group is shown.
    QTest::newRow("unknown plain destination shows its text")
        << QByteArray("{\\rtf1 a{\\unknownword x}b}") << QStringLiteral("axb");
    QTest::newRow("info, header, footer, footnote skipped")
        << QByteArray("{\\rtf1{\\info{\\title T}{\\author A}}{\\header H\\par}{\\footer F\\par}"
                      "a{\\footnote N}b{\\headerl L}{\\footerf G}}")
        << QStringLiteral("ab");
    QTest::newRow("tables of the header skipped")
        << QByteArray(
               "{\\rtf1{\\stylesheet{\\s1 Normal;}}{\\*\\listtable{\\list{\\listlevel{\\leveltext x;}}}}"
               "{\\listoverridetable{\\listoverride\\ls1}}{\\*\\rsidtbl\\rsid1}{\\*\\xmlnstbl{\\xmlns1 u}}"
               "{\\*\\generator G 1.0;}{\\*\\pnseclvl1\\pnucrm{\\pntxta .}}ok}")
        << QStringLiteral("ok");
    // \bin5 takes the five bytes after its space, the braces, two backslashes and x, as raw data,
    // so "b" is text; \bin3 takes three closing braces and the fourth closes \objdata.
    QTest::newRow("bin data skipped, even with braces and backslashes inside")
        << QByteArray("{\\rtf1 a\\bin5 {}\\\\xb{\\*\\objdata \\bin3 }}}}c}") << QStringLiteral("abc");
    QTest::newRow("upr keeps the ansi text")
        << QByteArray("{\\rtf1 {\\upr{x}{\\*\\ud{y}}}}") << QStringLiteral("x");

    // With no \fldrslt the field shows nothing, not its instruction.
    QTest::newRow("field without result shows nothing")
        << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst PAGE}}b}") << QStringLiteral("ab");
    QTest::newRow("field result without a link")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst DATE}{\\fldrslt 1 May}}}") << QStringLiteral("1 May");
    QTest::newRow("hyperlink, unquoted target")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK http://a.example/ }{\\fldrslt A}} z}")
        << QStringLiteral("A{link=http://a.example/} z");
    // The RTF bytes hold four backslashes, RTF escaping leaves two in the instruction and the
    // field's quoting one; the \o tooltip is dropped and \l adds "#s2" to the target.
    QTest::newRow("hyperlink with switches and escaped backslashes")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst {HYPERLINK \"file:///C:\\\\\\\\x\" \\\\o \"tip\" "
                      "\\\\l \"s2\"}}{\\fldrslt {L}}}}")
        << QStringLiteral("L{link=file:///C:\\x#s2}");
    QTest::newRow("link ends with the field")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt x}}y}")
        << QStringLiteral("x{link=u}y");
    // The inner field sits in the outer instruction, so its result "inner" never reaches the text.
    QTest::newRow("nested field in an instruction does not leak")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst {\\field{\\*\\fldinst QUOTE}{\\fldrslt inner}}}"
                      "{\\fldrslt outer}}}")
        << QStringLiteral("outer");

    // \cell gives a tab and \row ends the row's paragraph; the second row's empty leading cells
    // keep their tabs.
    QTest::newRow("table: a row per paragraph, cells by tabs")
        << QByteArray(
               "{\\rtf1 \\trowd\\cellx100\\cellx200\\cellx300\\pard\\intbl a\\cell b\\cell c\\cell\\row"
               "\\trowd\\cellx100\\cellx200\\cellx300\\pard\\intbl\\cell\\cell z\\cell\\row\\pard "
               "after\\par}")
        << QStringLiteral("a<tab>b<tab>c\n<tab><tab>z\nafter");
    // Empty cells at the end of a row add no tabs.
    QTest::newRow("table: trailing empty cells")
        << QByteArray("{\\rtf1 \\pard\\intbl a\\cell\\cell\\row\\pard b}") << QStringLiteral("a\nb");
    // \nestcell joins nested cells into the outer row with tabs, and the \nonesttables text is
    // dropped so "b" and "c" are not shown twice.
    QTest::newRow("nested table: the text for readers without nested tables is left out")
        << QByteArray("{\\rtf1 \\pard\\intbl a\\cell\\pard\\intbl\\itap2 b\\nestcell c\\nestcell"
                      "{\\*\\nesttableprops\\trowd\\nestrow}{\\nonesttables b\\tab c\\par}\\cell\\row}")
        << QStringLiteral("a<tab>b<tab>c");
    // The explicit length 34 includes the final NUL; everything after the brace that closes \rtf1
    // is ignored.
    QTest::newRow("text after the document's closing brace is not content")
        << QByteArray("{\\rtf1 one\\par} two} {\\b three}\r\n\0", 34) << QStringLiteral("one");
    QTest::newRow("nested table cells")
        << QByteArray("{\\rtf1 \\pard\\intbl a\\cell\\pard\\intbl\\itap2 b\\nestcell c\\nestcell"
                      "{\\*\\nesttableprops\\trowd\\nestrow}\\cell\\row}")
        << QStringLiteral("a<tab>b<tab>c");

    // \listtext and \pntext numbering is kept as text.
    QTest::newRow("list text shown") << QByteArray(
                                            "{\\rtf1 {\\listtext 1.\\tab}One\\par{\\pntext 2.\\tab}Two}")
                                     << QStringLiteral("1.<tab>One\n2.<tab>Two");
    QTest::newRow("old numbering destination skipped")
        << QByteArray("{\\rtf1 {\\pn\\pnlvlblt{\\pntxtb B}}x}") << QStringLiteral("x");
    // \v hides text until \v0 or the end of its group.
    QTest::newRow("hidden text left out")
        << QByteArray("{\\rtf1 a{\\v hidden}b\\v c\\v0 d}") << QStringLiteral("abd");

    // \'xx bytes decode in the code page \ansicpg names, here 1251, Cyrillic.
    QTest::newRow("hex follows ansicpg")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}") << QString::fromUtf8("Аб");
    // \mac and \pc select the Macintosh and IBM PC character sets, where 0x8A and 0x84 both give
    // ä.
    QTest::newRow("mac charset") << QByteArray("{\\rtf1\\mac \\'8a}") << QString::fromUtf8("ä");
    QTest::newRow("pc charset") << QByteArray("{\\rtf1\\pc \\'84}") << QString::fromUtf8("ä");
    // 0x81 has no character in cp1252 and is kept as U+0081.
    QTest::newRow("undefined cp1252 byte kept") << QByteArray("{\\rtf1\\ansi \\'81}") << QString(QChar(0x81));
    // A \' without two hex digits is dropped and the characters after it stay as text.
    QTest::newRow("broken hex escape dropped") << QByteArray("{\\rtf1 a\\'zb\\'4}") << QStringLiteral("azb4");
    QTest::newRow("unicode in font table and field instruction")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Caf\\u233?;}}{\\field{\\*\\fldinst HYPERLINK \"x\\u233?\"}"
                      "{\\fldrslt y}}}")
        << QString::fromUtf8("y{link=x\u00e9}");
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument doc;
    QVERIFY(Rtf::read(rtf, &doc));
    QCOMPARE(describe(&doc), expected);
}

// Character and paragraph formatting and its scoping by groups.
void TestRtfReader::formatting_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // Default formatting shows no braces: 12pt, automatic colour, not bold, italic or underlined.
    QTest::newRow("defaults: 12pt, automatic colour") << QByteArray("{\\rtf1 x}") << QStringLiteral("x");
    QTest::newRow("toggles with 0") << QByteArray("{\\rtf1 \\b\\i\\ul a\\b0 b\\i0 c\\ul0 d}")
                                    << QStringLiteral("a{b,i,u}b{i,u}c{u}d");
    QTest::newRow("ulnone and underline styles")
        << QByteArray("{\\rtf1 \\uldb a\\ulnone b\\ulc2 c\\ulwave d}") << QStringLiteral("a{u}bcd{u}");
    // A closing brace restores the formatting from before its group.
    QTest::newRow("group restores character state")
        << QByteArray("{\\rtf1 a{\\b b{\\i c}d}e}") << QStringLiteral("ab{b}c{b,i}d{b}e");
    // Index 1 of this colour table is red and \fs40 is 20pt; \plain resets all five.
    QTest::newRow("plain resets b i ul fs cf")
        << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\b\\i\\ul\\fs40\\cf1 a\\plain b}")
        << QStringLiteral("a{b,i,u,20pt,#ff0000}b");
    // \pard resets paragraph formatting only, so "b" stays bold.
    QTest::newRow("pard keeps character state")
        << QByteArray("{\\rtf1 \\b a\\par\\pard b}") << QStringLiteral("a{b}\nb{b}");
    // Half points: 21 is 10.5pt and 144 is 72pt.
    QTest::newRow("fs in half points")
        << QByteArray("{\\rtf1 \\fs21 a\\fs144 b}") << QStringLiteral("a{10.5pt}b{72pt}");
    // An empty first entry makes index 0 the automatic colour; entries count from 0, so \cf1 is 1,
    // 2, 3.
    QTest::newRow("colour table: empty first entry is auto")
        << QByteArray(
               "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;\\red0\\green0\\blue0;}\\cf1 a\\cf2 b\\cf0 c}")
        << QStringLiteral("a{#010203}b{#000000}c");
    // When the first entry has values, \cf0 uses them.
    QTest::newRow("colour table: first entry given")
        << QByteArray("{\\rtf1{\\colortbl\\red0\\green128\\blue0;\\red1\\green2\\blue3;}\\cf0 a\\cf1 b}")
        << QStringLiteral("a{#008000}b{#010203}");
    // The table has two entries, so index 7 falls back to the automatic colour.
    QTest::newRow("colour index out of range is auto")
        << QByteArray("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf7 a}") << QStringLiteral("a");
    // \ql gives left alignment, which shows no bracket; \pard also returns to left.
    QTest::newRow("alignments") << QByteArray("{\\rtf1 \\qc c\\par\\qr r\\par\\qj j\\par\\ql l\\par\\pard d}")
                                << QStringLiteral("[c]c\n[r]r\n[j]j\nl\nd");
    // The alignment in force at \par decides, even when set after the text.
    QTest::newRow("alignment in force at the par")
        << QByteArray("{\\rtf1 \\pard x\\qc\\par\\pard y}") << QStringLiteral("[c]x\ny");
    // Without \pard, \qc carries into the next paragraph.
    QTest::newRow("paragraph formatting lasts until pard")
        << QByteArray("{\\rtf1 \\qc x\\par y}") << QStringLiteral("[c]x\n[c]y");
    QTest::newRow("alignment of an unterminated last paragraph")
        << QByteArray("{\\rtf1 \\pard\\qr x}") << QStringLiteral("[r]x");
    // Paragraph formatting also ends with its group, so "b" is left aligned.
    QTest::newRow("paragraph state restored by group")
        << QByteArray("{\\rtf1 {\\qc a\\par}b\\par}") << QStringLiteral("[c]a\nb");
    // Each run inside \fldrslt keeps its own bold, and all of them get the link.
    QTest::newRow("hyperlink result keeps its own formatting")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"h\"}{\\fldrslt {\\b x}y}}}")
        << QStringLiteral("x{b,link=h}y{link=h}");
    // \dbch, \loch and \plain decide whether the associated \ab and \ai apply to a run.
    QTest::newRow("bold and italic of double-byte text")
        << QByteArray("{\\rtf1 {\\b w\\dbch\\ab\\ai d}{\\dbch\\ab\\ai e\\loch l}{\\ab\\ai\\plain\\dbch p}}")
        << QStringLiteral("w{b}de{b,i}lp");
    // \afs20 outside \dbch leaves "d" at the default size.
    QTest::newRow("size of double-byte text")
        << QByteArray("{\\rtf1 {\\fs36 a}{\\fs36\\dbch\\afs36 b\\loch c}{\\afs20 d}}")
        << QStringLiteral("abc{18pt}d");
    // The \pard\plain\b inside \listtext stays in that group, so "x" is back to default.
    QTest::newRow("list text scoped")
        << QByteArray("{\\rtf1 {\\listtext\\pard\\plain\\b 1.\\tab}x}") << QStringLiteral("1.<tab>{b}x");
}

void TestRtfReader::formatting()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(readDescribed(rtf), expected);
}

// Picture data in hex or \bin; formats Qt cannot decode are left out without losing the text.
void TestRtfReader::pictureFormats_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("images");
    QTest::addColumn<QString>("text");

    // One 4 x 3 image is encoded three ways; every row with a picture must decode back to 4 x 3.
    QImage img = testImage(4, 3);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    QByteArray jpeg;
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "JPEG");
    }
    QByteArray bmp;
    {
        QBuffer b(&bmp);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "BMP");
    }
    const QByteArray dib = bmp.mid(14); // a DIB is a BMP without its file header

    // Only this row gives \picw and \pich; the others leave them out, and the size still comes
    // from the data.
    QTest::newRow("png hex") << (QByteArray("{\\rtf1 a{\\pict\\pngblip\\picw4\\pich3 ") + png.toHex() + "}b}")
                             << 1 << QStringLiteral("a<img>b");
    // Hex may be upper case and broken by a CR LF, which is skipped inside the data.
    QTest::newRow("png hex across lines, upper case")
        << (QByteArray("{\\rtf1 {\\pict\\pngblip\r\n") + png.toHex().toUpper().insert(10, "\r\n") + "}}") << 1
        << QStringLiteral("<img>");
    // \bin with the byte count takes that many raw bytes after the space.
    QTest::newRow("png as bin") << (QByteArray("{\\rtf1 {\\pict\\pngblip\\bin") +
                                    QByteArray::number(png.size()) + ' ' + png + "}x}")
                                << 1 << QStringLiteral("<img>x");
    QTest::newRow("jpeg") << (QByteArray("{\\rtf1 {\\pict\\jpegblip ") + jpeg.toHex() + "}}") << 1
                          << QStringLiteral("<img>");
    QTest::newRow("dib") << (QByteArray("{\\rtf1 {\\pict\\dibitmap0 ") + dib.toHex() + "}}") << 1
                         << QStringLiteral("<img>");
    // Metafiles and EMF are not decoded: the picture is dropped and the text around it stays.
    QTest::newRow("metafile skipped")
        << QByteArray("{\\rtf1 a{\\pict\\wmetafile8 0100090000}b}") << 0 << QStringLiteral("ab");
    QTest::newRow("emf skipped") << QByteArray("{\\rtf1 a{\\pict\\emfblip 0100}b}") << 0
                                 << QStringLiteral("ab");
    // A PNG signature followed by nothing valid decodes to nothing, and the text survives.
    QTest::newRow("corrupt png skipped")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a0000}b}") << 0 << QStringLiteral("ab");
    // A picture inside a skipped \* destination is skipped with it.
    QTest::newRow("picture inside a skipped destination")
        << (QByteArray("{\\rtf1 {\\*\\x{\\pict\\pngblip ") + png.toHex() + "}}ok}") << 0
        << QStringLiteral("ok");
    // The \*\blipuid group is ignored, and the hex after it is the picture.
    QTest::newRow("blipuid group inside the picture")
        << (QByteArray("{\\rtf1 {\\pict\\pngblip{\\*\\blipuid 0123456789abcdef}") + png.toHex() + "}}") << 1
        << QStringLiteral("<img>");
}

void TestRtfReader::pictureFormats()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, images);
    QFETCH(QString, text);
    QTextDocument doc;
    Rtf::read(rtf, &doc);
    QCOMPARE(describe(&doc), text);
    QCOMPARE(doc.toPlainText().count(QChar::ObjectReplacementCharacter), images);
    if (images == 0)
        return;
    QTextImageFormat f;
    // Only the first block is searched; every row with a picture has it there.
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            f = it.fragment().charFormat().toImageFormat();
    }
    const QImage img = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    QCOMPARE(img.size(), QSize(4, 3));
    if (!rtf.contains("jpegblip")) // lossy
        QCOMPARE(img.pixel(3, 2), testImage(4, 3).pixel(3, 2));
}

void TestRtfReader::replacesPreviousContent()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old\ntext"));
    // Undo is on before reading, so the test can see that reading neither turns it off nor leaves
    // an undo step.
    doc.setUndoRedoEnabled(true);
    QVERIFY(Rtf::read("{\\rtf1 new}", &doc));
    // The new content replaces the old fully, both old paragraphs gone.
    QCOMPARE(paragraphs(&doc), QStringList{QStringLiteral("new")});
    QVERIFY(doc.isUndoRedoEnabled());
    QVERIFY(!doc.isUndoAvailable()); // reading is not an edit the user can undo
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
