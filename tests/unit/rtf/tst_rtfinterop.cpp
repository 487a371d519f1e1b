// Interoperability: RTF from our writer opened by other programs (the office suite's converter
// and unrtf) gives the same text, and RTF from other word processors reads to the text the office
// suite reads from it. Each is skipped when the program is not installed.
#include "common/rtf/rtfcodec.h"
#include "common/rtf/rtfcodepage.h"
#include "tests/unit/rtf/rtftestutil.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>
#include <functional>

using namespace RtfTest;

namespace
{
struct Case {
    const char* name;
    std::function<void(DocMaker&)> make;
    bool forUnrtf; // unrtf prints only ASCII text faithfully and shows link targets, not link text
};

const QList<Case>& cases()
{
    static const QList<Case> all{
        {"plain", [](DocMaker& m) { m.run("A plain sentence, with punctuation: 1 + 2 = 3!"); }, true},
        {"formatting",
         [](DocMaker& m) {
             m.run("normal ")
                 .run("bold", "b")
                 .run(" ")
                 .run("italic", "i")
                 .run(" ")
                 .run("under", "u")
                 .run(" big red", "28pt,#c00000")
                 .run(" small", "8pt");
         },
         true},
        {"paragraphs and alignment",
         [](DocMaker& m) {
             m.run("first")
                 .paragraph(Qt::AlignHCenter)
                 .run("centred")
                 .paragraph()
                 .paragraph(Qt::AlignRight)
                 .run("after an empty one")
                 .paragraph(Qt::AlignJustify)
                 .run("justified");
         },
         true},
        {"line break",
         [](DocMaker& m) { m.run(QStringLiteral("line one\u2028line two")).paragraph().run("next"); }, true},
        {"tabs", [](DocMaker& m) { m.run("a\tb\t\tc"); }, false},
        {"rtf special characters", [](DocMaker& m) { m.run("{braces} and \\back\\slashes\\ {\\b x}"); },
         true},
        {"windows-1252", [](DocMaker& m) { m.run(QString::fromUtf8("Grüße € “quoted” – dash … ß Æ ÿ")); },
         false},
        {"beyond windows-1252",
         [](DocMaker& m) {
             m.run(QString::fromUtf8("Ω Жук ł ğ 中文 日本 한국 → ≠ 😀 👍🏽"), "b");
         },
         false},
        {"link",
         [](DocMaker& m) { m.run("see ").run("the site", "link=https://example.org/a?b=1").run(" now"); },
         false},
        {"long paragraph",
         [](DocMaker& m) {
             QString words;
             for (int i = 0; i < 400; ++i)
                 words += QStringLiteral("word%1 ").arg(i);
             m.run(words.trimmed()).paragraph().run(QString(1200, QLatin1Char('x')));
         },
         true},
    };
    return all;
}

void makeDocument(const Case& c, QTextDocument* doc)
{
    doc->setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    DocMaker m(doc);
    c.make(m);
}

QString expectedText(const Case& c)
{
    QTextDocument doc;
    makeDocument(c, &doc);
    return paragraphs(&doc).join(QLatin1Char('\n'));
}

QString normalizedOutput(QByteArray out)
{
    if (out.startsWith("\xEF\xBB\xBF"))
        out.remove(0, 3);
    QString text = QString::fromUtf8(out);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QString collapsed(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// Documents of other word processors, read against the office suite's own text of them. `lines`
// names lines the office suite reads differently on purpose, `collapse` compares with white space
// collapsed (table cells and list bullets are laid out differently), `symbols` maps the
// private-use characters the office suite keeps for the Symbol font.
struct Foreign {
    const char* name;
    QList<int> differ;
    bool collapse;
    bool symbols;
};

const QList<Foreign>& foreignDocuments()
{
    static const QList<Foreign> all{
        {"wordpad_japanese", {}, false, false},
        {"word_east_asian", {}, false, false},
        {"mac_japanese", {}, false, false},
        // The office suite shows the trail byte of a pair that a \uc1 skip ends inside.
        {"unicode_skip_double_byte", {1}, false, false},
        // It draws its own bullet for the Wingdings list item and keeps Wingdings bytes as they are.
        {"symbol_font", {2, 4}, true, true},
        {"word_nested_table", {}, true, false},
        {"word_shape_field", {}, false, false},
        {"office_scripts", {}, false, false},
        {"office_shape_pictures", {}, false, false},
    };
    return all;
}

QString officeSymbols(QString text)
{
    const Rtf::ByteDecoder symbol(Rtf::kSymbolCodePage);
    for (QChar& c : text) {
        if (c.unicode() >= 0xF020 && c.unicode() <= 0xF0FF)
            c = QChar(symbol.decode(static_cast<unsigned char>(c.unicode() & 0xFF)));
    }
    return text;
}

QStringList lines(const QString& text)
{
    QStringList out = text.split(QLatin1Char('\n'));
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}
} // namespace

class TestRtfInterop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void officeConverter_data();
    void officeConverter();
    void officeRoundTrip_data();
    void officeRoundTrip();
    void unrtf_data();
    void unrtf();
    void foreignText_data();
    void foreignText();
    void officeDocuments_data();
    void officeDocuments();

private:
    void writeCases();
    QString convertWithOffice(const QString& format, const QString& outDir);
    QString convertFiles(const QStringList& files, const QString& format, const QString& outDir);

    QTemporaryDir m_dir;
    bool m_written = false;
    QHash<QString, QString> m_conversions; // output folder -> error, empty when it worked
};

void TestRtfInterop::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestRtfInterop::writeCases()
{
    if (m_written)
        return;
    m_written = true;
    for (int i = 0; i < cases().size(); ++i) {
        QTextDocument doc;
        makeDocument(cases().at(i), &doc);
        QVERIFY(Rtf::saveFile(m_dir.filePath(QStringLiteral("case%1.rtf").arg(i)), &doc));
    }
}

// One converter run converts all cases: starting the office suite takes seconds.
QString TestRtfInterop::convertWithOffice(const QString& format, const QString& outDir)
{
    writeCases();
    QStringList files;
    for (int i = 0; i < cases().size(); ++i)
        files << m_dir.filePath(QStringLiteral("case%1.rtf").arg(i));
    return convertFiles(files, format, outDir);
}

// Converts the files into outDir once; later calls for the same folder give the first result.
QString TestRtfInterop::convertFiles(const QStringList& files, const QString& format, const QString& outDir)
{
    const auto done = m_conversions.constFind(outDir);
    if (done != m_conversions.constEnd())
        return *done;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    QStringList args{QStringLiteral("-env:UserInstallation=file://") +
                         m_dir.filePath(QStringLiteral("profile")),
                     QStringLiteral("--headless"),
                     QStringLiteral("--norestore"),
                     QStringLiteral("--convert-to"),
                     format,
                     QStringLiteral("--outdir"),
                     m_dir.filePath(outDir)};
    args << files;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    p.setProcessEnvironment(env);
    p.start(soffice, args);
    QString error;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        error = QStringLiteral("the converter did not finish in time");
    } else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QStringLiteral("the converter failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    }
    m_conversions.insert(outDir, error);
    return error;
}

void TestRtfInterop::officeConverter_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases().at(i).name) << i;
}

