// Profile files: reading with width cut, defaults written back, writes that keep every other line, and
// the text encoding of a file (UTF-8 or Windows-1252) kept across a write.
#include "common/config/configentry.h"
#include "common/config/profilefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

// Each test writes the bytes it needs into one shared file in a temporary folder that lives for
// the whole run. A test therefore starts from whatever the previous test left, unless it calls
// put() or removes the file first. The folder and everything in it go away when the fixture is
// destroyed.
class TestProfileFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Every test uses this same file name, so the only separation between tests is that put()
    // truncates the file or a test removes it.
    QString path() const { return dir.filePath(QStringLiteral("TidingsSys.ini")); }
    // Truncate matters because a short fixture written after a long one must not keep the longer
    // file's tail. A failed QVERIFY here returns only from this helper: the failure is recorded,
    // but the calling test keeps running.
    void put(const QByteArray& bytes)
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A file that cannot be opened gives a marker that is not valid file content. A missing file
    // then never compares equal to an expected empty file.
    QByteArray contents() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    // Each row gives the raw file bytes, the section and key asked for, the width limit on the
    // result, the expected text and whether the key counts as found. The "empty value" row has
    // found = true with empty text, while "missing key" has found = false with the same text. Only
    // the found flag tells an empty entry from an absent one.
    void read_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("found");
        // The shared fixture mixes a comment line, CR LF endings and two sections, so one lookup
        // crosses all three.
        const QByteArray sys = "; global settings\r\n[WinSock]\r\nPort=6000\r\n[Time]\r\nFormat=24hr\r\n";
        QTest::newRow("plain") << sys << "WinSock"
                               << "Port" << 6 << "6000" << true;
        // Section and key names are matched without regard to case: "winsock"/"PORT" finds
        // "[WinSock]"/"Port".
        QTest::newRow("section and key case") << sys << "winsock"
                                              << "PORT" << 6 << "6000" << true;
        // The width cuts the value: "24hours" with width 4 gives "24ho".
        QTest::newRow("cut at width") << QByteArray("[Time]\r\nFormat=24hours\r\n") << "Time"
                                      << "Format" << 4 << "24ho" << true;
        // Blanks around the brackets, around the section name, the key and the value are all
        // ignored. "  Format  =  12hr  " reads as "12hr".
        QTest::newRow("blanks around") << QByteArray("  [ Time ]  \n  Format  =  12hr  \n") << "Time"
                                       << "Format" << 4 << "12hr" << true;
        QTest::newRow("quotes removed") << QByteArray("[Profile]\nType=\"login\"\n") << "Profile"
                                        << "Type" << 8 << "login" << true;
        QTest::newRow("missing key") << sys << "WinSock"
                                     << "Other" << 6 << "" << false;
        QTest::newRow("missing section") << sys << "Scheduler"
                                         << "PcName" << 24 << "" << false;
        // "Port" exists only under [WinSock], so asking for it under [Time] fails: a lookup is
        // scoped to its own section.
        QTest::newRow("key of another section") << sys << "Time"
                                                << "Port" << 6 << "" << false;
        // Only the first of two equal keys is read; the later one is ignored.
        QTest::newRow("first of duplicate keys") << QByteArray("[A]\nk=1\nk=2\n") << "A"
                                                 << "k" << 3 << "1" << true;
        // The first [A] section answers, even though [A] appears again after [B] with another
        // value.
        QTest::newRow("first of duplicate sections") << QByteArray("[A]\nk=1\n[B]\nx=0\n[A]\nk=2\n") << "A"
                                                     << "k" << 3 << "1" << true;
        // Lines that are neither a header nor a key=value pair are skipped without ending the
        // current section. This includes "[[", "=noval" and control bytes, and "Port=77" after
        // them is still found.
        QTest::newRow("junk lines") << QByteArray("garbage\n[[\n=noval\n[WinSock]\n\x01\x02junk\nPort=77\n")
                                    << "WinSock"
                                    << "Port" << 6 << "77" << true;
        // An empty file is simply not found, with no error of its own.
        QTest::newRow("zero bytes") << QByteArray() << "WinSock"
                                    << "Port" << 6 << "" << false;
        // These 8-bit bytes are not valid UTF-8, so the whole file is read as Windows-1252. The
        // width of 20 is wider than the value, so nothing is cut.
        QTest::newRow("windows-1252 value") << QByteArray("[Main]\nName=Caf\xe9 \x80\n") << "Main"
                                            << "Name" << 20 << QString::fromUtf8("Café €") << true;
        QTest::newRow("empty value") << QByteArray("[WinSock]\nPort=\n") << "WinSock"
                                     << "Port" << 6 << "" << true;

        // Encodings: valid UTF-8 reads as UTF-8, anything else as Windows-1252; a UTF-8 BOM is skipped.
        const QString buero = QString::fromUtf8("/srv/B\u00fcro/tidings");
        QTest::newRow("utf-8 accented path")
            << QByteArray("[DataPath]\nPath=/srv/B\xc3\xbcro/tidings\n") << "DataPath"
            << "Path" << 255 << buero << true;
        QTest::newRow("windows-1252 accented path")
            << QByteArray("[DataPath]\r\nPath=/srv/B\xfcro/tidings\r\n") << "DataPath"
            << "Path" << 255 << buero << true;
        QTest::newRow("utf-8 with BOM")
            << QByteArray("\xef\xbb\xbf[DataPath]\r\nPath=/srv/B\xc3\xbcro/tidings\r\n") << "DataPath"
            << "Path" << 255 << buero << true;
        QTest::newRow("BOM before windows-1252 bytes")
            << QByteArray("\xef\xbb\xbf[DataPath]\nPath=/srv/B\xfcro/tidings\n") << "DataPath"
            << "Path" << 255 << buero << true;
        // The lone \xfc after "j=" is not valid UTF-8, so the whole file is read as Windows-1252.
        // The valid-looking pair in k then reads as two characters, not one.
        QTest::newRow("one 8-bit byte makes the whole file windows-1252")
            << QByteArray("[A]\nk=B\xc3\xbcro\nj=\xfc\n") << "A"
            << "k" << 20 << QString::fromUtf8("B\u00c3\u00bcro") << true;
        // The file ends in the middle of a UTF-8 sequence and has no final line break. The cut
        // sequence is invalid UTF-8, so the file falls back to Windows-1252.
        QTest::newRow("cut utf-8 sequence at the end is windows-1252")
            << QByteArray("[A]\nk=Caf\xc3") << "A"
            << "k" << 20 << QString::fromUtf8("Caf\u00c3") << true;
        // Six bytes make three characters here; width 2 keeps two characters, which is four bytes.
        QTest::newRow("width counts characters, not bytes")
            << QByteArray("[A]\nk=\xc3\xa9\xc3\xa9\xc3\xa9\n") << "A"
            << "k" << 2 << QString::fromUtf8("\u00e9\u00e9") << true;
    }
    // wasFound starts false, so rows that expect "not found" pass whether read() clears the flag
    // or leaves it alone.
    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QFETCH(bool, found);
        put(file);
        bool wasFound = false;
        QCOMPARE(ProfileFile::read(path(), section, key, width, &wasFound), expected);
        QCOMPARE(wasFound, found);
    }

    // Each row gives the exact bytes before, the section, key and value to write, and the exact
    // bytes the file must hold afterwards.
    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        // The key is matched case-insensitively and its stored spelling "Port" is kept. The
        // untouched comment, the blank line and [Time] come back byte for byte.
        QTest::newRow("replace keeps other lines")
            << QByteArray("; note\r\n[WinSock]\r\nPort=1\r\n\r\n[Time]\r\nFormat=12hr\r\n") << "winsock"
            << "port"
            << "5891" << QByteArray("; note\r\n[WinSock]\r\nPort=5891\r\n\r\n[Time]\r\nFormat=12hr\r\n");
        // A new key goes after the last key line of its section, before the blank line that
        // separates it from [Time], not at the end of the file.
        QTest::newRow("key added at end of its section")
            << QByteArray("[WinSock]\r\nPort=1\r\n\r\n[Time]\r\n") << "WinSock"
            << "Other"
            << "x" << QByteArray("[WinSock]\r\nPort=1\r\nOther=x\r\n\r\n[Time]\r\n");
        // The last line has no line break, so one is added before the new section. The file has no
        // line break at all, so CR LF is used.
        QTest::newRow("section appended")
            << QByteArray("[WinSock]\r\nPort=1") << "Time"
            << "Format"
            << "24hr" << QByteArray("[WinSock]\r\nPort=1\r\n[Time]\r\nFormat=24hr\r\n");
        // The file's only line break is LF, so the rewritten line keeps LF.
        QTest::newRow("unix line ends kept") << QByteArray("[A]\nk=1\n") << "A"
                                             << "k"
                                             << "2" << QByteArray("[A]\nk=2\n");
        // A junk line inside the section, including a DEL byte, is copied unchanged, and the key
        // after it is still found and replaced.
        QTest::newRow("junk lines kept") << QByteArray("junk line\n[A]\n\x7f?? \nk=1\n") << "A"
                                         << "k"
                                         << "2" << QByteArray("junk line\n[A]\n\x7f?? \nk=2\n");
        // A zero-byte file gets a new section and key, both ended with CR LF.
        QTest::newRow("zero-byte file") << QByteArray() << "Messages"
                                        << "ShowRecent"
                                        << "False" << QByteArray("[Messages]\r\nShowRecent=False\r\n");
        // CR and LF are dropped from the value, so "a\r\n[B]" cannot start a line that would read
        // as a new [B] section.
        QTest::newRow("line breaks in value dropped") << QByteArray("[A]\r\n") << "A"
                                                      << "k"
                                                      << "a\r\n[B]" << QByteArray("[A]\r\nk=a[B]\r\n");
        // A file without 8-bit text takes the value as Windows-1252 bytes when every character
        // fits: é and € become one byte each.
        QTest::newRow("8-bit value") << QByteArray("[A]\r\n") << "A"
                                     << "k" << QString::fromUtf8("é€") << QByteArray("[A]\r\nk=\xe9\x80\r\n");

        // A file keeps its encoding; every line but the changed one keeps its bytes.
        const QByteArray cp1252 = "; B\xfcro \x80 \x81\x8d\x8f\x90\x9d\r\n[DataPath]\r\nPath=/srv/B\xfcro\r\n"
                                  "[WinSock]\r\nPort=1\r\n";
        // Only the Port line changes. Every 8-bit byte of the comment line and of the Path line
        // comes back unchanged, so untouched lines are copied as bytes, not decoded and encoded
        // again.
        QTest::newRow("windows-1252 file keeps its bytes")
            << cp1252 << "WinSock"
            << "Port"
            << "5891"
            << QByteArray("; B\xfcro \x80 \x81\x8d\x8f\x90\x9d\r\n[DataPath]\r\nPath=/srv/B\xfcro\r\n"
                          "[WinSock]\r\nPort=5891\r\n");
        // A missing section is appended after the last line, and ü goes in as its single
        // Windows-1252 byte to match the rest of the file.
        QTest::newRow("windows-1252 file gets an 8-bit value")
            << cp1252 << "Scheduler"
            << "PcName" << QString::fromUtf8("pc-m\u00fcller")
            << cp1252 + "[Scheduler]\r\nPcName=pc-m\xfcller\r\n";
        // Ω has no Windows-1252 byte and is written as '?'. é keeps its byte, because the file
        // stays Windows-1252 for the sake of the j line.
        QTest::newRow("windows-1252 file, value outside the code page")
            << QByteArray("[A]\nj=\xe9\nk=1\n") << "A"
            << "k" << QString::fromUtf8("\u03a9\u00e9") << QByteArray("[A]\nj=\xe9\nk=?\xe9\n");
        // Where the line written held the file's only 8-bit text, nothing of the file is left to keep in
        // its code page: the value is written as into a plain file, and so again by the next write.
        QTest::newRow("8-bit text only in the line written, value outside the code page")
            << QByteArray("[A]\r\nk=\xe9\r\n") << "A"
            << "k" << QString::fromUtf8("\u03a9") << QByteArray("[A]\r\nk=\xce\xa9\r\n");
        // Same file as the row before, but ü fits the code page, so it is written as one byte.
        // Since the rest of the file is plain, the choice here depends only on the value.
        QTest::newRow("8-bit text only in the line written, value in the code page")
            << QByteArray("[A]\r\nk=\xe9\r\n") << "A"
            << "k" << QString::fromUtf8("\u00fc") << QByteArray("[A]\r\nk=\xfc\r\n");
        // The file reads as Windows-1252 only because of the \xff on k, the line being replaced.
        // Without that line, the remaining 8-bit bytes (on j) are valid UTF-8, so é is written as
        // UTF-8. The encoding for a write is judged from the lines that stay.
        QTest::newRow("windows-1252 file whose other 8-bit bytes are valid utf-8")
            << QByteArray("[A]\r\nj=\xc3\xa9\r\nk=\xff\r\n") << "A"
            << "k" << QString::fromUtf8("\u00e9") << QByteArray("[A]\r\nj=\xc3\xa9\r\nk=\xc3\xa9\r\n");
        // As Windows-1252, "Ã©" would be the bytes c3 a9, which would read back as a single é in
        // UTF-8. The value is therefore written as UTF-8, four bytes, so a later read returns the
        // same two characters.
        QTest::newRow("plain file, value whose windows-1252 bytes are valid utf-8")
            << QByteArray("[A]\r\n") << "A"
            << "k" << QString::fromUtf8("\u00c3\u00a9") << QByteArray("[A]\r\nk=\xc3\x83\xc2\xa9\r\n");
        // \xc3 and \xa9 sit on different lines, and the line break between them makes the file
        // invalid UTF-8. The file stays Windows-1252, and é is written as \xe9.
        QTest::newRow("8-bit bytes split by a line break")
            << QByteArray("[A]\nj=\xc3\nk=1\n\xa9\n") << "A"
            << "k" << QString::fromUtf8("\u00e9") << QByteArray("[A]\nj=\xc3\nk=\xe9\n\xa9\n");
        const QByteArray utf8 = "[DataPath]\nPath=/srv/B\xc3\xbcro\n[A]\nk=1\n";
        // The Path line is valid UTF-8, so the new value is written as UTF-8 too, three bytes for
        // € and two for é.
        QTest::newRow("utf-8 file stays utf-8")
            << utf8 << "A"
            << "k" << QString::fromUtf8("\u00e9\u20ac")
            << QByteArray("[DataPath]\nPath=/srv/B\xc3\xbcro\n[A]\nk=\xc3\xa9\xe2\x82\xac\n");
        QTest::newRow("utf-8 file, plain value")
            << utf8 << "A"
            << "k"
            << "2" << QByteArray("[DataPath]\nPath=/srv/B\xc3\xbcro\n[A]\nk=2\n");
        // A BOM alone makes the write UTF-8: Ä becomes c3 84, while in a plain file it would fit
        // one Windows-1252 byte. The BOM itself stays at the start.
        QTest::newRow("BOM kept") << QByteArray("\xef\xbb\xbf[A]\r\nk=1\r\n") << "A"
                                  << "k" << QString::fromUtf8("\u00c4")
                                  << QByteArray("\xef\xbb\xbf[A]\r\nk=\xc3\x84\r\n");
        // The BOM is kept even though the j line makes the content read as Windows-1252. The ASCII
        // value needs no choice of encoding.
        QTest::newRow("BOM kept before windows-1252 bytes")
            << QByteArray("\xef\xbb\xbf[A]\r\nj=\xe9\r\nk=1\r\n") << "A"
            << "k"
            << "2" << QByteArray("\xef\xbb\xbf[A]\r\nj=\xe9\r\nk=2\r\n");
        // One character outside the code page makes the whole value UTF-8, é included, rather than
        // mixing encodings within one line.
        QTest::newRow("plain file, value outside the code page becomes utf-8")
            << QByteArray("[A]\r\n") << "A"
            << "k" << QString::fromUtf8("\u03a9\u00e9") << QByteArray("[A]\r\nk=\xce\xa9\xc3\xa9\r\n");
        QTest::newRow("zero-byte file, value outside the code page becomes utf-8")
            << QByteArray() << "Scheduler"
            << "PcName" << QString::fromUtf8("pc-\u0141\u00f3d\u017a")
            << QByteArray("[Scheduler]\r\nPcName=pc-\xc5\x81\xc3\xb3"
                          "d\xc5\xba\r\n");

        // Line endings: every line not changed keeps its own ending, whatever the others have; a new or
        // changed line takes the ending of the file's first line break (CR LF in a file without one).
        QTest::newRow("mixed endings kept") << QByteArray("[A]\r\nj=1\nk=1\r\nl=1\n") << "A"
                                            << "k"
                                            << "2" << QByteArray("[A]\r\nj=1\nk=2\r\nl=1\n");
        // The file's first line break is LF, so the changed k line loses its CR LF and takes LF,
        // while j keeps its CR LF.
        QTest::newRow("changed line takes the first ending") << QByteArray("[A]\nj=1\r\nk=1\r\n") << "A"
                                                             << "k"
                                                             << "2" << QByteArray("[A]\nj=1\r\nk=2\n");
        // The new k line takes LF, the file's first ending, even though its neighbours j and [B]
        // end in CR LF.
        QTest::newRow("mixed endings, key added") << QByteArray("[A]\nj=1\r\n[B]\r\nx=1\n") << "A"
                                                  << "k"
                                                  << "2" << QByteArray("[A]\nj=1\r\nk=2\n[B]\r\nx=1\n");
        // An unchanged line ending in CR CR LF is kept as it is.
        QTest::newRow("CR CR LF kept") << QByteArray("[A]\nj=1\r\r\nk=1\n") << "A"
                                       << "k"
                                       << "2" << QByteArray("[A]\nj=1\r\r\nk=2\n");
        // The changed line's CR CR LF is replaced by the first ending, which is CR LF here.
        QTest::newRow("CR CR LF on the changed line") << QByteArray("[A]\r\nk=1\r\r\nj=1\r\n") << "A"
                                                      << "k"
                                                      << "2" << QByteArray("[A]\r\nk=2\r\nj=1\r\n");
        // A bare CR at the end of an untouched last line is kept, and no line break is added after
        // it.
        QTest::newRow("bare CR at the end kept") << QByteArray("[A]\nk=1\nj=1\r") << "A"
                                                 << "k"
                                                 << "2" << QByteArray("[A]\nk=2\nj=1\r");
        // A bare CR is not a line break, so "j=1\r" counts as a last line without an ending. It
        // gets the first ending, LF, before the new key is added.
        QTest::newRow("key added after a bare CR at the end") << QByteArray("[A]\nj=1\r") << "A"
                                                              << "k"
                                                              << "2" << QByteArray("[A]\nj=1\r\nk=2\n");
        // The untouched last line keeps having no line break, and the changed line keeps its CR
        // LF.
        QTest::newRow("no final line break kept") << QByteArray("[A]\r\nk=1\r\nj=1") << "A"
                                                  << "k"
                                                  << "2" << QByteArray("[A]\r\nk=2\r\nj=1");
        // A changed last line is written with the file's first ending, so the file gains a final
        // LF.
        QTest::newRow("changed last line without a line break") << QByteArray("[A]\nj=1\nk=1") << "A"
                                                                << "k"
                                                                << "2" << QByteArray("[A]\nj=1\nk=2\n");
        // With only bare CRs there is no line break, so the whole file is one line. That line
        // still counts as the [A] header, but k=1 inside it is not a key, so k=2 is added as a new
        // line. With no line break anywhere, CR LF is used, first to end the old line and then for
        // the new one.
        QTest::newRow("only bare CRs: one line, no line break of its own")
            << QByteArray("[A]\rk=1\r") << "A"
            << "k"
            << "2" << QByteArray("[A]\rk=1\r\r\nk=2\r\n");
        // The first ending (LF) and the Windows-1252 encoding both come from the rest of the file:
        // é is one byte, and the changed line ends in LF.
        QTest::newRow("windows-1252 file, mixed endings")
            << QByteArray("[A]\nj=\xe9\r\nk=1\n") << "A"
            << "k" << QString::fromUtf8("\u00e9") << QByteArray("[A]\nj=\xe9\r\nk=\xe9\n");
    }
    // Each row is written twice, and the second write must leave the bytes exactly as the first
    // left them. This catches choices of encoding or line ending that would drift with each write,
    // such as the rows where the replaced line held the file's only 8-bit text.
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        put(before);
        QVERIFY(ProfileFile::write(path(), section, key, value));
        QCOMPARE(contents(), after);
        // The same write again changes nothing.
        QVERIFY(ProfileFile::write(path(), section, key, value));
        QCOMPARE(contents(), after);
    }

    // A missing file is created holding just the section and key, with CR LF endings.
    void writeCreatesMissingFile()
    {
        QFile::remove(path());
        QVERIFY(ProfileFile::write(path(), QStringLiteral("WinSock"), QStringLiteral("Port"),
                                   QStringLiteral("5891")));
        QCOMPARE(contents(), QByteArray("[WinSock]\r\nPort=5891\r\n"));
    }

    // The "gone" folder is never created, so the write must fail, fill the error text and leave no
    // file behind.
    void writeIntoVanishedFolderFailsCleanly()
    {
        const QString gone = dir.filePath(QStringLiteral("gone/TidingsSys.ini"));
        QString error;
        QVERIFY(
            !ProfileFile::write(gone, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(gone));
    }

    // "get": an empty entry reads as its default, which is written back; no default, nothing written.
    void configDefaults_data()
    {
        // entry is an index into the entries array in configDefaults, so its numbers follow that
        // array's order.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QByteArray>("after");
        // An empty value counts as unset: the default 5891 is returned and written in place of the
        // empty one.
        QTest::newRow("empty port") << QByteArray("[WinSock]\r\nPort=\r\n") << 0 << "5891"
                                    << QByteArray("[WinSock]\r\nPort=5891\r\n");
        // A missing section is appended with its default, after the existing content.
        QTest::newRow("missing retention")
            << QByteArray("[WinSock]\r\nPort=1\r\n") << 1 << "7"
            << QByteArray("[WinSock]\r\nPort=1\r\n[MsgRetention]\r\nDays=7\r\n");
        // The stored "24hrs" is longer than what get returns. It is not empty, so no default
        // applies and the file is not written.
        QTest::newRow("time format cut, not rewritten") << QByteArray("[Time]\r\nFormat=24hrs\r\n") << 2
                                                        << "24hr" << QByteArray("[Time]\r\nFormat=24hrs\r\n");
        // An entry without a default returns empty and adds nothing, not even an empty section.
        QTest::newRow("scheduler has no default")
            << QByteArray("[WinSock]\r\nPort=1\r\n") << 3 << "" << QByteArray("[WinSock]\r\nPort=1\r\n");
        // Written into a zero-byte file, the default gets its own section and CR LF endings.
        QTest::newRow("show recent default")
            << QByteArray() << 4 << "False" << QByteArray("[Messages]\r\nShowRecent=False\r\n");
        QTest::newRow("profile type default")
            << QByteArray() << 5 << "login" << QByteArray("[Profile]\r\nType=login\r\n");
    }
    void configDefaults()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, entry);
        QFETCH(QString, expected);
        QFETCH(QByteArray, after);
        // The order here must match the entry numbers used in configDefaults_data.
        const ConfigEntry* entries[] = {&ConfigEntries::WinSockPort,        &ConfigEntries::MsgRetentionDays,
                                        &ConfigEntries::TimeFormat,         &ConfigEntries::SchedulerPcName,
                                        &ConfigEntries::MessagesShowRecent, &ConfigEntries::ProfileType};
        put(before);
        QCOMPARE(Config::get(path(), *entries[entry]), expected);
        QCOMPARE(contents(), after);
    }

    // Some share clients replace a file by deleting it and renaming a new one into place: a reader that
    // comes in between sees no file, or an empty one, for a moment. That is not "no settings": the
    // stored value is read once the file is back, and no default is written over the file.
    void configGoneForAMoment_data()
    {
        // true leaves an empty file in place during the gap; false leaves no file at all.
        QTest::addColumn<bool>("empty"); // false: missing
        QTest::newRow("missing") << false;
        QTest::newRow("empty") << true;
    }
    void configGoneForAMoment()
    {
        QFETCH(bool, empty);
        const QByteArray stored = "[Messages]\r\nShowRecent=True\r\n[Time]\r\nFormat=24hr\r\n";
        put(stored);
        const QString replacement = path() + QStringLiteral(".new");
        // The copy is taken before the removal, so the replacement holds exactly the stored bytes.
        QVERIFY(QFile::copy(path(), replacement));
        QVERIFY(QFile::remove(path()));
        // For the empty case a zero-byte file stands in during the gap. The writer removes it
        // before renaming, because QFile::rename does not replace an existing file.
        if (empty)
            put(QByteArray());
        // The main thread calls get while the file is missing or empty, and the thread puts the
        // stored file back after 300 ms. The lambda captures by reference, and join comes before
        // any local leaves scope.
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            QFile::remove(path());
            QFile::rename(replacement, path());
        });
        // The default for this entry is "False", as configDefaults shows. Returning "False" here
        // would mean get took the gap for "no settings" instead of waiting for the file to come
        // back.
        const QString value = Config::get(path(), ConfigEntries::MessagesShowRecent);
        writer.join();
        QCOMPARE(value, QStringLiteral("True"));
        // Exactly the stored bytes, so no default was written into the gap or over the restored
        // file.
        QCOMPARE(contents(), stored);
    }

    // Clients start while another program keeps replacing the file (delete, then rename): every entry
    // reads as stored, and the file never gets a default written over it.
    void configReadWhileReplacedInALoop()
    {
        // Port, retention, show-recent and profile type all hold values other than the defaults
        // seen in configDefaults, so a default showing through is caught.
        const QByteArray stored = "[WinSock]\r\nPort=6123\r\n[Messages]\r\nShowRecent=True\r\n"
                                  "[MsgRetention]\r\nDays=30\r\n[Time]\r\nFormat=24hr\r\n"
                                  "[Signature]\r\nType=computer\r\n[Profile]\r\nType=computer\r\n";
        put(stored);
        std::atomic<bool> stop{false};
        std::atomic<int> replaced{0};
        // Each cycle writes a full copy to a side file, deletes the real file, leaves it missing
        // for about 200 µs and then renames the copy into place. replaced counts the cycles.
        std::thread writer([&] {
            const QByteArray next = path().toLocal8Bit() + ".tmp";
            while (!stop) {
                QFile f(QString::fromLocal8Bit(next));
                if (f.open(QIODevice::WriteOnly)) {
                    f.write(stored);
                    f.close();
                }
                QFile::remove(path());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                QFile::rename(QString::fromLocal8Bit(next), path());
                ++replaced;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const std::pair<const ConfigEntry*, QString> expected[] = {
            {&ConfigEntries::WinSockPort, QStringLiteral("6123")},
            {&ConfigEntries::MessagesShowRecent, QStringLiteral("True")},
            {&ConfigEntries::MsgRetentionDays, QStringLiteral("30")},
            {&ConfigEntries::TimeFormat, QStringLiteral("24hr")},
            {&ConfigEntries::SignatureType, QStringLiteral("computer")},
            {&ConfigEntries::ProfileType, QStringLiteral("computer")}};
        QStringList wrong;
        // The loop runs at least 100 rounds and keeps going until 300 replacements have happened,
        // so reads overlap many gaps. Each round reads all six entries.
        for (int round = 0; round < 100 || replaced < 300; ++round)
            for (const auto& [entry, value] : expected) {
                const QString got = Config::get(path(), *entry);
                // Mismatches are collected instead of failing at once. A QVERIFY inside the loop
                // would return with the writer thread still joinable, and destroying a joinable
                // std::thread calls std::terminate.
                if (got != value)
                    wrong << QLatin1String(entry->key) + QLatin1Char('=') + got;
            }
        // stop is raised before join, otherwise the writer would loop forever and join would never
        // return.
        stop = true;
        writer.join();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char(' '))));
        QCOMPARE(contents(), stored);
    }

    // A value set through Config::set is what Config::get returns afterwards for the same entry.
    void configSetWritesValue()
    {
        put("[Signature]\r\nType=login\r\n");
        QVERIFY(Config::set(path(), ConfigEntries::SignatureType, QStringLiteral("computer")));
        QCOMPARE(Config::get(path(), ConfigEntries::SignatureType), QStringLiteral("computer"));
    }
};

// The tests need a Qt event loop object but no GUI, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
