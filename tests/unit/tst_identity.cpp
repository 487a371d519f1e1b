// Identity and small text helpers.
#include "common/codepage.h"
#include "common/identity.h"

#include <QTemporaryDir>
#include <QtTest>

// Each slot checks one helper against fixed inputs or a fresh temporary folder, so the slots need
// no shared set-up and may run in any order.
class TestIdentity : public QObject
{
    Q_OBJECT
private slots:
    void names()
    {
        const QString user = Identity::GetUser();
        QVERIFY(!user.isEmpty());
        // Comparing with the lower-case copy requires GetUser to return the name already in lower
        // case.
        QCOMPARE(user, user.toLower());
        const QString host = Identity::GetComputer();
        QVERIFY(!host.isEmpty());
        // The computer name must be the short name, with no domain part after a dot, and in lower
        // case.
        QVERIFY(!host.contains(QLatin1Char('.')));
        QCOMPARE(host, host.toLower());
    }

    void fileTests()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(Identity::FileExists(file));
        // FileExists must answer false for a folder, for a missing path and for an empty name.
        QVERIFY(!Identity::FileExists(dir.path()));
        QVERIFY(!Identity::FileExists(dir.filePath(QStringLiteral("none"))));
        QVERIFY(!Identity::FileExists(QString()));
        QVERIFY(Identity::FolderExists(dir.path()));
        QVERIFY(!Identity::FolderExists(file));
        QVERIFY(!Identity::FolderExists(dir.filePath(QStringLiteral("none"))));
        // An empty folder entry lists the current folder, so it counts as existing.
        QVERIFY(Identity::FolderExists(QString()));
        // A name of blanks alone is accepted as well, so FolderExists has to treat it like the
        // empty entry.
        QVERIFY(Identity::FolderExists(QStringLiteral("   ")));
    }

    void appPathEndsWithSeparator()
    {
        // The separator must be added even though the given path has none.
        QVERIFY(Identity::GetAppPath(QStringLiteral("/opt/x")).endsWith(QLatin1Char('/')));
    }

    void stripNull()
    {
        // StripNull cuts the text at the first NUL character and drops everything after it.
        QCOMPARE(Identity::StripNull(QStringLiteral("maria") + QChar(0) + QStringLiteral("junk")),
                 QStringLiteral("maria"));
        QCOMPARE(Identity::StripNull(QStringLiteral("maria")), QStringLiteral("maria"));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<double>("value");
        QTest::newRow("port") << "5891" << true << 5891.0;
        QTest::newRow("blanks") << " 12 " << true << 12.0;
        QTest::newRow("sign and fraction") << "-1.5" << true << -1.5;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        // isNumeric needs the whole text, bar surrounding blanks, to be a number, while val reads
        // the leading number and stops, so "12ab" is not numeric yet has the value 12.
        QTest::newRow("leading number") << "12ab" << false << 12.0;
        // Exponent notation counts as numeric: "1e3" reads as 1000.
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(double, value);
        QCOMPARE(Text::isNumeric(text), numeric);
        QCOMPARE(Text::val(text), value);
    }

    void codePageRoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(static_cast<char>(b));
        // Every byte from 0 to 255 must come back unchanged after toUnicode and fromUnicode, so
        // the mapping loses no byte value.
        QCOMPARE(CodePage::fromUnicode(CodePage::toUnicode(all)), all);
        // Bytes in the 0x80 to 0x9F range map to printable characters, not to control codes.
        QCOMPARE(CodePage::toUnicode(QByteArray("\x80\x9f\xe9")), QString::fromUtf8("€Ÿé"));
        // A character the code page cannot hold is written as '?'.
        QCOMPARE(CodePage::fromUnicode(QString::fromUtf8("Ω")), QByteArray("?"));
    }
};

QTEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
