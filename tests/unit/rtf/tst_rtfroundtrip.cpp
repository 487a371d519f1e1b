// Document -> RTF -> document keeps the text and every attribute the format carries: bold,
// italic, underline, size, colour, font, alignment, line breaks, tabs, links and pictures.
#include "common/rtf/rtfcodec.h"
#include "common/rtf/rtfjson.h"
#include "tests/unit/rtf/rtftestutil.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QtTest>
#include <functional>

using namespace RtfTest;

using DocFactory = std::function<void(QTextDocument*)>;
// Registers the std::function type so that a QTest data column can hold document builders.
Q_DECLARE_METATYPE(DocFactory)

namespace
{
// Lists each fragment as "text=family". It uses the first family set in the fragment's format, or
// the document default font's family when none is set, so the lists compare what each run
// effectively uses.
QStringList families(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QStringList f = it.fragment().charFormat().fontFamilies().toStringList();
            out << it.fragment().text() + QLatin1Char('=') +
                       (f.isEmpty() ? doc.defaultFont().family() : f.first());
        }
    }
    return out;
}

// Returns each image fragment's resource image in document order and appends that fragment's
// format width and height to `sizes`, which must not be null.
QList<QImage> images(const QTextDocument& doc, QList<QSizeF>* sizes)
{
    QList<QImage> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QTextImageFormat img = f.toImageFormat();
            // The image is looked up in the document's resources, using the format's name as a
            // URL.
            out << doc.resource(QTextDocument::ImageResource, QUrl(img.name())).value<QImage>();
            sizes->append(QSizeF(img.width(), img.height()));
        }
    }
    return out;
}
} // namespace

class TestRtfRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void pictures();
    void fonts();
    void documentDefaultFont();
};

