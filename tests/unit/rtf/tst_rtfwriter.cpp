// Writing RTF: the shape of the output that other readers depend on, and the file helpers.
#include "common/rtf/rtfcodec.h"
#include "common/rtf/rtftokenizer.h"
#include "tests/unit/rtf/rtftestutil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>
#include <functional>

using namespace RtfTest;

using DocFactory = std::function<void(QTextDocument*)>;
// Registers the std::function type so that a QTest column can hold it and each outputShape row can
// build its own document.
Q_DECLARE_METATYPE(DocFactory)

namespace
{
// writeText sets a 12pt default font, so the header ends with \fs24 (24 half-points) followed by
// CR LF, which body() looks for.
QByteArray writeText(const QString& text, const QString& style = QString())
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    DocMaker(&doc).run(text, style);
    return Rtf::write(&doc);
}

// The body after the header's "\pard\plain\f0\fs24" line.
QByteArray body(const QByteArray& rtf)
{
    // "\fs24\r\n" is 7 bytes, five for the word and two for the line end, so mid(at + 7) starts
    // right after it; without a match the whole output is returned and the comparison fails
    // showing everything.
    const qsizetype at = rtf.indexOf("\\fs24\r\n");
    return at < 0 ? rtf : rtf.mid(at + 7);
}

// Tokens with adjacent text runs joined, as a reader sees them.
QStringList tokens(const QByteArray& rtf)
{
    QStringList out;
    // The tokenizer is read until its End token; the loop condition stops there, so the End case
    // inside the switch is never reached.
    Rtf::Tokenizer t(rtf);
    for (Rtf::Token tok = t.next(); tok.type != Rtf::Token::End; tok = t.next()) {
        // tok.name holds a control word's name or, for Text tokens, the text itself, read here as
        // Latin-1.
        const QString name = QString::fromLatin1(tok.name.data(), static_cast<qsizetype>(tok.name.size()));
        QString s;
        switch (tok.type) {
        case Rtf::Token::GroupOpen:
            s = QStringLiteral("{");
            break;
        case Rtf::Token::GroupClose:
            s = QStringLiteral("}");
            break;
        case Rtf::Token::Word:
            // A word is rebuilt from its name and optional parameter, so a line break inside the
            // name or number would produce a different entry.
            s = QLatin1Char('\\') + name + (tok.hasParam ? QString::number(tok.param) : QString());
            break;
        case Rtf::Token::Symbol:
            s = QStringLiteral("\\%1").arg(QLatin1Char(tok.symbol));
            break;
        case Rtf::Token::HexByte:
            s = QStringLiteral("\\'%1").arg(tok.byte);
            break;
        case Rtf::Token::Text:
            // A Text token following an entry that is itself text (it begins with '"') is appended
            // to it, so text the tokenizer returns in several pieces compares as one.
            if (!out.isEmpty() && out.last().startsWith(QLatin1Char('"'))) {
                out.last() += name;
                // continue skips the append at the end of the loop because the text was already
                // added to the last entry.
                continue;
            }
            s = QLatin1Char('"') + name;
            break;
        case Rtf::Token::End:
            break;
        }
        out << s;
    }
    return out;
}
} // namespace

// Each check writes a document with Rtf::write and compares exact bytes or tokens, so any change
// to the writer's output form shows up here.
class TestRtfWriter : public QObject
{
    Q_OBJECT

private slots:
    void outputShape_data();
    void outputShape();
    void characters_data();
    void characters();
    void header();
    void formattingWords();
    void links_data();
    void links();
    void pictures();
    void missingPictureIsSkipped();
    void saveAndLoad();
    void fileErrors();
};

void TestRtfWriter::outputShape_data()
{
    QTest::addColumn<DocFactory>("make");
    // An empty document still has to produce a complete one-group file with the header.
    QTest::newRow("empty") << DocFactory([](QTextDocument*) {});
    // For 200 iterations every i divisible by 3 writes an italic 14pt coloured run and the others
    // a bold one, so font, size and colour change often and the output spans many lines.
    QTest::newRow("formatted paragraphs") << DocFactory([](QTextDocument* d) {
        DocMaker m(d);
        for (int i = 0; i < 200; ++i)
            m.run(QStringLiteral("word%1 ").arg(i), i % 3 ? "b" : "i,14pt,#102030").run(QStringLiteral("x "));
        m.paragraph(Qt::AlignRight).run("end");
    });
    // 3000 "a"s with no space make a single text run far longer than a line; the braces and
    // backslash, the characters outside 1252, the emoji, the tab and the line separator each need
    // an escape, and the 2000 Ω and 500 backslashes repeat them.
    QTest::newRow("long words and escapes") << DocFactory([](QTextDocument* d) {
        DocMaker(d).run(QString(3000, QLatin1Char('a')) + QString::fromUtf8("{}\\ä€Ω中😀\t\u2028") +
                        QString(2000, QChar(0x03A9)) + QString(500, QLatin1Char('\\')));
    });
    // Covers the link's field groups and the picture's hex data in the same output.
    QTest::newRow("picture and link") << DocFactory([](QTextDocument* d) {
        DocMaker(d).run("x", "link=http://example.org/").image(testImage(40, 30)).run("tail");
    });
}

