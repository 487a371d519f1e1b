// The document as JSON (Rtf::toJson / Rtf::fromJson) and the rtfcat tool built on it.
#include "common/rtf/rtfcodec.h"
#include "common/rtf/rtfjson.h"
#include "tests/unit/rtf/rtftestutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace RtfTest;

namespace
{
// JSON written with single quotes, to keep the test literals readable.
QJsonObject parse(QByteArray json)
{
    // Every single quote becomes a double quote, so a test literal cannot hold an apostrophe
    // inside a string value.
    json.replace('\'', '"');
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // On a parse error the warning names it and doc.object() is an empty object, so a malformed
    // literal shows up as a failed comparison, not a crash.
    if (error.error != QJsonParseError::NoError)
        qWarning("bad JSON: %s", qPrintable(error.errorString()));
    return doc.object();
}

// The outcome of one rtfcat run; exitCode stays -1 when the process timed out or did not exit
// normally.
struct RunResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool built at RTFCAT_PATH with the given arguments and collects both output streams
// once it has ended.
RunResult rtfcat(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(RTFCAT_PATH), args);
    RunResult r;
    // After 30 s the process is killed and reaped, and the default RunResult (-1, empty output) is
    // returned, so the caller's exit-code check fails.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash counts as -1, whatever exitCode() would report for it.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Every attribute the format has, a line break, a tab and a link.
QJsonObject sample()
{
    return QJsonDocument::fromJson(readFixture(QStringLiteral("sample_document.json"))).object();
}
} // namespace

class TestRtfJson : public QObject
{
    Q_OBJECT

private slots:
    void fixtureAsJson();
    void jsonRoundTrip();
    void linksFromList();
    void missingRunFields();
    void invalidJson_data();
    void invalidJson();

    void rtfcatText_data();
    void rtfcatText();
    void rtfcatJson();
    void rtfcatWriteThenJson();
    void rtfcatExitCodes_data();
    void rtfcatExitCodes();
};

