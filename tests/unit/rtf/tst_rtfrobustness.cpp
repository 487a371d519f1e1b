// Damaged and hostile input: the reader returns quickly, without crashing, with the text it could
// read; data that is not RTF at all is shown as plain text.
#include "common/rtf/rtfcodec.h"
#include "tests/unit/rtf/rtftestutil.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace RtfTest;

namespace
{
// Generous for a loaded CI machine; a correct reader needs a small fraction of it.
constexpr qint64 kMaxMillis = 3000;

// Concatenates `unit` `count` times. The reserve avoids repeated reallocation in the rows that
// repeat a unit 100000 or 500000 times. For example, repeated("{", 3) gives "{{{".
QByteArray repeated(const QByteArray& unit, int count)
{
    QByteArray out;
    out.reserve(unit.size() * count);
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

// Fills `size` bytes from a generator seeded with `seed`, so the same seed always gives the same
// junk and a failing run can be repeated exactly.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = static_cast<char>(rng.bounded(256));
    return out;
}

// A mixed-format message of about `bytes` bytes in the shape word processors write.
QByteArray largeMessage(int bytes)
{
    // The header declares a font table with fonts 0 and 1 and a colour table whose entry 1 is red.
    // The body's \f1 and \cf1 refer to these entries.
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                   "{\\f1\\froman\\fcharset0 Times New Roman;}}{\\colortbl;\\red192\\green0\\blue0;}\r\n");
    int i = 0;
    // Whole paragraphs are appended until the size reaches `bytes`, so the result overshoots by
    // less than one paragraph. The top-level group is closed only after the loop.
    while (rtf.size() < bytes) {
        rtf += "\\pard\\qj\\f0\\fs20 Paragraph ";
        rtf += QByteArray::number(++i);
        rtf += ": {\\b bold words} and {\\i italic \\'e4\\'f6\\'fc} then {\\ul\\cf1 red underlined}, "
               "\\u937?\\u8364? plain text that goes on for a while to fill the line\\tab x\\line "
               "{\\f1\\fs28 larger serif text} end.\\par\r\n";
    }
    rtf += "}";
    return rtf;
}
} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name without that suffix.
class TestRtfRobustness : public QObject
{
    Q_OBJECT

private slots:
    void malformed_data();
    void malformed();
    void binaryJunk();
    void truncationGivesPrefix_data();
    void truncationGivesPrefix();
    void mutatedFixtures();
    void notRtf_data();
    void notRtf();
    void largeMessageIsFast();
};