void TestRtfInterop::officeConverter()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("soffice is not installed (package libreoffice-writer-nogui)");
    QFETCH(int, index);
    const QString error = convertWithOffice(QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt"));
    if (!error.isEmpty())
        QFAIL(qPrintable(error));
    QFile out(m_dir.filePath(QStringLiteral("txt/case%1.txt").arg(index)));
    QVERIFY2(out.open(QIODevice::ReadOnly), "no text file converted");
    QCOMPARE(normalizedOutput(out.readAll()), expectedText(cases().at(index)));
}

void TestRtfInterop::officeRoundTrip_data()
{
    officeConverter_data();
}

// Our RTF opened and saved again as RTF by the office suite reads back with the same text and
// formatting: both directions of the exchange with a word processor.
void TestRtfInterop::officeRoundTrip()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("soffice is not installed (package libreoffice-writer-nogui)");
    QFETCH(int, index);
    const QString error = convertWithOffice(QStringLiteral("rtf"), QStringLiteral("rtf"));
    if (!error.isEmpty())
        QFAIL(qPrintable(error));
    QTextDocument original;
    makeDocument(cases().at(index), &original);
    QTextDocument back;
    QString loadError;
    QVERIFY2(Rtf::loadFile(m_dir.filePath(QStringLiteral("rtf/case%1.rtf").arg(index)), &back, &loadError),
             qPrintable(loadError));
    QCOMPARE(describe(&back), describe(&original));
}

void TestRtfInterop::unrtf_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i) {
        if (cases().at(i).forUnrtf)
            QTest::newRow(cases().at(i).name) << i;
    }
}