// Each row stores a builder that fills an empty document. roundTrip runs it on a document whose
// default font is Arial 12.
void TestRtfRoundTrip::roundTrip_data()
{
    QTest::addColumn<DocFactory>("make");
    // The lambda lets each row be written as one call with its name and builder.
    auto row = [](const char* name, DocFactory f) { QTest::newRow(name) << f; };

    row("plain text", [](QTextDocument* d) { DocMaker(d).run("Hello, world."); });
    row("bold", [](QTextDocument* d) { DocMaker(d).run("a ").run("bold", "b").run(" z"); });
    row("italic", [](QTextDocument* d) { DocMaker(d).run("a ").run("italic", "i").run(" z"); });
    row("underline", [](QTextDocument* d) { DocMaker(d).run("a ").run("under", "u").run(" z"); });
    row("all three overlapping", [](QTextDocument* d) {
        DocMaker(d).run("b", "b").run("bi", "b,i").run("biu", "b,i,u").run("iu", "i,u").run("u", "u");
    });
    row("sizes in points and half points", [](QTextDocument* d) {
        DocMaker(d)
            .run("8", "8pt")
            .run("10.5", "10.5pt")
            .run("12", "12pt")
            .run("36", "36pt")
            .run("72", "72pt");
    });
    // The "auto" run has no colour of its own and must stay distinct from the run with an explicit
    // black after the round trip.
    row("colours, black differs from automatic", [](QTextDocument* d) {
        DocMaker(d)
            .run("red", "#c00000")
            .run("auto")
            .run("black", "#000000")
            .run("blue", "#0000ff")
            .run("red again", "#c00000")
            .run("white", "#ffffff");
    });
    row("formatting across paragraphs", [](QTextDocument* d) {
        DocMaker(d).run("one", "b,14pt").paragraph().run("two", "b,14pt").paragraph().run("three");
    });
    row("alignments", [](QTextDocument* d) {
        DocMaker(d)
            .align(Qt::AlignLeft)
            .run("left")
            .paragraph(Qt::AlignHCenter)
            .run("centre")
            .paragraph(Qt::AlignRight)
            .run("right")
            .paragraph(Qt::AlignJustify)
            .run("justified");
    });
    // U+2028 is the separator Qt uses for a line break inside a paragraph. It must come back as a
    // break, not as a new paragraph.
    row("line break vs paragraph", [](QTextDocument* d) {
        DocMaker(d).run(QStringLiteral("line one\u2028line two")).paragraph().run("paragraph two");
    });
    row("tabs", [](QTextDocument* d) { DocMaker(d).run("\tlead\tmid\t\ttrail\t"); });
    // Text that looks like RTF syntax must be escaped on writing and come back literally, with no
    // bold and no escape decoding.
    row("special characters of RTF", [](QTextDocument* d) {
        DocMaker(d).run("{braces} \\back\\slash\\ {\\b not bold} \\par \\'41 \\u65?");
    });
    row("spaces after words and around formatting", [](QTextDocument* d) {
        DocMaker(d).run("  two leading").run(" bold ", "b").run("  ").run("x", "i").run(" 9", "u");
    });
    row("windows-1252 characters", [](QTextDocument* d) {
        DocMaker(d).run(
            QString::fromUtf8("€ ä ö ü ß Ä Ö Ü é è ç ñ “quotes” ‘single’ – — … • ™ © ® ° ½ ÿ Ÿ Œ œ Š ž"));
    });
    row("beyond windows-1252", [](QTextDocument* d) {
        DocMaker(d).run(QString::fromUtf8("Ω Ж ł ő ğ İ ש ع 中文 日本語 한국어 ₹ → ∑ ≠ �"));
    });
    row("surrogate pairs", [](QTextDocument* d) {
        DocMaker(d).run(QString::fromUtf8("emoji 😀 and 👍🏽, math 𝔸, old 𐍈"), "b");
    });
    row("characters with RTF control symbols", [](QTextDocument* d) {
        // No-break space, soft hyphen and non-breaking hyphen are characters that RTF can also
        // express as control symbols.
        DocMaker(d).run(QString::fromUtf8("no\u00a0break soft\u00adhyphen non\u2011breaking"));
    });
    row("undefined windows-1252 byte values", [](QTextDocument* d) {
        DocMaker(d).run(QString::fromUtf8("\u0081\u008d\u008f\u0090\u009d and \u00a0\u00ff"));
    });
    row("empty document", [](QTextDocument*) {});
    row("empty paragraphs at start, middle and end", [](QTextDocument* d) {
        DocMaker(d).paragraph().run("text").paragraph().paragraph().run("more").paragraph().paragraph();
    });
    row("two empty paragraphs", [](QTextDocument* d) { DocMaker(d).paragraph(); });
    row("empty centred last paragraph",
        [](QTextDocument* d) { DocMaker(d).run("x").paragraph(Qt::AlignHCenter); });
    // 2000 paragraphs, with every third one from the fourth onwards right-aligned, and runs
    // alternating between bold and italic.
    row("many paragraphs", [](QTextDocument* d) {
        DocMaker m(d);
        for (int i = 0; i < 2000; ++i) {
            if (i)
                m.paragraph(i % 3 == 0 ? Qt::AlignRight : Qt::AlignLeft);
            m.run(QStringLiteral("Paragraph %1 ").arg(i))
                .run(QStringLiteral("bold %1").arg(i), i % 2 ? "b" : "i");
        }
    });
    row("long paragraph without spaces", [](QTextDocument* d) {
        DocMaker(d).run(QString(5000, QLatin1Char('x'))).run(QString(3000, QChar(0x4E2D)), "u");
    });
    row("link", [](QTextDocument* d) {
        // The URL contains "?", "=" and "&", which must survive inside the link.
        DocMaker(d).run("see ").run("the page", "link=https://example.org/a?b=1&c=2").run(" now");
    });
    row("link with formatting inside", [](QTextDocument* d) {
        DocMaker(d).run("B", "b,link=http://x/").run("I", "i,#ff0000,link=http://x/").run(" after", "b");
    });
    row("adjacent links and bookmark", [](QTextDocument* d) {
        DocMaker(d)
            .run("one", "link=http://one/")
            .run("two", "link=http://two/")
            .run("mark", "link=#section-2");
    });
    row("link with backslashes, space and non-ASCII", [](QTextDocument* d) {
        // Backslashes, a space and a non-ASCII letter in the target must all survive escaping.
        DocMaker(d).run("odd", QString::fromUtf8("link=file:///C:\\my dir\\ä.txt"));
    });
    row("picture between text",
        [](QTextDocument* d) { DocMaker(d).run("before ").image(testImage(5, 4)).run(" after", "b"); });
    row("pictures alone, in bold text and in a link", [](QTextDocument* d) {
        DocMaker(d)
            .image(testImage(2, 2))
            .paragraph()
            .run("bold ", "b")
            .image(testImage(2, 3))
            .run(" on", "b")
            .paragraph()
            .run("link ", "link=http://x/")
            .image(testImage(3, 2))
            .run(" end", "link=http://x/");
    });
}

