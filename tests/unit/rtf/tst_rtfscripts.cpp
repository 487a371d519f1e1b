// Text in several scripts and code pages: the associated fonts and sizes of each script, the East
// Asian double-byte code pages written as \'hh pairs, and the symbol fonts' characters.
#include "common/rtf/rtfcodec.h"
#include "tests/unit/rtf/rtftestutil.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace RtfTest;

namespace
{
// "text=family" for each run of the first paragraph.
QStringList familiesOf(const QByteArray& rtf)
{
    // The result of Rtf::read is not checked here, so input that fails to parse shows up only as a
    // list that differs from the expected one.
    QTextDocument doc;
    Rtf::read(rtf, &doc);
    QStringList out;
    // doc.begin() is the first block, and its iterator yields one fragment per run of characters
    // that share a format, so the list has one entry per formatting change in the first paragraph
    // only.
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it) {
        const QStringList f = it.fragment().charFormat().fontFamilies().toStringList();
        // value(0) returns an empty string when the format names no family, so such a run appears
        // as "text=" instead of failing the lookup.
        out << it.fragment().text() + QLatin1Char('=') + f.value(0);
    }
    return out;
}
} // namespace

// Each *_data function fills rows for the slot of the same name; symbolFonts has no check of its
// own and runs doubleByte's check on its own rows.
class TestRtfScripts : public QObject
{
    Q_OBJECT

private slots:
    void officeDocument_data();
    void officeDocument();
    void scriptSizes_data();
    void scriptSizes();
    void scriptFonts_data();
    void scriptFonts();
    void doubleByte_data();
    void doubleByte();
    void fontNameInDoubleByte();
    // symbolFonts_data declares the same two columns as doubleByte_data, which lets doubleByte's
    // QFETCH calls work on its rows.
    void symbolFonts_data();
    void symbolFonts();
};

// An office suite's document with text in three scripts, each sized on its own (made from
// office_scripts.fodt): Korean, full-width letters and the quote before them in a \dbch run take the
// East Asian size, Arabic and Hebrew the right-to-left size and style, the rest the Latin one.
void TestRtfScripts::officeDocument_data()
{
    // paragraph selects one line of the fixture's described text; in expected, a {…} marker
    // follows the run whose size and style it gives, as describe's "second version{b}" in the
    // writer tests shows for a bold run after a plain one.
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sizes of three scripts")
        << 0 << QString::fromUtf8("Latin 한국어 “{18pt}quoted” ＡＢＣ {18pt}العربية{10pt} {18pt}end");
    QTest::newRow("bold and size of Latin text, neither of East Asian text, italic Hebrew")
        << 1 << QString::fromUtf8("Big {b,20pt}日本語 {9pt}small {b,20pt}עברית{i,16pt} {9pt}x{b,20pt}");
    QTest::newRow("Arabic without a script word of its own, after a paragraph that ends in \\dbch")
        << 2 << QString::fromUtf8("Plain 한국어 text {11pt}العربية{9pt} end{11pt}");
}

void TestRtfScripts::officeDocument()
{
    QFETCH(int, paragraph);
    QFETCH(QString, expected);
    // The fixture is read again for every row, and the described text is split at line ends so
    // that each index picks one paragraph.
    const QStringList lines = readDescribed(readFixture(QStringLiteral("office_scripts.rtf"))).split(u'\n');
    // Checked first so that a fixture with fewer paragraphs fails the row rather than indexing
    // past the end of the list.
    QVERIFY(paragraph < lines.size());
    QCOMPARE(lines.at(paragraph), expected);
}