// 7-bit, one group from "{\rtf1" to the final brace, CRLF lines of modest length, and no line
// break inside a control word, its parameter or an escape: the tokens are the same with the line
// breaks taken out.
void TestRtfWriter::outputShape()
{
    QFETCH(DocFactory, make);
    QTextDocument doc;
    make(&doc);
    const QByteArray rtf = Rtf::write(&doc);

    // Every document, even an empty one, starts with this header prefix.
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    QVERIFY(rtf.endsWith('}'));
    // Every byte is below 0x80, and below 0x20 only CR and LF are allowed.
    for (char c : rtf)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80 && (c >= 0x20 || c == '\r' || c == '\n'),
                 "not 7-bit text");

    // depth counts open groups; a close that brings it to zero must be the final byte, so the
    // output is a single group.
    int depth = 0;
    Rtf::Tokenizer t(rtf);
    for (Rtf::Token tok = t.next(); tok.type != Rtf::Token::End; tok = t.next()) {
        if (tok.type == Rtf::Token::GroupOpen)
            ++depth;
        else if (tok.type == Rtf::Token::GroupClose)
            QVERIFY(--depth > 0 || t.position() == rtf.size());
    }
    QCOMPARE(depth, 0);

    // Counting CR and LF against CR LF pairs shows there is no bare CR and no bare LF.
    QCOMPARE(rtf.count('\r'), rtf.count("\r\n"));
    QCOMPARE(rtf.count('\n'), rtf.count("\r\n"));
    // No line may exceed 260 bytes; on failure the message shows the first 80 bytes of the
    // offending line.
    for (const QByteArray& line : rtf.split('\n'))
        QVERIFY2(line.size() <= 260, line.left(80).constData());

    // Taking out every CR LF must leave the same tokens, which fails if a break fell inside a
    // word, its parameter or an escape.
    QByteArray joined = rtf;
    joined.replace("\r\n", "");
    QCOMPARE(tokens(rtf), tokens(joined));
}

void TestRtfWriter::characters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    // Each expected body starts with the paragraph's \pard and ends with the document's closing
    // brace.
    QTest::newRow("braces and backslash") << QStringLiteral("{a}\\") << QByteArray("\\pard\\{a\\}\\\\}");
    QTest::newRow("tab and line break")
        << QStringLiteral("a\tb\u2028c") << QByteArray("\\pard a\\tab b\\line c}");
    // These characters all have a Windows-1252 byte, so each is written as one \'hh escape.
    QTest::newRow("windows-1252 above 0x7f")
        << QString::fromUtf8("€äß“”Ÿ") << QByteArray("\\pard\\'80\\'e4\\'df\\'93\\'94\\'9f}");
    QTest::newRow("unicode below 32768") << QString::fromUtf8("Ω中") << QByteArray("\\pard\\u937?\\u20013?}");
    // 0xFB01 is 64257, and the signed 16-bit value the word takes is 64257 − 65536 = −1279.
    QTest::newRow("unicode above 32767 is negative")
        << QString(QChar(0xFB01)) << QByteArray("\\pard\\u-1279?}");
    QTest::newRow("surrogate pair as two words")
        << QString::fromUtf8("😀") << QByteArray("\\pard\\u-10179?\\u-8704?}");
    QTest::newRow("undefined windows-1252 value") << QString(QChar(0x81)) << QByteArray("\\pard\\u129?}");
    QTest::newRow("nbsp, soft hyphen, non-breaking hyphen")
        << QString::fromUtf8("a\u00a0b\u00adc\u2011d") << QByteArray("\\pard a\\~b\\-c\\_d}");
    // Readers drop the space that ends \tab, so a real space after it needs a second one.
    QTest::newRow("space after a word is doubled") << QStringLiteral("\t x") << QByteArray("\\pard\\tab  x}");
    // A digit right after \tab would be read as its parameter, so the delimiting space is written.
    QTest::newRow("digits after a word are delimited")
        << QStringLiteral("\t1") << QByteArray("\\pard\\tab 1}");
    // U+0001 and U+007F produce no output at all.
    QTest::newRow("control characters dropped")
        << QStringLiteral("a\u0001b\u007fc") << QByteArray("\\pard abc}");
}

