// The settings files: any bytes read, and one entry written into them. Every line the write does not
// change stays byte for byte (its own line break kept), the entry reads back as written, and the same
// write again changes nothing.
//
// Input: a section (one byte), a key (one byte), the value (a length byte, then its bytes, as UTF-8),
// then the file.
#include "common/config/profilefile.h"
#include "tests/fuzz/fuzzcheck.h"

#include <QFile>
#include <QList>

namespace
{
const char* const kSections[] = {"WinSock", "Time", "winsock", "A", "Messages", "B"};
const char* const kKeys[] = {"Port", "Format", "port", "k", "ShowRecent", "j"};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a file, each with its line break (a LF and whatever stands before it on its line).
QList<QByteArray> rawLines(QByteArray bytes)
{
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes.remove(0, 3);
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype end = lf < 0 ? bytes.size() : lf + 1;
        lines.append(bytes.mid(start, end - start));
        start = end;
    }
    return lines;
}

// Whether the line of the new file is the old line: the same bytes, or, for an old last line without a
// line break, the same bytes with one added (something was written after it).
bool kept(const QByteArray& before, const QByteArray& after, bool lastBefore)
{
    if (before == after)
        return true;
    return lastBefore && !before.endsWith('\n') && after.startsWith(before) &&
           (after.mid(before.size()) == "\n" || after.mid(before.size()) == "\r\n");
}

QString linesShown(const QList<QByteArray>& lines)
{
    QStringList s;
    for (const QByteArray& l : lines)
        s << Fuzz::shown(l);
    return s.join(QLatin1Char('\n'));
}

void checkLinesKept(const QByteArray& before, const QByteArray& after)
{
    const QList<QByteArray> a = rawLines(before);
    const QList<QByteArray> b = rawLines(after);
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && kept(a.at(prefix), b.at(prefix), prefix + 1 == a.size()))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           kept(a.at(a.size() - 1 - suffix), b.at(b.size() - 1 - suffix), suffix == 0))
        ++suffix;
    // One line changed, or one line added (a key), or two (a section and its key).
    const qsizetype removed = a.size() - prefix - suffix;
    const qsizetype added = b.size() - prefix - suffix;
    Fuzz::check(removed <= 1 && added <= 2 && added >= removed, "a line not written was changed",
                QLatin1String("before:\n") + linesShown(a) + QLatin1String("\nafter:\n") + linesShown(b));
    Fuzz::check(before.startsWith("\xef\xbb\xbf") == after.startsWith("\xef\xbb\xbf"),
                "the byte order mark was not kept");
}

bool isPlainAscii(const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const QString section = QLatin1String(kSections[in.pick(std::size(kSections))]);
    const QString key = QLatin1String(kKeys[in.pick(std::size(kKeys))]);
    const QString value = QString::fromUtf8(in.bytes(40));
    const QByteArray before = in.rest();

    static const QString path = Fuzz::folder() + QStringLiteral("/TidingsSys.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fuzz::fail("cannot write the settings file");
        f.write(before);
    }
    // Reading the bytes as a file and as bytes gives the same.
    bool foundBefore = false;
    const QString stored = ProfileFile::readFrom(before, section, key, 300, &foundBefore);
    bool foundInFile = false;
    Fuzz::check(ProfileFile::read(path, section, key, 300, &foundInFile) == stored &&
                    foundInFile == foundBefore,
                "reading the file and its bytes differ");

    QString error;
    Fuzz::check(ProfileFile::write(path, section, key, value, &error), "write failed", error);
    const QByteArray after = fileBytes(path);
    checkLinesKept(before, after);

    // The entry reads back as a file of that one entry gives it (where no code page can change it).
    bool found = false;
    const QString read = ProfileFile::readFrom(after, section, key, 300, &found);
    Fuzz::check(found, "the entry written is not found");
    QString clean = value;
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    if (isPlainAscii(clean)) {
        const QByteArray alone = QLatin1String("[%1]\r\n%2=%3\r\n").arg(section, key, clean).toLatin1();
        Fuzz::check(read == ProfileFile::readFrom(alone, section, key, 300), "the entry does not read back",
                    read + QLatin1String(" / ") + clean);
    }

    // The same write again changes nothing.
    Fuzz::check(ProfileFile::write(path, section, key, value, &error), "second write failed", error);
    const QByteArray again = fileBytes(path);
    Fuzz::check(again == after, "the same write changed the file again",
                Fuzz::shown(after) + QLatin1String("\n---\n") + Fuzz::shown(again));
    return 0;
}
