// Hidden files: names starting with "." and names listed in the folder's ".hidden".
#include "common/hiddenfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each test gets a fresh temporary folder from init, so a .hidden list written by one row never
// reaches the next.
class TestHiddenFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    QString listPath() const { return dir->filePath(QStringLiteral(".hidden")); }
    void writeList(const QByteArray& bytes)
    {
        QFile f(listPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readList() const
    {
        QFile f(listPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }

    // list: contents of ".hidden" ("<none>": no list).
    void isHidden_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("no list") << QByteArray("<none>") << "a.rtf" << false;
        // A name starting with a dot is hidden with no list at all.
        QTest::newRow("dot name without list") << QByteArray("<none>") << ".a.rtf" << true;
        QTest::newRow("listed") << QByteArray("x.rtf\na.rtf\n") << "a.rtf" << true;
        QTest::newRow("last line without break") << QByteArray("x.rtf\na.rtf") << "a.rtf" << true;
        QTest::newRow("lines ending CR LF") << QByteArray("a.rtf\r\nb.rtf\r\n") << "a.rtf" << true;
        QTest::newRow("not listed") << QByteArray("x.rtf\n") << "a.rtf" << false;
        // A listed line must equal the whole name: differing case, leading blanks and partial
        // names do not match.
        QTest::newRow("case differs") << QByteArray("A.RTF\n") << "a.rtf" << false;
        QTest::newRow("only a part listed") << QByteArray("a\n") << "a.rtf" << false;
        QTest::newRow("blanks count") << QByteArray(" a.rtf\n") << "a.rtf" << false;
        // The list bytes and the QString name come from the same literal, so the list is matched
        // as UTF-8 text.
        QTest::newRow("name not ASCII") << QByteArray("Grüße.rtf\n") << "Grüße.rtf" << true;
        // Blank lines never make the empty name hidden.
        QTest::newRow("empty name") << QByteArray("\n\n") << "" << false;
    }
    void isHidden()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, name);
        QFETCH(bool, hidden);
        if (list != "<none>")
            writeList(list);
        QCOMPARE(HiddenFiles::isHidden(dir->path(), name), hidden);
    }

    void hiddenNames()
    {
        QVERIFY(HiddenFiles::hiddenNames(dir->path()).isEmpty());
        writeList("a.rtf\r\n\nb c.rtf\n");
        // CR LF endings are stripped and empty lines dropped, while a blank inside a name is kept.
        QCOMPARE(HiddenFiles::hiddenNames(dir->path()), (QStringList{"a.rtf", "b c.rtf"}));
        // A folder that does not exist yields an empty list.
        QVERIFY(HiddenFiles::hiddenNames(dir->filePath(QStringLiteral("missing"))).isEmpty());
    }

    void setHidden_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("hide, no list yet")
            << QByteArray("<none>") << "a.rtf" << true << true << QByteArray("a.rtf\n");
        // Hiding appends the name and keeps every other line, comment lines included.
        QTest::newRow("hide, others kept") << QByteArray("# note\nx.rtf\n") << "a.rtf" << true << true
                                           << QByteArray("# note\nx.rtf\na.rtf\n");
        // A line break is added before the new name when the last line had none.
        QTest::newRow("hide, last line without break")
            << QByteArray("x.rtf") << "a.rtf" << true << true << QByteArray("x.rtf\na.rtf\n");
        // A name already listed leaves the file byte for byte, CR LF endings included.
        QTest::newRow("hide, listed already: untouched")
            << QByteArray("a.rtf\r\nx\r\n") << "a.rtf" << true << true << QByteArray("a.rtf\r\nx\r\n");
        QTest::newRow("show, others kept") << QByteArray("x.rtf\na.rtf\ny.rtf\n") << "a.rtf" << false << true
                                           << QByteArray("x.rtf\ny.rtf\n");
        // Showing removes every line holding the name, not just the first.
        QTest::newRow("show, listed twice")
            << QByteArray("a.rtf\nx\na.rtf\n") << "a.rtf" << false << true << QByteArray("x\n");
        // Showing a name that is not listed succeeds without creating a list.
        QTest::newRow("show, not listed: no list made")
            << QByteArray("<none>") << "a.rtf" << false << true << QByteArray("<none>");
        QTest::newRow("name not ASCII")
            << QByteArray("<none>") << "Grüße.rtf" << true << true << QByteArray("Grüße.rtf\n");
        // Dot names are hidden regardless of the list: hiding them succeeds without writing one,
        // and showing them fails.
        QTest::newRow("dot name is hidden anyway")
            << QByteArray("<none>") << ".a.rtf" << true << true << QByteArray("<none>");
        QTest::newRow("dot name cannot be shown")
            << QByteArray("<none>") << ".a.rtf" << false << false << QByteArray("<none>");
        // Names that are empty, the parent folder, or that hold a separator or a line break are
        // refused, and the list stays as it was.
        QTest::newRow("empty name") << QByteArray("x\n") << "" << true << false << QByteArray("x\n");
        QTest::newRow("parent folder") << QByteArray("x\n") << ".." << true << false << QByteArray("x\n");
        QTest::newRow("folder separator")
            << QByteArray("x\n") << "sub/a.rtf" << true << false << QByteArray("x\n");
        QTest::newRow("line break") << QByteArray("x\n") << "a\nb" << true << false << QByteArray("x\n");
    }
    void setHidden()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, name);
        QFETCH(bool, hide);
        QFETCH(bool, ok);
        QFETCH(QByteArray, after);
        if (before != "<none>")
            writeList(before);
        QCOMPARE(HiddenFiles::setHidden(dir->path(), name, hide), ok);
        QCOMPARE(readList(), after);
        // After a successful change isHidden agrees with the request; a refused one is not checked
        // this way.
        if (ok)
            QCOMPARE(HiddenFiles::isHidden(dir->path(), name), hide);
        // Nothing but the list is left behind.
        QVERIFY(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size() <= 1);
    }

    void missingFolder()
    {
        const QString missing = dir->filePath(QStringLiteral("gone"));
        QVERIFY(!HiddenFiles::setHidden(missing, QStringLiteral("a.rtf"), true));
        QVERIFY(!HiddenFiles::isHidden(missing, QStringLiteral("a.rtf")));
        // setHidden fails and does not create the missing folder.
        QVERIFY(!QFileInfo::exists(missing));
    }

    void listThatIsAFolder()
    {
        // An unreadable list is not replaced: its names would be lost.
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral(".hidden")));
        // A .hidden that is a folder makes setHidden fail and stays a folder.
        QVERIFY(!HiddenFiles::setHidden(dir->path(), QStringLiteral("a.rtf"), true));
        QVERIFY(QFileInfo(listPath()).isDir());
    }
};

QTEST_MAIN(TestHiddenFiles)
#include "tst_hiddenfiles.moc"
