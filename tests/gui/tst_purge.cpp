// The purge of old message files by the date in their names.
#include "client/messagestore.h"
#include "common/hiddenfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestPurge : public QObject
{
    Q_OBJECT
private slots:
    void purge_data()
    {
        QTest::addColumn<QString>("retention");
        QTest::addColumn<QStringList>("kept");
        // Today is 31 January 2026.
        const QStringList all{"20260124235959.rtf", "20260125000000.rtf", "20260131120000.rtf",
                              "20260201080000.rtf", "notes.rtf",          "2026012.rtf",
                              "00000000000000.rtf", "20260101000000.txt", "2025x1010000000.rtf"};
        QTest::newRow("7 days") << "7" << QStringList{"20260125000000.rtf", "20260131120000.rtf",
                                                      "20260201080000.rtf", "notes.rtf",
                                                      "2026012.rtf",        "00000000000000.rtf",
                                                      "20260101000000.txt", "2025x1010000000.rtf"};
        QTest::newRow("0 days deletes today and before")
            << "0" << QStringList{"20260201080000.rtf", "notes.rtf",          "2026012.rtf",
                                  "00000000000000.rtf", "20260101000000.txt", "2025x1010000000.rtf"};
        QTest::newRow("not a number purges nothing") << "abc" << all;
        QTest::newRow("negative purges nothing") << "-5" << all;
        QTest::newRow("blank purges nothing") << "" << all;
    }
    void purge()
    {
        QFETCH(QString, retention);
        QFETCH(QStringList, kept);
        QTemporaryDir dir;
        const QStringList all{"20260124235959.rtf", "20260125000000.rtf", "20260131120000.rtf",
                              "20260201080000.rtf", "notes.rtf",          "2026012.rtf",
                              "00000000000000.rtf", "20260101000000.txt", "2025x1010000000.rtf"};
        for (const QString& name : all) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const MessageStore::PurgeResult r = MessageStore::purge(dir.path(), retention, QDate(2026, 1, 31));
        QVERIFY(r.error.ok());
        QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        kept.sort();
        QCOMPARE(left, kept);
        QCOMPARE(r.deleted, all.size() - kept.size());
    }

    void purgedNamesLeaveTheHiddenList()
    {
        QTemporaryDir dir;
        for (const char* name : {"20200101000000.rtf", "20260130000000.rtf"}) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(HiddenFiles::setHidden(dir.path(), QLatin1String(name), true));
        }
        QCOMPARE(MessageStore::purge(dir.path(), QStringLiteral("7"), QDate(2026, 1, 31)).deleted, 1);
        QCOMPARE(HiddenFiles::hiddenNames(dir.path()), QStringList{"20260130000000.rtf"});
    }

    // The addressing of a message and the scheduler's journals go with the messages of their day; other
    // names ending in ".to" and files of other kinds stay.
    void addressingGoesWithItsMessage()
    {
        QTemporaryDir dir;
        const QStringList all{"20260124235959.rtf", "20260124235959.to", "20260124.sch.to",
                              "20260125000000.rtf", "20260125000000.to", "20260125.sch.to",
                              "weekly.to",          "20260101.sch.txt"};
        for (const QString& name : all) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(HiddenFiles::setHidden(dir.path(), name, true));
        }
        QCOMPARE(MessageStore::purge(dir.path(), QStringLiteral("7"), QDate(2026, 1, 31)).deleted, 3);
        const QStringList kept{"20260101.sch.txt", "20260125.sch.to", "20260125000000.rtf",
                               "20260125000000.to", "weekly.to"};
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), kept);
        QCOMPARE(HiddenFiles::hiddenNames(dir.path()),
                 (QStringList{"20260125000000.rtf", "20260125000000.to", "20260125.sch.to", "weekly.to",
                              "20260101.sch.txt"}));
    }

    void vanishedFolderIsAnError()
    {
        const MessageStore::PurgeResult r = MessageStore::purge(QStringLiteral("/nonexistent/Messages"),
                                                                QStringLiteral("7"), QDate(2026, 1, 31));
        QVERIFY(!r.error.ok());
    }
};

QTEST_MAIN(TestPurge)
#include "tst_purge.moc"
