#include "common/config/profilefile.h"

#include "common/codepage.h"
#include "common/records/lockedfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct ParsedLine {
    enum Kind { Other, Section, Entry } kind = Other;
    QString name;  // section name or key, trimmed
    QString value; // entry value, trimmed
};

ParsedLine parseLine(const QString& line)
{
    ParsedLine p;
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        if (close > 0) {
            p.kind = ParsedLine::Section;
            p.name = t.mid(1, close - 1).trimmed();
        }
        return p;
    }
    if (t.startsWith(QLatin1Char(';')))
        return p;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return p;
    p.kind = ParsedLine::Entry;
    p.name = t.left(eq).trimmed();
    p.value = t.mid(eq + 1).trimmed();
    return p;
}

QString unquote(const QString& v)
{
    if (v.size() >= 2) {
        const QChar f = v.front();
        if ((f == QLatin1Char('"') || f == QLatin1Char('\'')) && v.back() == f)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

enum class Encoding {
    Unknown, // empty or plain ASCII without a byte order mark: decided by what is written
    Utf8,
    CodePage1252,
};

// The lines of a file, each as read and as it stands in the file without its line break, and each
// line's own break ("\r\n", "\n", or nothing for a last line without one). A write gives back the bytes
// of every line it does not change. A line break is a LF, with the CR before it if there is one; any
// other CR is part of its line (and blank to the reader).
struct FileLines {
    QStringList lines;
    QList<QByteArray> raw;
    QList<QByteArray> ends;
    // The break of a new or changed line: the file's first one (CR LF in a file without one).
    QByteArray eol = QByteArrayLiteral("\r\n");
    bool bom = false;
};

const QByteArray kUtf8Bom("\xef\xbb\xbf");

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The text of valid UTF-8 bytes; nothing when they are not.
std::optional<QString> fromUtf8(const QByteArray& bytes)
{
    // Stateless: a sequence cut off at the end counts as an error instead of waiting for more bytes.
    // A byte order mark inside the text is a character of it.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// The encoding of the bytes after any byte order mark.
Encoding encodingOf(const QByteArray& bytes, bool bom)
{
    if (!bom && isAscii(bytes))
        return Encoding::Unknown;
    return fromUtf8(bytes) ? Encoding::Utf8 : Encoding::CodePage1252;
}

QString decode(const QByteArray& bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return fromUtf8(bytes).value_or(QString());
    return encoding == Encoding::Unknown ? QString::fromLatin1(bytes) : CodePage::toUnicode(bytes);
}

bool fitsCodePage(const QString& text)
{
    return CodePage::toUnicode(CodePage::fromUnicode(text)) == text;
}

// The bytes of a new or changed line. Its encoding is that of the lines kept: a file whose kept
// lines are plain ASCII takes Windows-1252 when the text fits that code page and its bytes do not
// read as other text in UTF-8, else UTF-8. So the file reads back as written, and the next write
// finds the same encoding.
QByteArray encodeLine(const QString& text, Encoding kept)
{
    if (kept == Encoding::Unknown) {
        const QByteArray bytes = CodePage::fromUnicode(text);
        return fitsCodePage(text) && (isAscii(bytes) || !fromUtf8(bytes)) ? bytes : text.toUtf8();
    }
    return kept == Encoding::Utf8 ? text.toUtf8() : CodePage::fromUnicode(text);
}

FileLines splitFile(const QByteArray& file)
{
    FileLines f;
    f.bom = file.startsWith(kUtf8Bom);
    const QByteArray bytes = f.bom ? file.mid(kUtf8Bom.size()) : file;
    const Encoding encoding = encodingOf(bytes, f.bom);
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype next = lf < 0 ? bytes.size() : lf + 1;
        const qsizetype end = lf < 0 ? next : lf > start && bytes.at(lf - 1) == '\r' ? lf - 1 : lf;
        f.raw.append(bytes.mid(start, end - start));
        f.lines.append(decode(f.raw.back(), encoding));
        f.ends.append(bytes.mid(end, next - end));
        if (f.ends.size() == 1 && lf >= 0)
            f.eol = f.ends.front();
        start = next;
    }
    return f;
}

} // namespace

QString ProfileFile::lockFileOf(const QString& path)
{
    const QString lockPath = path + QStringLiteral(".lock");
    // The program that makes the lock file opens it to every user's program, whatever its umask.
    const int fd =
        ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        (void)::fchmod(fd, 0666);
        ::close(fd);
    }
    return lockPath;
}