// The size (and bold and italic) of each run comes from the script it is in.
void TestRtfScripts::scriptSizes_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // \afs20 belongs to \rtlch; the later \ltrch\dbch\fs28 gives 28 half-points, 14pt, to both the
    // Korean letter and the quote, so the associated size does not spill into the double-byte run.
    QTest::newRow("\\afs under \\rtlch is not the size of double-byte text")
        << QByteArray("{\\rtf1 {\\rtlch\\afs20 \\ltrch\\dbch\\fs28 \\u54620?\\u8220?}}")
        << QString::fromUtf8("한“{14pt}");
    // \afs36 after \dbch gives the Korean letter 36 half-points, 18pt, while the "a" after \loch
    // does not take that size.
    QTest::newRow("\\afs under \\dbch sizes the double-byte text only")
        << QByteArray("{\\rtf1 {\\rtlch\\afs20 \\ltrch\\loch\\fs24\\dbch\\afs36\\loch a\\dbch \\u54620?}}")
        << QString::fromUtf8("a한{18pt}");
    // The \loch text "x1 " keeps \fs20, 10pt, and the East Asian character after it takes the 18pt
    // of \afs36 under \dbch, although no \dbch comes between them.
    QTest::newRow("Latin letters and digits in a \\loch run after East Asian text")
        << QByteArray("{\\rtf1 \\dbch\\afs36\\loch\\fs20 x1 \\u26085?}")
        << QString::fromUtf8("x1 {10pt}日{18pt}");
    QTest::newRow("East Asian characters whatever the script word")
        << QByteArray("{\\rtf1 \\dbch\\afs36\\loch\\fs20 \\u26085?\\u-255?}")
        << QString::fromUtf8("日！{18pt}");
    // The run is \ltrch with \fs24, yet the two Arabic letters take \afs20, 10pt, from \rtlch; the
    // Latin text carries no marker of that size.
    QTest::newRow("right-to-left text of a left-to-right run takes the associated size")
        << QByteArray("{\\rtf1 {\\rtlch\\fcs1 \\af0\\afs20 \\ltrch\\fcs0 \\fs24 Latin \\u1575?\\u1604?}}")
        << QStringLiteral("Latin ") + QChar(0x0627) + QChar(0x0644) + QStringLiteral("{10pt}");
    // \ansicpg1256 and \fcharset178 make the two escaped bytes the letters in the expected string,
    // and the \fs20 given after \rtlch also holds for " x" after \ltrch, so both form one 10pt
    // run.
    QTest::newRow("rich edit: \\fs after \\rtlch for the Arabic run and the text after it")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1256{\\fonttbl{\\f0\\fcharset178 Arial;}}\\f0\\rtlch\\fs20 "
                      "\\'c7\\'e1\\ltrch  x}")
        << (QString(QChar(0x0627)) + QChar(0x0644) + QStringLiteral(" x{10pt}"));
    // \ab and \afs32 under \rtlch make the Hebrew letter bold and 16pt, while \b and \fs28 under
    // \ltrch make the Latin text bold and 14pt.
    QTest::newRow("Word: \\ab and \\afs under \\rtlch, \\b and \\fs under \\ltrch")
        << QByteArray("{\\rtf1 \\rtlch\\fcs1 \\ab\\af0\\afs32 \\ltrch\\fcs0 \\b\\fs28 Head \\u1488?}")
        << (QStringLiteral("Head {b,14pt}") + QChar(0x05D0) + QStringLiteral("{b,16pt}"));
    // \ai under \rtlch applies to the Hebrew letter, and \ai0 under \dbch leaves the East Asian
    // character with no marker, so one script's italic does not reach another's.
    QTest::newRow("the associated italic of one script only")
        << QByteArray("{\\rtf1 \\rtlch\\ai \\ltrch\\dbch\\ai0\\loch a\\u1488?\\u26085?}")
        << (QStringLiteral("a") + QChar(0x05D0) + QStringLiteral("{i}") + QChar(0x65E5));
    // \plain comes after both \afs values, so neither character keeps a size and neither gets a
    // marker.
    QTest::newRow("\\plain forgets the scripts' properties")
        << QByteArray("{\\rtf1 \\dbch\\afs40\\rtlch\\afs10\\plain \\u26085?\\u1488?}")
        << (QString(QChar(0x65E5)) + QChar(0x05D0));
    // The 20pt from \afs40 ends with its group, so the character after the closing brace has no
    // marker.
    QTest::newRow("a group restores them")
        << QByteArray("{\\rtf1 {\\dbch\\afs40 \\u26085?}\\u26412?}")
        << (QString(QChar(0x65E5)) + QStringLiteral("{20pt}") + QChar(0x672C));
    QTest::newRow("a combining mark stays with its letter")
        << QByteArray("{\\rtf1 \\dbch\\afs40\\loch\\fs20 \\u26085?\\u769?a}")
        << (QString(QChar(0x65E5)) + QChar(0x0301) + QStringLiteral("{20pt}a{10pt}"));
}