void TestRtfJson::fixtureAsJson()
{
    QTextDocument doc;
    Rtf::read(readFixture(QStringLiteral("libreoffice_document.rtf")), &doc);
    const QJsonObject json = Rtf::toJson(&doc);
    const QJsonArray paragraphs = json.value(QLatin1String("paragraphs")).toArray();
    // The fixture reads to 11 paragraphs and 1 picture; "images" is a count, while "links" lists
    // each link's text and target in document order.
    QCOMPARE(paragraphs.size(), 11);
    QCOMPARE(json.value(QLatin1String("images")).toInt(), 1);
    QCOMPARE(json.value(QLatin1String("links")).toArray(),
             parse("{'l':[{'text':'the minutes page','href':'https://example.org/minutes/2024-01'}, "
                   "{'text':'the agenda','href':'#agenda'}]}")
                 .value(QLatin1String("l"))
                 .toArray());

    // A line break inside a paragraph is "\n" in the run text, an automatic colour is null and
    // "size" is in points.
    QCOMPARE(paragraphs.at(3).toObject(),
             parse("{'align':'justify','runs':[{'text':'Justified with a break\\nand more','bold':false, "
                   "'italic':false,'underline':false,'size':12,'color':null}]}"));
    const QJsonArray meeting = paragraphs.at(1).toObject().value(QLatin1String("runs")).toArray();
    // Runs of paragraph 1 by index: index 1 is the bold run, index 5 has a size of 10 and an
    // explicit colour written as "#rrggbb".
    QCOMPARE(meeting.at(1).toObject(),
             parse("{'text':'large','bold':true,'italic':false,'underline':false,'size':12,'color':null}"));
    QCOMPARE(meeting.at(5).toObject(), parse("{'text':'blue 10 pt','bold':false,'italic':false, "
                                             "'underline':false,'size':10,'color':'#0070c0'}"));
    // A picture stays in the text as U+FFFC, the object replacement character.
    QCOMPARE(paragraphs.at(9)
                 .toObject()
                 .value(QLatin1String("runs"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QLatin1String("text")),
             QJsonValue(QString::fromUtf8("Chart: \uFFFC")));
    // The list's bullet and tab are part of the paragraph's first run.
    QCOMPARE(paragraphs.at(5)
                 .toObject()
                 .value(QLatin1String("runs"))
                 .toArray()
                 .at(0)
                 .toObject()
                 .value(QLatin1String("text")),
             QJsonValue(QString::fromUtf8("•\tCoffee")));
}

void TestRtfJson::jsonRoundTrip()
{
    const QJsonObject expected = sample();
    QTextDocument doc;
    QString error;
    // fromJson returns true on success; the error string is only filled on failure, as invalidJson
    // checks.
    QVERIFY(Rtf::fromJson(expected, &doc, &error));
    // toJson must give back the sample exactly, so every attribute JSON can express survives
    // fromJson.
    QCOMPARE(Rtf::toJson(&doc), expected);

    QTextDocument copy; // and through RTF
    // Writing RTF and reading it back must also lose nothing that the JSON shows.
    Rtf::read(Rtf::write(&doc), &copy);
    QCOMPARE(Rtf::toJson(&copy), expected);
}

// Without href on the runs, the "links" list marks its texts, each found after the previous one.
void TestRtfJson::linksFromList()
{
    // The first "here" matches inside "go here", the second the next "here" after it, "there\nnow"
    // matches across the line break of paragraph 2, and "absent" matches nothing without making
    // fromJson fail.
    const QJsonObject json = parse(
        "{'paragraphs':[ {'runs':[{'text':'go here or here, then '}]}, {'runs':[{'text':'there\\nnow'}]}], "
        "'links':[{'text':'here','href':'http://a/'},{'text':'here','href':'http://b/'}, "
        "{'text':'there\\nnow','href':'http://c/'},{'text':'absent','href':'http://d/'}]}");
    QTextDocument doc;
    QVERIFY(Rtf::fromJson(json, &doc));
    QCOMPARE(describe(&doc), QStringLiteral("go here{link=http://a/} or here{link=http://b/}, then \n"
                                            "there<br>now{link=http://c/}"));
}

void TestRtfJson::missingRunFields()
{
    QTextDocument doc;
    // Missing fields take defaults: not bold, italic or underlined, 12 pt, automatic colour; a
    // size of -3 also falls back to 12.
    QVERIFY(Rtf::fromJson(parse("{'paragraphs':[{'runs':[{'text':'x'},{'text':'y','size':-3}]}]}"), &doc));
    // With equal formatting "x" and "y" merge into the single run "xy", and the paragraph gets
    // "left" alignment, no images and an empty link list.
    QCOMPARE(Rtf::toJson(&doc),
             parse("{'paragraphs':[{'align':'left','runs':[{'text':'xy','bold':false, "
                   "'italic':false,'underline':false,'size':12,'color':null}]}],'images':0,'links':[]}"));
}

void TestRtfJson::invalidJson_data()
{
    QTest::addColumn<QByteArray>("json");
    // Each row lacks a usable "paragraphs" array.
    QTest::newRow("no paragraphs") << QByteArray(R"({"images":0})");
    QTest::newRow("paragraphs not a list") << QByteArray(R"({"paragraphs":{}})");
    QTest::newRow("empty object") << QByteArray("{}");
}

void TestRtfJson::invalidJson()
{
    QFETCH(QByteArray, json);
    QTextDocument doc;
    // Text set first must survive a rejected input: a failing fromJson leaves the document
    // untouched and sets a non-empty error.
    doc.setPlainText(QStringLiteral("kept"));
    QString error;
    QVERIFY(!Rtf::fromJson(parse(json), &doc, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(doc.toPlainText(), QStringLiteral("kept"));
}

void TestRtfJson::rtfcatText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("rich edit") << QStringLiteral("richedit_basic");
    QTest::newRow("word processor") << QStringLiteral("word_document");
    QTest::newRow("code pages") << QStringLiteral("codepages");
}

// One UTF-8 line per paragraph, line breaks as newlines, pictures left out.
void TestRtfJson::rtfcatText()
{
    QFETCH(QString, name);
    // With no option rtfcat prints plain text, which must equal the .txt fixture once both are
    // decoded as UTF-8.
    const RunResult r = rtfcat({fixturePath(name + QLatin1String(".rtf"))});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out), QString::fromUtf8(readFixture(name + QLatin1String(".txt"))));
}