// Each row pairs damaged RTF with strings that must appear in the plain text read back. An empty
// list only requires that reading reports success within the time limit.
void TestRtfRobustness::malformed_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("present");

    const QByteArray head("{\\rtf1\\ansi ");
    QTest::newRow("unclosed groups") << head + "{\\b one{\\i two\\par three"
                                     << QStringList{"one", "two", "three"};
    // Text after the top-level group has closed is not required, so this row checks only "one".
    QTest::newRow("closing braces too many: the document ends with its own group")
        << head + "one}}}} two} three" << QStringList{"one"};
    QTest::newRow("truncated in control word") << head + "text\\pa" << QStringList{"text"};
    QTest::newRow("truncated after backslash") << head + "text\\" << QStringList{"text"};
    QTest::newRow("truncated in hex escape") << head + "text\\'e" << QStringList{"text"};
    QTest::newRow("truncated in unicode skip")
        << head + "text\\u937" << QStringList{QString::fromUtf8("textΩ")};
    QTest::newRow("truncated in picture") << head + "text{\\pict\\pngblip 89504e47" << QStringList{"text"};
    QTest::newRow("truncated in font table") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Ari") << QStringList{};
    QTest::newRow("truncated star") << head + "text{\\*" << QStringList{"text"};
    QTest::newRow("only the signature") << QByteArray("{\\rtf") << QStringList{};
    // The control words end at the following space and add no text, so the three words are
    // expected joined as "bignegzero".
    QTest::newRow("huge font size") << head + "\\fs999999999999 big\\fs-5 neg\\fs0 zero"
                                    << QStringList{"bignegzero"};
    // Only "a" is checked. The rest of the row just has to be read successfully and within the
    // time limit despite its out-of-range numbers.
    QTest::newRow("huge numbers everywhere")
        << head + "\\cf99999999999\\f-99999999999\\uc99999999999 a\\ansicpg999999999999 b\\deff99999999 c"
                  "{\\colortbl\\red99999999999;}\\cf0 d\\li-99999999999999999999999999 e"
        << QStringList{"a"};
    QTest::newRow("huge unicode values")
        << head + "\\u99999999999 ?a\\u-99999999999 ?b\\u1114112 ?c" << QStringList{"a", "b", "c"};
    // With a huge \bin length only "before" is required. A negative length must not consume
    // "after".
    QTest::newRow("huge bin length") << head + "before\\bin99999999999999 after" << QStringList{"before"};
    QTest::newRow("negative bin length") << head + "before\\bin-5 after" << QStringList{"before", "after"};
    QTest::newRow("huge picture goal")
        << head + "{\\pict\\pngblip\\picwgoal2147483647\\pichgoal2147483647\\picscalex2147483647 00}ok"
        << QStringList{"ok"};
    QTest::newRow("very long control word")
        << head + "\\" + QByteArray(100000, 'x') + " after" << QStringList{"after"};
    QTest::newRow("very long number")
        << head + "\\fs" + QByteArray(100000, '9') + " after" << QStringList{"after"};

    // 100000 levels of nesting test that depth alone does not stop the reader from producing the
    // text inside and after the groups.
    const QByteArray deep = repeated("{", 100000) + "deep text" + repeated("}", 100000);
    QTest::newRow("100000 nested groups") << head + deep + " after}" << QStringList{"deep text", "after"};
    QTest::newRow("100000 unclosed groups")
        << head + repeated("{", 100000) + "deep text" << QStringList{"deep text"};
    QTest::newRow("100000 nested groups changing state")
        << head + repeated("{\\b x{\\b0 y", 50000) + "deep" + repeated("}}", 50000) + "after}"
        << QStringList{"deep", "after"};
    // Groups opened with \* and an unknown word are skipped destinations, so only "shown", outside
    // all of them, is required.
    QTest::newRow("100000 nested skipped destinations")
        << head + repeated("{\\*\\x ", 100000) + "hidden" + repeated("}", 100000) + "shown}"
        << QStringList{"shown"};
    // Each field nests the next inside its \fldrslt group, so the 20000 result letters must come
    // out as one unbroken run of "a".
    QTest::newRow("100000 nested fields")
        << head + repeated("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt a", 20000) +
               repeated("}}", 20000) + "}"
        << QStringList{QString(20000, QLatin1Char('a'))};
    QTest::newRow("many paragraphs") << head + repeated("p\\par ", 100000) + "last}" << QStringList{"last"};
    // Each backslash-quote is a hex escape followed by another backslash instead of hex digits.
    QTest::newRow("many broken hex escapes") << head + repeated("\\'", 500000) + "end}" << QStringList{"end"};
    QTest::newRow("many stars") << head + "{" + repeated("\\*", 100000) + " x}end}" << QStringList{"end"};
    QTest::newRow("nul bytes") << head + QByteArray(1000, '\0') + "after}" << QStringList{"after"};
}

// Reading must report success and finish within kMaxMillis, and the plain text must contain every
// expected string of the row.
void TestRtfRobustness::malformed()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, present);
    QTextDocument doc;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(Rtf::read(rtf, &doc));
    // The elapsed time is used as the failure message, so a slow run reports how slow it was.
    QVERIFY2(timer.elapsed() < kMaxMillis, qPrintable(QString::number(timer.elapsed())));
    const QString text = doc.toPlainText();
    for (const QString& p : present)
        QVERIFY2(text.contains(p), qPrintable(p + QLatin1String(" not in ") + text.left(200)));
}