void TestRtfScripts::scriptSizes()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    // readDescribed turns the whole document into text with {…} markers, so the row compares both
    // characters and formatting in one string.
    QCOMPARE(readDescribed(rtf), expected);
}

// Fonts of the scripts: \f for the run's own script, \af for the script named before it.
void TestRtfScripts::scriptFonts_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("expected");
    // Each font is named after the script it is given for, so the family reported for a run shows
    // which script word chose it.
    const QByteArray fonts("{\\fonttbl{\\f0 Latin;}{\\f1 High;}{\\f2 Asian;}{\\f3 Complex;}}");
    // \af3 under \rtlch, \af1 under \hich and \af2 under \dbch set the script fonts, and \f0 after
    // \loch sets the run's own; the Latin text, the East Asian character and the Hebrew letter
    // each report a different family.
    QTest::newRow("Word's low-ANSI run")
        << QByteArray("{\\rtf1" + fonts +
                      "\\rtlch\\af3 \\ltrch\\hich\\af1\\dbch\\af2\\loch\\f0 ab "
                      "\\u26085?\\u1488?}")
        << QStringList{QStringLiteral("ab =Latin"), QString(QChar(0x65E5)) + QStringLiteral("=Asian"),
                       QString(QChar(0x05D0)) + QStringLiteral("=Complex")};
    // In a \dbch run \f2 is the run's own font, so the East Asian character takes it and the \af
    // values of the other scripts are not used.
    QTest::newRow("Word's double-byte run")
        << QByteArray("{\\rtf1" + fonts + "\\loch\\af0\\hich\\af1\\dbch\\f2 \\u26085?}")
        << QStringList{QString(QChar(0x65E5)) + QStringLiteral("=Asian")};
    // \loch is both the script that \f0 was given under and the last script word, so "x" reports
    // Latin although \dbch\af2 came between them.
    QTest::newRow("office suite's run")
        << QByteArray("{\\rtf1" + fonts + "{\\rtlch\\af3 \\ltrch\\hich\\af1\\loch\\f0\\dbch\\af2\\loch x}}")
        << QStringList{QStringLiteral("x=Latin")};
    // The escaped byte comes after \hich, so it takes \af1, the font given under \hich, not the
    // run's \f0.
    QTest::newRow("high-ANSI run") << QByteArray("{\\rtf1" + fonts + "\\loch\\f0\\hich\\af1\\hich \\'e9}")
                                   << QStringList{QString(QChar(0xE9)) + QStringLiteral("=High")};
    // With only \f1 set, the East Asian character has no script font of its own and reports the
    // run's family.
    QTest::newRow("a script without a font of its own takes the run's")
        << QByteArray("{\\rtf1" + fonts + "\\f1 \\u26085?}")
        << QStringList{QString(QChar(0x65E5)) + QStringLiteral("=High")};
}

void TestRtfScripts::scriptFonts()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, expected);
    // familiesOf looks only at the first paragraph, which is all these rows contain.
    QCOMPARE(familiesOf(rtf), expected);
}