void TestRtfJson::rtfcatJson()
{
    const QString path = fixturePath(QStringLiteral("word_document.rtf"));
    const RunResult r = rtfcat({QStringLiteral("--json"), path});
    QCOMPARE(r.exitCode, 0);
    QTextDocument doc;
    // The same file loaded in process gives the reference, so --json must print exactly
    // Rtf::toJson of the loaded document.
    QVERIFY(Rtf::loadFile(path, &doc));
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(json, Rtf::toJson(&doc));
    QCOMPARE(json.value(QLatin1String("images")).toInt(), 1);
}

void TestRtfJson::rtfcatWriteThenJson()
{
    QTemporaryDir dir;
    const QString jsonPath = dir.filePath(QStringLiteral("doc.json"));
    const QString rtfPath = dir.filePath(QStringLiteral("out.rtf"));
    QFile f(jsonPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The sample JSON is copied to a temporary file because rtfcat reads its input from a path.
    f.write(readFixture(QStringLiteral("sample_document.json")));
    f.close();

    // --write takes the JSON input, then the RTF output; reading that output back with --json must
    // give the sample, a round trip through the tool alone.
    RunResult r = rtfcat({QStringLiteral("--write"), jsonPath, rtfPath});
    QCOMPARE(r.exitCode, 0);
    r = rtfcat({QStringLiteral("--json"), rtfPath});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(r.out).object(), sample());
}

void TestRtfJson::rtfcatExitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    const QString fixture = fixturePath(QStringLiteral("richedit_basic.rtf"));
    const QString notJson = fixture; // RTF is not JSON
    // Exit code 2 marks wrong usage, 1 a file that cannot be read or parsed; rtfcatExitCodes also
    // checks stderr for each.
    QTest::newRow("no arguments") << QStringList() << 2;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--html"), fixture} << 2;
    QTest::newRow("json without file") << QStringList{QStringLiteral("--json")} << 2;
    QTest::newRow("write without output") << QStringList{QStringLiteral("--write"), fixture} << 2;
    QTest::newRow("too many files") << QStringList{fixture, fixture} << 2;
    QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/x.rtf")} << 1;
    QTest::newRow("missing file, json")
        << QStringList{QStringLiteral("--json"), QStringLiteral("/nonexistent/x.rtf")} << 1;
    QTest::newRow("write from missing json")
        << QStringList{QStringLiteral("--write"), QStringLiteral("/nonexistent/x.json"),
                       QStringLiteral("/tmp/x.rtf")}
        << 1;
    // Either the input that is not JSON or the output path in a missing directory yields exit code
    // 1.
    QTest::newRow("write from a file that is not json")
        << QStringList{QStringLiteral("--write"), notJson, QStringLiteral("/nonexistent/dir/x.rtf")} << 1;
    // The rtfcat executable itself is given as input: content that is not RTF is still printed,
    // with exit code 0.
    QTest::newRow("not RTF is still shown") << QStringList{QStringLiteral(RTFCAT_PATH)} << 0;
}

void TestRtfJson::rtfcatExitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const RunResult r = rtfcat(args);
    QCOMPARE(r.exitCode, exitCode);
    // Usage errors print the usage line on stderr.
    if (exitCode == 2)
        QVERIFY(r.err.contains("usage: rtfcat"));
    // File errors print the program name followed by the path; every path in these rows starts
    // with '/'.
    if (exitCode == 1)
        QVERIFY(r.err.contains("rtfcat: /"));
}

QTEST_MAIN(TestRtfJson)
#include "tst_rtfjson.moc"