// Eight fixed seeds give repeatable 256 KiB blocks of random bytes after a valid signature and one
// visible word.
void TestRtfRobustness::binaryJunk()
{
    for (quint32 seed = 1; seed <= 8; ++seed) {
        const QByteArray rtf = "{\\rtf1 visible " + randomBytes(256 * 1024, seed);
        QTextDocument doc;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(Rtf::read(rtf, &doc));
        QVERIFY(timer.elapsed() < kMaxMillis);
        // Only the prefix is checked, because the random bytes may decode to anything.
        QVERIFY(doc.toPlainText().startsWith(QLatin1String("visible ")));
        // Whatever came out can be written and read again.
        QTextDocument again;
        // Writing whatever was read and reading it back must keep both the plain text and the
        // paragraph count.
        QVERIFY(Rtf::read(Rtf::write(&doc), &again));
        QCOMPARE(again.toPlainText(), doc.toPlainText());
        QCOMPARE(again.blockCount(), doc.blockCount());
    }
}

// Reading stops where the data stops: a file cut between two tokens shows the start of the text.
void TestRtfRobustness::truncationGivesPrefix_data()
{
    // Each row names a fixture file, which the test loads with readFixture.
    QTest::addColumn<QString>("name");
    QTest::newRow("rich edit") << QStringLiteral("richedit_basic.rtf");
    QTest::newRow("word processor") << QStringLiteral("word_document.rtf");
    QTest::newRow("office suite") << QStringLiteral("libreoffice_document.rtf");
    QTest::newRow("unicode") << QStringLiteral("unicode_skip.rtf");
}

void TestRtfRobustness::truncationGivesPrefix()
{
    QFETCH(QString, name);
    const QByteArray full = readFixture(name);
    QTextDocument doc;
    // The full read is the reference that every truncated read must be a prefix of. Object
    // replacement characters, one per picture, are removed so that a cut inside a picture cannot
    // break the comparison.
    Rtf::read(full, &doc);
    const QString fullText = doc.toPlainText().remove(QChar::ObjectReplacementCharacter);
    int cuts = 0;
    // Starting at 5 always keeps the five signature bytes "{\rtf". Only positions just before a
    // backslash or brace are cut, so each cut falls between tokens.
    for (qsizetype cut = 5; cut < full.size(); ++cut) {
        const char next = full.at(cut);
        if (next != '\\' && next != '{' && next != '}')
            continue; // a cut inside a control word makes a different word
        ++cuts;
        // `doc` is reused. The notRtf test shows that read replaces earlier content.
        Rtf::read(full.left(cut), &doc);
        QString text = doc.toPlainText().remove(QChar::ObjectReplacementCharacter);
        if (text.endsWith(QChar::ReplacementCharacter))
            text.chop(1); // the first half of a surrogate pair whose second half was cut off
        QVERIFY2(fullText.startsWith(text),
                 qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(text.right(40))));
    }
    // Makes sure the fixture offers enough token boundaries that the loop really tested something.
    QVERIFY(cuts > 50);
}

// Random damage to real documents never crashes or hangs the reader, and the writer keeps the text
// that was read.
void TestRtfRobustness::mutatedFixtures()
{
    const QStringList names{QStringLiteral("richedit_basic.rtf"), QStringLiteral("word_document.rtf"),
                            QStringLiteral("libreoffice_document.rtf"), QStringLiteral("codepages.rtf")};
    // Bytes that carry meaning in RTF syntax, handed to mutated as material for its random
    // changes.
    const QByteArray special("{}\\'*0123456789 \r\n");
    // A fixed seed makes the 400 damaged inputs, 100 rounds for each of 4 fixtures, the same on
    // every run.
    QRandomGenerator rng(20240601);
    for (const QString& name : names) {
        const QByteArray original = readFixture(name);
        for (int round = 0; round < 100; ++round) {
            const QByteArray data = mutated(original, rng, special, 20, 50, 200);
            QTextDocument doc;
            QElapsedTimer timer;
            timer.start();
            // The return value is ignored because damaged data may or may not still count as RTF.
            // Only the time limit and the stability of a second round are checked.
            Rtf::read(data, &doc);
            QVERIFY(timer.elapsed() < kMaxMillis);
            // Whatever was read survives being written and read again.
            QTextDocument again;
            Rtf::read(Rtf::write(&doc), &again);
            QCOMPARE(again.toPlainText(), doc.toPlainText());
        }
    }
}