// Double-byte code pages declared by \ansicpg, a font's \fcharset or \cpg, with the lead and trail
// byte in \'hh escapes, the trail as a plain character, or escaped with a backslash.
void TestRtfScripts::doubleByte_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // The two-character expectation is shared by the rows below that decode the same pair of
    // characters.
    const QString nihon = QString::fromUtf8("日本");
    // \ansicpg932 alone makes escaped bytes double-byte: four escapes give two characters.
    QTest::newRow("\\ansicpg932") << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b}") << nihon;
    // The document code page is 1252, but \f1's \fcharset128 makes its bytes double-byte; after
    // \f0 the single escape reads through 1252 again.
    QTest::newRow("\\fcharset128 in an ANSI document")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 A;}{\\f1\\fcharset128 G;}}\\f1 \\'93\\'fa\\f0 "
               "\\'e9}")
        << QString::fromUtf8("日é");
    // \cpg on the font names the code page directly, with no \fcharset.
    QTest::newRow("\\cpg936") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\cpg936 S;}}\\f0 \\'d6\\'d0\\'ce\\'c4}")
                              << QString::fromUtf8("中文");
    QTest::newRow("\\fcharset134 GBK")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset134 S;}}\\f0 \\'d6\\'d0}") << QString::fromUtf8("中");
    QTest::newRow("\\fcharset136 Big5")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset136 M;}}\\f0 \\'a4\\'a4}") << QString::fromUtf8("中");
    QTest::newRow("\\fcharset129 Korean")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset129 B;}}\\f0 \\'c7\\'d1}") << QString::fromUtf8("한");
    // Under \mac with \ansicpg10001 the escaped pair gives one character, the space stays, and the
    // lone \'fd is one character by itself.
    QTest::newRow("Macintosh Japanese")
        << QByteArray("{\\rtf1\\mac\\ansicpg10001 \\'93\\'fa \\'fd}") << QString::fromUtf8("日 ©");
    // Each lead byte is escaped and its trail is a plain letter; every pair still gives one
    // character.
    QTest::newRow("trail byte as a plain character")
        << QByteArray("{\\rtf1\\ansicpg932 \\'83e\\'83X\\'83g}") << QString::fromUtf8("テスト");
    QTest::newRow("trail byte escaped with a backslash")
        << QByteArray("{\\rtf1\\ansicpg932 \\'83\\\\\\'96\\{}") << QString::fromUtf8("ソ本");
    // The CR LF between the two escapes is skipped, so lead and trail still join.
    QTest::newRow("pair split by a line end")
        << QByteArray("{\\rtf1\\ansicpg932 \\'93\r\n\\'fa}") << QString::fromUtf8("日");
    // Bytes in the single-byte katakana range stand alone, so two escapes give two characters.
    QTest::newRow("single-byte katakana")
        << QByteArray("{\\rtf1\\ansicpg932 \\'b6\\'c5}") << QString::fromUtf8("ｶﾅ");
    // A lead byte whose trail does not follow becomes U+FFFD; a control word, the end of its group
    // or a byte that cannot be a trail ends the wait, and the text after it is kept.
    QTest::newRow("lead byte before a control word")
        << QByteArray("{\\rtf1\\ansicpg932 a\\'93\\par b}") << QString::fromUtf8("a\uFFFD\nb");
    QTest::newRow("lead byte at the end of its group")
        << QByteArray("{\\rtf1\\ansicpg932 {a\\'93}b}") << QString::fromUtf8("a\uFFFDb");
    QTest::newRow("lead byte before a byte that is no trail")
        << QByteArray("{\\rtf1\\ansicpg932 \\'93 x}") << QString::fromUtf8("\uFFFD x");
    QTest::newRow("\\uc2 skips the pair")
        << QByteArray("{\\rtf1\\ansicpg932\\uc2 \\u26085\\'93\\'fa.}") << QString::fromUtf8("日.");
    QTest::newRow("\\uc1 ending inside a pair skips its trail too")
        << QByteArray("{\\rtf1\\ansicpg932\\uc1 \\u26085\\'93\\'fa\\u12486\\'83e.}")
        << QString::fromUtf8("日テ.");
    QTest::newRow("\\uc1 with a one-byte fallback")
        << QByteArray("{\\rtf1\\ansicpg932\\uc1 \\u26085?e}") << QString::fromUtf8("日e");
    // In code page 1252 \'93 and \'94 are single characters, not lead bytes, so "q" between them
    // is not taken as a trail.
    QTest::newRow("single-byte document unchanged")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252 \\'93q\\'94}") << QString::fromUtf8("“q”");
}