QString ProfileFile::read(const QString& path, const QString& section, const QString& key, int maxChars,
                          bool* found)
{
    QFile file(path);
    return readFrom(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), section, key, maxChars,
                    found);
}

QString ProfileFile::readFrom(const QByteArray& contents, const QString& section, const QString& key,
                              int maxChars, bool* found)
{
    if (found)
        *found = false;
    const FileLines f = splitFile(contents);
    bool inSection = false;
    bool sectionSeen = false;
    for (const QString& line : f.lines) {
        const ParsedLine p = parseLine(line);
        if (p.kind == ParsedLine::Section) {
            // The first section of that name is the one that counts.
            if (sectionSeen && inSection)
                break;
            inSection = sameName(p.name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (inSection && p.kind == ParsedLine::Entry && sameName(p.name, key)) {
            if (found)
                *found = true;
            return unquote(p.value).left(qMax(0, maxChars));
        }
    }
    return {};
}

bool ProfileFile::write(const QString& path, const QString& section, const QString& key, const QString& value,
                        QString* error)
{
    return update(
        path, section, key, [&value](const QString&) { return std::optional<QString>(value); }, error);
}

bool ProfileFile::update(const QString& path, const QString& section, const QString& key,
                         const Change& change, QString* error)
{
    // Another program's lock is waited for; one that is never let go fails the change. Where no lock can
    // be had (a lock file that cannot be made, a file system without locks) the change is still made:
    // the file is replaced whole either way.
    LockedFile lock(lockFileOf(path), LockedFile::Mode::Exclusive);
    FileError lockError;
    if (!lock.open(&lockError) && lockError.number == FileError::locked(QString()).number) {
        if (error)
            *error = lockError.description;
        return false;
    }

    FileLines f;
    {
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly)) {
                if (error)
                    *error = file.errorString();
                return false;
            }
            f = splitFile(file.readAll());
        }
    }

    int sectionAt = -1;
    int lastEntryOfSection = -1;
    int keyAt = -1;
    QString stored;
    for (int i = 0; i < f.lines.size(); ++i) {
        const ParsedLine p = parseLine(f.lines.at(i));
        if (p.kind == ParsedLine::Section) {
            if (sectionAt >= 0)
                break;
            if (sameName(p.name, section)) {
                sectionAt = i;
                lastEntryOfSection = i;
            }
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (!f.lines.at(i).trimmed().isEmpty())
            lastEntryOfSection = i;
        if (p.kind == ParsedLine::Entry && sameName(p.name, key)) {
            keyAt = i;
            stored = unquote(p.value);
            break;
        }
    }

    const std::optional<QString> value = change(stored);
    if (!value)
        return true;
    QString clean = *value;
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));

    // The lines kept, then the line written and, for a new section, its header. A line added after
    // the last one gives that line the break it lacked.
    QList<bool> written(f.lines.size(), false);
    const QString entry = QLatin1Char('=') + clean;
    if (keyAt >= 0) {
        const QString line = f.lines.at(keyAt);
        f.lines[keyAt] = line.left(line.indexOf(QLatin1Char('='))).trimmed() + entry;
        f.ends[keyAt] = f.eol;
        written[keyAt] = true;
    } else {
        const int at = sectionAt >= 0 ? lastEntryOfSection + 1 : f.lines.size();
        QStringList added{key + entry};
        if (sectionAt < 0)
            added.prepend(QLatin1Char('[') + section + QLatin1Char(']'));
        for (int i = 0; i < added.size(); ++i) {
            f.lines.insert(at + i, added.at(i));
            f.raw.insert(at + i, QByteArray());
            f.ends.insert(at + i, f.eol);
            written.insert(at + i, true);
        }
    }

    // Each kept line on a line of its own, so that no character runs across two of them.
    QByteArray kept;
    for (int i = 0; i < f.raw.size(); ++i)
        kept += written.at(i) ? QByteArray() : f.raw.at(i) + '\n';
    const Encoding encoding = encodingOf(kept, f.bom);
    QByteArray bytes = f.bom ? kUtf8Bom : QByteArray();
    for (int i = 0; i < f.lines.size(); ++i) {
        bytes += written.at(i) ? encodeLine(f.lines.at(i), encoding) : f.raw.at(i);
        bytes += f.ends.at(i).isEmpty() && i + 1 < f.lines.size() ? f.eol : f.ends.at(i);
    }

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    out.write(bytes);
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}