// Each row gives the input bytes, whether read should report RTF, and the exact plain text
// expected afterwards.
void TestRtfRobustness::notRtf_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("isRtf");
    QTest::addColumn<QString>("text");

    // All three line-end styles become paragraph breaks, which toPlainText shows as "\n".
    QTest::newRow("plain lines, CRLF, LF and CR")
        << QByteArray("one\r\ntwo\nthree\rfour") << false << QStringLiteral("one\ntwo\nthree\nfour");
    // Non-RTF bytes here are read as Windows-1252, as the expected string shows: 0x80 becomes €,
    // 0xE9 becomes é, and 0x93 and 0x94 become curly quotes.
    QTest::newRow("Windows-1252 bytes")
        << QByteArray("\x80 caf\xe9 \x93q\x94") << false << QString::fromUtf8("€ café “q”");
    // The explicit length 7 keeps the embedded NUL byte, which the C-string constructor would
    // otherwise stop at.
    QTest::newRow("control bytes and DEL dropped") << QByteArray("a\x01"
                                                                 "b\x7f"
                                                                 "c\x00"
                                                                 "d",
                                                                 7)
                                                   << false << QStringLiteral("abcd");
    // The signature counts only at the very start and only in lower case. The following rows show
    // that leading white space and a UTF-8 byte order mark are still allowed, and that the version
    // digit is optional.
    QTest::newRow("RTF-like text not at the start")
        << QByteArray("note {\\rtf1 x}") << false << QStringLiteral("note {\\rtf1 x}");
    QTest::newRow("upper case signature")
        << QByteArray("{\\RTF1 x}") << false << QStringLiteral("{\\RTF1 x}");
    QTest::newRow("empty") << QByteArray() << false << QString();
    QTest::newRow("white space before the signature")
        << QByteArray("\r\n  {\\rtf1 x}") << true << QStringLiteral("x");
    QTest::newRow("byte order mark before the signature")
        << QByteArray("\xef\xbb\xbf{\\rtf1 x}") << true << QStringLiteral("x");
    QTest::newRow("signature without version") << QByteArray("{\\rtf x}") << true << QStringLiteral("x");
}

void TestRtfRobustness::notRtf()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, isRtf);
    QFETCH(QString, text);
    QTextDocument doc;
    // Starting from "previous" checks that read replaces old content both when the data is RTF and
    // when it is shown as plain text, including the empty case.
    doc.setPlainText(QStringLiteral("previous"));
    QCOMPARE(Rtf::read(data, &doc), isRtf);
    QCOMPARE(doc.toPlainText(), text);
}

void TestRtfRobustness::largeMessageIsFast()
{
    // About 5 MiB of data, built in word-processor style by largeMessage.
    const QByteArray rtf = largeMessage(5 * 1024 * 1024);
    QTextDocument doc;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(Rtf::read(rtf, &doc));
    const qint64 ms = timer.elapsed();
    qInfo("read %lld bytes in %lld ms", static_cast<long long>(rtf.size()), static_cast<long long>(ms));
    // More than 10000 paragraphs shows that the whole message was read, not just a prefix.
    QVERIFY(doc.blockCount() > 10000);
    // The final \par leaves an empty last block, so the block before it must hold the end of the
    // last generated paragraph.
    QVERIFY(doc.lastBlock().previous().text().endsWith(QLatin1String("larger serif text end.")));
    // Instrumented builds (sanitizers) check the result, not the time.
    if (!qEnvironmentVariableIsSet("TIDINGS_NO_TIMING"))
        QVERIFY2(ms < kMaxMillis, qPrintable(QString::number(ms)));
}

// QTEST_MAIN provides main, which runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestRtfRobustness)
#include "tst_rtfrobustness.moc"