// unrtf lays text out on its own lines, so words are compared with white space collapsed.
void TestRtfInterop::unrtf()
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        QSKIP("unrtf is not installed (package unrtf)");
    QFETCH(int, index);
    writeCases();
    QProcess p;
    p.start(unrtf, {QStringLiteral("--text"), m_dir.filePath(QStringLiteral("case%1.rtf").arg(index))});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QString text = QString::fromLatin1(p.readAllStandardOutput());
    // Its output starts with comment lines and a line of dashes.
    const qsizetype body = text.indexOf(QLatin1String("-----------------\n"));
    QVERIFY(body >= 0);
    text = text.mid(body + 18);
    QCOMPARE(collapsed(text), collapsed(expectedText(cases().at(index))));
}

void TestRtfInterop::foreignText_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < foreignDocuments().size(); ++i)
        QTest::newRow(foreignDocuments().at(i).name) << i;
}

// Each fixture from another word processor reads to the text the office suite reads from it.
void TestRtfInterop::foreignText()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("soffice is not installed (package libreoffice-writer-nogui)");
    QFETCH(int, index);
    const Foreign& f = foreignDocuments().at(index);
    const QString outDir = QStringLiteral("foreign");
    QStringList files;
    for (const Foreign& d : foreignDocuments())
        files << fixturePath(QLatin1String(d.name) + QLatin1String(".rtf"));
    const QString error = convertFiles(files, QStringLiteral("txt:Text (encoded):UTF8"), outDir);
    if (!error.isEmpty())
        QFAIL(qPrintable(error));
    QFile out(m_dir.filePath(outDir + QLatin1Char('/') + QLatin1String(f.name) + QLatin1String(".txt")));
    QVERIFY2(out.open(QIODevice::ReadOnly), "no text file converted");
    QString office = normalizedOutput(out.readAll());
    if (f.symbols)
        office = officeSymbols(office);

    QTextDocument doc;
    QVERIFY(Rtf::loadFile(fixturePath(QLatin1String(f.name) + QLatin1String(".rtf")), &doc));
    QStringList ours = paragraphs(&doc);
    for (QString& line : ours)
        line.remove(QChar::ObjectReplacementCharacter);
    const QStringList theirs = lines(office);
    if (f.collapse && theirs.size() != ours.size()) {
        // A table: the office suite gives each cell a line of its own, a row is one paragraph here.
        QCOMPARE(collapsed(ours.join(QLatin1Char(' '))), collapsed(theirs.join(QLatin1Char(' '))));
        return;
    }
    QCOMPARE(theirs.size(), ours.size());
    for (int i = 0; i < ours.size(); ++i) {
        if (f.differ.contains(i))
            continue;
        if (f.collapse)
            QCOMPARE(collapsed(ours.at(i)), collapsed(theirs.at(i)));
        else
            QCOMPARE(ours.at(i), theirs.at(i));
    }
}

void TestRtfInterop::officeDocuments_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("three scripts") << QStringLiteral("office_scripts");
    QTest::newRow("pictures in shapes") << QStringLiteral("office_shape_pictures");
}

// The office suite of this machine saves each .fodt fixture as RTF, and that RTF reads like the RTF
// fixture saved from it before: text, sizes, bold and italic of each script, pictures.
void TestRtfInterop::officeDocuments()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("soffice is not installed (package libreoffice-writer-nogui)");
    QFETCH(QString, name);
    const QString outDir = QStringLiteral("office");
    const QStringList files{fixturePath(QStringLiteral("office_scripts.fodt")),
                            fixturePath(QStringLiteral("office_shape_pictures.fodt"))};
    const QString error = convertFiles(files, QStringLiteral("rtf"), outDir);
    if (!error.isEmpty())
        QFAIL(qPrintable(error));
    QTextDocument fresh;
    QVERIFY(Rtf::loadFile(m_dir.filePath(outDir + QLatin1Char('/') + name + QLatin1String(".rtf")), &fresh));
    QTextDocument saved;
    QVERIFY(Rtf::loadFile(fixturePath(name + QLatin1String(".rtf")), &saved));
    QCOMPARE(describe(&fresh), describe(&saved));
    QCOMPARE(fresh.toPlainText().count(QChar::ObjectReplacementCharacter),
             saved.toPlainText().count(QChar::ObjectReplacementCharacter));
}

QTEST_MAIN(TestRtfInterop)
#include "tst_rtfinterop.moc"
