// Read -> write -> read is a fixed point: what the reader makes of any input, the writer writes so
// that reading it again gives the same document, and writing that gives the same RTF.
#include "common/rtf/rtfcodec.h"
#include "common/rtf/rtfjson.h"
#include "tests/unit/rtf/rtftestutil.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QtTest>

using namespace RtfTest;

namespace
{
// Fixture names are the .rtf files of the fixture directory, sorted by name, so data rows and
// random rounds come in a stable order.
QStringList fixtureNames()
{
    return QDir(fixturePath(QString())).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
}
} // namespace

// Checks the read-write-read fixed point for hand-written edge cases, for every fixture and for
// randomly damaged fixtures.
class TestRtfFixedPoint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cases_data();
    void cases();
    void fixtures_data();
    void fixtures();
    void mutatedFixtures();
};

void TestRtfFixedPoint::initTestCase()
{
    // Damaged pictures make the image readers complain on every round.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    // The previous handler is kept in a static so the capture-less lambda can reach it. Warnings
    // that start with libpng or come from the qt.gui.imageio category are dropped, and every other
    // message is passed on.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtWarningMsg && (message.startsWith(QLatin1String("libpng")) ||
                                     qstrncmp(context.category, "qt.gui.imageio", 14) == 0))
            return;
        previous(type, context, message);
    });
}

void TestRtfFixedPoint::cases_data()
{
    // Each row is raw RTF for one edge case: control bytes in font names and after \rtf, extreme
    // picture scales, an unfinished double-byte character and a symbol charset.
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("font name of control characters")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil \x7f;}{\\f2\\fnil "
                      "\\'7f\\u127?\\'01;}}\\f1 a\\f2 b}");
    QTest::newRow("control byte after \\rtf") << QByteArray("{\\rtf1\x01\\qc}");
    QTest::newRow("control byte after \\rtf, then alignment") << QByteArray("{\\rtf\x02\\qr\x03}");
    QTest::newRow("only an aligned empty paragraph") << QByteArray("{\\rtf1\\qc\\par}");
    QTest::newRow("control bytes in a table row") << QByteArray("{\\rtf1\\intbl a\\cell\x01\\qc\\row}");
    QTest::newRow("huge picture scale") << QByteArray(
        "{\\rtf1{\\pict\\pngblip\\picwgoal2147483647\\pichgoal30\\picscalex2147483647\\picscaley1 "
        "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415478"
        "9c63f8cfc0000003010100c9fe92ef0000000049454e44ae426082}}");
    QTest::newRow("tiny picture scale")
        << QByteArray("{\\rtf1{\\pict\\pngblip\\picwgoal7\\pichgoal101\\picscalex1\\picscaley33 "
                      "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415478"
                      "9c63f8cfc0000003010100c9fe92ef0000000049454e44ae426082}}");
    QTest::newRow("lead byte without its trail")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 G;}}\\f0 a\\'93}");
    QTest::newRow("symbol font") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0 ab\\'b7}");
}

void TestRtfFixedPoint::cases()
{
    QFETCH(QByteArray, rtf);
    // An empty fault string means the round trip settled; otherwise the string becomes the failure
    // message.
    const QString fault = fixedPointFault(rtf);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestRtfFixedPoint::fixtures_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : fixtureNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestRtfFixedPoint::fixtures()
{
    QFETCH(QString, name);
    const QString fault = fixedPointFault(readFixture(name));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Random damage to every fixture: bytes replaced by RTF's special characters or by any byte, cut
// out, or copied from elsewhere in the file. RTF_ROUNDS=n adds n rounds to each fixture.
void TestRtfFixedPoint::mutatedFixtures()
{
    const QByteArray special("{}\\'*0123456789 \r\n;\x01\x7f\x80\xff");
    // A fixed seed makes each run damage the fixtures the same way, so a failure can be repeated.
    QRandomGenerator rng(20250101);
    for (const QString& name : fixtureNames()) {
        const QByteArray original = readFixture(name);
        // Each fixture gets 60 rounds plus RTF_ROUNDS; an unset variable reads as 0.
        for (int round = 0; round < qEnvironmentVariableIntValue("RTF_ROUNDS") + 60; ++round) {
            // Each round damages the original fixture, not the previous round's output, with
            // limits of 12 edits, 40-byte cuts and 120-byte copies.
            const QByteArray data = mutated(original, rng, special, 12, 40, 120);
            const QString fault = fixedPointFault(data);
            if (!fault.isEmpty()) {
                // The failing input is written to a fixed name in the temp directory, replacing
                // any earlier one, so it can be inspected after the run.
                QFile out(QDir::temp().filePath(QStringLiteral("rtf-fixed-point-fault.rtf")));
                if (out.open(QIODevice::WriteOnly))
                    out.write(data);
                // QFAIL stops the test at the first fault, naming the fixture and round; the fault
                // text is cut to 2000 characters.
                QFAIL(qPrintable(QStringLiteral("%1 round %2 (input saved as %3): %4")
                                     .arg(name)
                                     .arg(round)
                                     .arg(out.fileName(), fault.left(2000))));
            }
        }
    }
}

QTEST_MAIN(TestRtfFixedPoint)
#include "tst_rtffixedpoint.moc"