void TestRtfWriter::characters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    // writeText uses a 12pt default, so the body starts after the header's \fs24 line.
    QCOMPARE(body(writeText(text)), expected);
}

// Font table: the default family first, then each family used, all charset 0 so that \'hh is
// Windows-1252; colour table: an empty ("auto") entry, then each colour used once.
void TestRtfWriter::header()
{
    QTextDocument doc;
    // A 10pt default makes the body write \fs20 (10 × 2 half-points), because the header's reset
    // line always ends with \fs24.
    doc.setDefaultFont(QFont(QStringLiteral("Verdana"), 10));
    DocMaker(&doc)
        .run("a", "#c00000")
        .run("b", "font=Courier New")
        .run("c", "#0000ff,font=Times New Roman")
        .run("d", "#c00000,font=Courier New");
    const QByteArray rtf = Rtf::write(&doc);
    // Fonts are numbered in order of first use: the first family used after the default becomes
    // \f1 and the next \f2; #c00000 becomes red 192, green 0, blue 0 as \cf1 and #0000ff becomes
    // \cf2.
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset0 Verdana;}"
                           "{\\f1\\fnil\\fcharset0 Courier New;}{\\f2\\fnil\\fcharset0 Times New Roman;}}\r\n"
                           "{\\colortbl;\\red192\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"));
    // Run "a" uses the default family, so no \f is written; "b" has no colour, so \cf0 returns to
    // the empty entry; "d" reuses \f1 and \cf1.
    QCOMPARE(body(rtf), QByteArray("\\pard\\fs20\\cf1 a\\f1\\cf0 b\\f2\\cf2 c\\f1\\cf1 d}"));

    QTextDocument empty;
    // Even with no colours used, the table is written holding only its empty entry.
    QVERIFY(Rtf::write(&empty).contains("{\\colortbl;}"));
}

// Formatting is written as changes: \b \b0 \i \i0 \ul \ulnone \fsN (half points) \cfN, and
// paragraphs as \pard with \qc \qr \qj, separated by \par.
void TestRtfWriter::formattingWords()
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    DocMaker(&doc)
        .run("p")
        .run("b", "b")
        .run("bi", "b,i")
        .run("u", "u,10.5pt")
        .paragraph(Qt::AlignHCenter)
        .run("c")
        .paragraph(Qt::AlignRight)
        .paragraph(Qt::AlignJustify)
        .run("j", "#ff0000");
    QCOMPARE(body(Rtf::write(&doc)), QByteArray("\\pard p\\b b\\i bi\\fs21\\b0\\i0\\ul u\\par\r\n"
                                                "\\pard\\qc\\fs24\\ulnone c\\par\r\n"
                                                "\\pard\\qr\\par\r\n"
                                                "\\pard\\qj\\cf1 j}"));
}

void TestRtfWriter::links_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QByteArray>("instruction");
    // The address is quoted as it is; ? and & need no escaping in the field.
    QTest::newRow("address") << QStringLiteral("https://example.org/a?b=1&c=2")
                             << QByteArray("HYPERLINK \"https://example.org/a?b=1&c=2\"");
    QTest::newRow("bookmark") << QStringLiteral("#part-2") << QByteArray("HYPERLINK \\\\l \"part-2\"");
    QTest::newRow("backslash doubled for the field, then escaped for RTF")
        << QStringLiteral("file:///C:\\x") << QByteArray("HYPERLINK \"file:///C:\\\\\\\\x\"");
    // A double quote would end the quoted argument, so it is percent-encoded as %22.
    QTest::newRow("quote percent-encoded")
        << QStringLiteral("http://x/\"q\"") << QByteArray("HYPERLINK \"http://x/%22q%22\"");
    // Characters above ASCII are written in the instruction with the same 1252 escape as in body
    // text.
    QTest::newRow("non-ASCII") << QString::fromUtf8("http://x/ä")
                               << QByteArray("HYPERLINK \"http://x/\\'e4\"");
}

// A link is a HYPERLINK field whose result holds the formatted text; formatting inside the field
// result does not leak past it.
void TestRtfWriter::links()
{
    QFETCH(QString, href);
    QFETCH(QByteArray, instruction);
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    // Only the middle run is bold and linked; "a" and "z" are plain.
    DocMaker(&doc).run("a").run("L", QStringLiteral("b,link=") + href).run("z");
    // The bold is set inside its own group within \fldrslt, so "z" after the field needs no \b0.
    QCOMPARE(body(Rtf::write(&doc)),
             QByteArray("\\pard a{\\field{\\*\\fldinst{") + instruction + "}}{\\fldrslt{\\b L}}}z}");
}