// The document read back describes the same as the original, in JSON (text, runs with their
// attributes, alignment, links, picture count), and writing it again gives the same RTF.
void TestRtfRoundTrip::roundTrip()
{
    // Builds the original with an Arial 12 default and the copy with a Verdana 9 default, so the
    // written RTF alone must carry every attribute.
    QFETCH(DocFactory, make);
    QTextDocument original;
    original.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    make(&original);

    const QByteArray rtf = Rtf::write(&original);
    QTextDocument copy;
    copy.setDefaultFont(QFont(QStringLiteral("Verdana"), 9)); // must not matter
    QVERIFY(Rtf::read(rtf, &copy));

    // The copy is compared three ways: by paragraphs, by describe, and by the JSON form. Any
    // attribute lost in the round trip shows up in at least one of them.
    QCOMPARE(paragraphs(&copy), paragraphs(&original));
    QCOMPARE(describe(&copy), describe(&original));
    QCOMPARE(Rtf::toJson(&copy), Rtf::toJson(&original));

    // Reading the same RTF into a document with the original's default font and writing it again
    // must give byte-identical RTF.
    QTextDocument again;
    again.setDefaultFont(original.defaultFont());
    Rtf::read(rtf, &again);
    QCOMPARE(Rtf::write(&again), rtf);
}

void TestRtfRoundTrip::pictures()
{
    QTextDocument original;
    const QImage first = testImage(7, 5);
    const QImage second = testImage(3, 9);
    // The third picture is 7x5 with only a width of 14 given, so its height comes out as 14 * 5 /
    // 7 = 10.
    DocMaker(&original).image(first).run(" ").image(second, 30, 90).paragraph().image(first, 14);

    QTextDocument copy;
    Rtf::read(Rtf::write(&original), &copy);
    QList<QSizeF> sizes;
    const QList<QImage> got = images(copy, &sizes);
    QCOMPARE(got.size(), 3);
    // Each decoded picture is converted to RGB32 before it is compared with its source image.
    QCOMPARE(got.at(0).convertToFormat(QImage::Format_RGB32), first);
    QCOMPARE(got.at(1).convertToFormat(QImage::Format_RGB32), second);
    QCOMPARE(got.at(2).convertToFormat(QImage::Format_RGB32), first);
    // Natural size, both given, width only (height follows the aspect ratio).
    QCOMPARE(sizes, (QList<QSizeF>{QSizeF(7, 5), QSizeF(30, 90), QSizeF(14, 10)}));
}

void TestRtfRoundTrip::fonts()
{
    QTextDocument original;
    original.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    DocMaker(&original)
        .run("default ")
        .run("times ", "font=Times New Roman")
        .run("courier", "font=Courier New,b")
        .paragraph()
        .run("times again", "font=Times New Roman")
        .run(QString::fromUtf8(" odd name"), QString::fromUtf8("font=Fancy {Font}; Ä"));
    QTextDocument copy;
    Rtf::read(Rtf::write(&original), &copy);
    // The expected list is taken from the original; only the last run's name changes, as the
    // comment below explains.
    QStringList expected = families(original);
    expected.last() = QString::fromUtf8(" odd name=Fancy {Font} Ä"); // ';' ends a font table entry
    QCOMPARE(families(copy), expected);
}

// Runs without a size or family of their own take the document's default font.
void TestRtfRoundTrip::documentDefaultFont()
{
    QTextDocument original;
    original.setDefaultFont(QFont(QStringLiteral("Courier New"), 10));
    DocMaker(&original).run("plain ").run("big", "20pt");
    QTextDocument copy;
    Rtf::read(Rtf::write(&original), &copy);
    // The unsized run must come back at the 10pt of the Courier New 10 default, while the other
    // run keeps its own 20pt.
    QCOMPARE(describe(&copy), QStringLiteral("plain {10pt}big{20pt}"));
    QCOMPARE(families(copy),
             (QStringList{QStringLiteral("plain =Courier New"), QStringLiteral("big=Courier New")}));
}

// QTEST_MAIN provides main, and the moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(TestRtfRoundTrip)
#include "tst_rtfroundtrip.moc"