// Font names in the font table are in the font's own code page.
void TestRtfScripts::fontNameInDoubleByte()
{
    // The fixture's font table holds a font name as escaped bytes; the name must come out through
    // that font's own code page.
    QTextDocument doc;
    Rtf::read(readFixture(QStringLiteral("wordpad_japanese.rtf")), &doc);
    // Only the first fragment of the first block is looked at, which is where the named font is in
    // use.
    QCOMPARE(doc.begin().begin().fragment().charFormat().fontFamilies().toStringList(),
             QStringList{QString::fromUtf8("ＭＳ ゴシック")});
}

// Bytes of the Symbol and Wingdings fonts are the characters these fonts draw; other fonts of the
// symbol character set keep the bytes' Latin-1 values.
void TestRtfScripts::symbolFonts_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // \f1 and \f2 map their bytes to the characters the font draws, while \f3 has the same
    // \fcharset2 but keeps Latin-1 values.
    const QByteArray head(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}{\\f2\\fcharset2 Wingdings;}"
        "{\\f3\\fcharset2 Marlett;}}");
    // The bullet byte is inside its own group, so the tab and "x" after the closing brace are back
    // in \f0 and unmapped.
    QTest::newRow("bullet") << head + "{\\f1\\'b7}\\tab x}" << QString::fromUtf8("•\tx");
    // Plain ASCII letters are mapped too, not only escaped bytes.
    QTest::newRow("Greek letters from ASCII") << head + "\\f1 abgDW}" << QString::fromUtf8("αβγΔΩ");
    QTest::newRow("signs") << head + "\\f1 \\'b3\\'b9\\'a5\\'d6\\'b4\\'ae\\'de}"
                           << QString::fromUtf8("≥≠∞√×→⇒");
    QTest::newRow("private-use character of the font")
        << head + "\\f1\\u-3913\\'b7}" << QString::fromUtf8("•");
    QTest::newRow("Wingdings bullets") << head + "\\f2 \\'a7\\'d8\\'fcJ}" << QString::fromUtf8("▪➢✔☺");
    QTest::newRow("Wingdings byte without a character here keeps its value")
        << head + "\\f2 A\\u-4031?}" << QStringLiteral("A") + QChar(0xF041);
    QTest::newRow("another symbol font") << head + "\\f3 a\\'b7}" << QString::fromUtf8("a·");
    // Mapping follows the current font: the "a" inside the \f1 group maps, the one after the group
    // does not.
    QTest::newRow("back to a text font") << head + "{\\f1 a}a}" << QString::fromUtf8("αa");
}

void TestRtfScripts::doubleByte()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument doc;
    // Unlike the size and font checks, this one also requires Rtf::read to report success.
    QVERIFY(Rtf::read(rtf, &doc));
    // Paragraphs are joined with "\n", which is how the expected strings write a paragraph break.
    QCOMPARE(paragraphs(&doc).join(u'\n'), expected);
}

// Runs on symbolFonts_data's rows because both data functions declare the columns rtf and
// expected.
void TestRtfScripts::symbolFonts()
{
    doubleByte(); // the same check, on the symbol fonts' rows
}

// QTEST_MAIN creates the application object a QTextDocument needs and then runs each private slot
// in order.
QTEST_MAIN(TestRtfScripts)
#include "tst_rtfscripts.moc"