void TestRtfWriter::pictures()
{
    QTextDocument doc;
    // The first image keeps its pixel size; the second is given a width of 12 and a height of 0.
    DocMaker(&doc).image(testImage(6, 4)).image(testImage(6, 4), 12, 0);
    const QByteArray rtf = Rtf::write(&doc);
    // Captures pixel width and height, the goal width and height in twips, and the hex data with
    // its line ends up to the closing brace.
    const QRegularExpression pict(
        QStringLiteral("\\{\\\\pict\\\\pngblip\\\\picw(\\d+)\\\\pich(\\d+)\\\\picwgoal(\\d+)\\\\pichgoal(\\d+"
                       ") \\r\\n([0-9a-f\\r\\n]+)\\}"));
    auto it = pict.globalMatch(QString::fromLatin1(rtf));
    QStringList goals;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QCOMPARE(m.captured(1), QStringLiteral("6"));
        QCOMPARE(m.captured(2), QStringLiteral("4"));
        goals << m.captured(3) + QLatin1Char('x') + m.captured(4);
        // The hex lines are joined again by dropping their CR LF before decoding.
        const QByteArray png = QByteArray::fromHex(m.captured(5).remove(QStringLiteral("\r\n")).toLatin1());
        // The decoded data must start with the PNG signature, so \pngblip really holds PNG bytes.
        QVERIFY(png.startsWith("\x89PNG"));
        // Both sides are converted to RGB32 so that only pixels are compared, not the format the
        // decoder returns.
        QCOMPARE(QImage::fromData(png).convertToFormat(QImage::Format_RGB32), testImage(6, 4));
    }
    // 15 twips per pixel; a width alone keeps the aspect ratio.
    QCOMPARE(goals, (QStringList{QStringLiteral("90x60"), QStringLiteral("180x120")}));
}

void TestRtfWriter::missingPictureIsSkipped()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("a"));
    QTextImageFormat f;
    // The image names a file the test never creates, so the writer has no image data to embed.
    f.setName(QStringLiteral("/nonexistent/picture.png"));
    c.insertImage(f);
    c.insertText(QStringLiteral("b"));
    const QByteArray rtf = Rtf::write(&doc);
    // No \pict is written at all, not even an empty one.
    QVERIFY(!rtf.contains("\\pict"));
    QTextDocument copy;
    Rtf::read(rtf, &copy);
    // Reading the output back keeps the text on both sides of the image, with nothing left in its
    // place.
    QCOMPARE(copy.toPlainText(), QStringLiteral("ab"));
}

void TestRtfWriter::saveAndLoad()
{
    // The temporary directory and everything in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("message.rtf"));
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    DocMaker(&doc).run("first version");
    QString error;
    QVERIFY(Rtf::saveFile(path, &doc, &error));
    // The document is cleared and filled again, so the second save writes different content over
    // the same path.
    doc.clear();
    DocMaker(&doc).run("second ").run("version", "b");
    QVERIFY(Rtf::saveFile(path, &doc, &error)); // replaces the file
    // Only message.rtf is left in the directory, so saving over the file leaves no other file
    // beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("message.rtf")});

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes on disk are exactly what Rtf::write produces for the same document.
    QCOMPARE(file.readAll(), Rtf::write(&doc));

    QTextDocument loaded;
    QVERIFY(Rtf::loadFile(path, &loaded, &error));
    // describe shows "second " plain and "version" bold, so the formatting survived the file round
    // trip.
    QCOMPARE(describe(&loaded), QStringLiteral("second version{b}"));
}

void TestRtfWriter::fileErrors()
{
    QTemporaryDir dir;
    QTextDocument doc;
    DocMaker(&doc).run("kept");
    QString error;

    // A missing file makes loadFile return false and fill error with a message.
    QVERIFY(!Rtf::loadFile(dir.filePath(QStringLiteral("missing.rtf")), &doc, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(doc.toPlainText(), QStringLiteral("kept")); // untouched on failure

    error.clear();
    // A directory path cannot be read as a file.
    QVERIFY(!Rtf::loadFile(dir.path(), &doc, &error)); // a directory
    QVERIFY(!error.isEmpty());

    error.clear();
    // Missing parent directories are not created, so the save fails.
    QVERIFY(!Rtf::saveFile(dir.filePath(QStringLiteral("no/such/dir/x.rtf")), &doc, &error));
    QVERIFY(!error.isEmpty());

    error.clear();
    QVERIFY(!Rtf::saveFile(dir.path(), &doc, &error)); // a directory cannot be replaced
    QVERIFY(!error.isEmpty());
    // With the error argument left out, the call still reports failure through its result.
    QVERIFY(!Rtf::loadFile(dir.filePath(QStringLiteral("missing.rtf")), &doc)); // no error pointer
}

QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
