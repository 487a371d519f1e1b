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

// The lines of a file without their line breaks, and each line's own break as it stands in the file
// ("\r\n", "\n", or nothing for a last line without one), so that a write gives back every line it
// does not change byte for byte. A line break is a LF, with the CR before it if there is one; any
// other CR is part of its line (and blank to the reader).
struct FileLines {
    QStringList lines;
    QStringList ends;
    // The break of a new or changed line: the file's first one (CR LF in a file without one).
    QString eol = QStringLiteral("\r\n");
    Encoding encoding = Encoding::Unknown;
    bool bom = false;
};

const QByteArray kUtf8Bom("\xef\xbb\xbf");

bool isAscii(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The text of the bytes after any byte order mark, and the encoding they were read in.
QString decode(const QByteArray& bytes, bool bom, Encoding* encoding)
{
    if (!bom && isAscii(bytes)) {
        *encoding = Encoding::Unknown;
        return QString::fromLatin1(bytes);
    }
    // Stateless: a sequence cut off at the end counts as an error instead of waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        *encoding = Encoding::Utf8;
        return text;
    }
    *encoding = Encoding::CodePage1252;
    return CodePage::toUnicode(bytes);
}

bool fitsCodePage(const QString& text)
{
    return CodePage::toUnicode(CodePage::fromUnicode(text)) == text;
}

QByteArray encode(const QString& text, const FileLines& f)
{
    Encoding encoding = f.encoding;
    if (encoding == Encoding::Unknown)
        encoding = fitsCodePage(text) ? Encoding::CodePage1252 : Encoding::Utf8;
    const QByteArray body = encoding == Encoding::Utf8 ? text.toUtf8() : CodePage::fromUnicode(text);
    return f.bom ? kUtf8Bom + body : body;
}

FileLines splitFile(const QByteArray& raw)
{
    FileLines f;
    f.bom = raw.startsWith(kUtf8Bom);
    const QString text = decode(f.bom ? raw.mid(kUtf8Bom.size()) : raw, f.bom, &f.encoding);
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
        if (lf < 0) {
            f.lines.append(text.mid(start));
            f.ends.append(QString());
            break;
        }
        const bool crlf = lf > start && text.at(lf - 1) == QLatin1Char('\r');
        const qsizetype end = crlf ? lf - 1 : lf;
        f.lines.append(text.mid(start, end - start));
        f.ends.append(text.mid(end, lf + 1 - end));
        if (f.lines.size() == 1)
            f.eol = f.ends.front();
        start = lf + 1;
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

    // A line added after the last one gives that line the break it lacked.
    if (keyAt >= 0) {
        const QString line = f.lines.at(keyAt);
        const int eq = line.indexOf(QLatin1Char('='));
        f.lines[keyAt] = line.left(eq).trimmed() + QLatin1Char('=') + clean;
        f.ends[keyAt] = f.eol;
    } else if (sectionAt >= 0) {
        f.lines.insert(lastEntryOfSection + 1, key + QLatin1Char('=') + clean);
        f.ends.insert(lastEntryOfSection + 1, f.eol);
    } else {
        f.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        f.lines.append(key + QLatin1Char('=') + clean);
        f.ends.append(f.eol);
        f.ends.append(f.eol);
    }

    QString text;
    for (int i = 0; i < f.lines.size(); ++i) {
        text += f.lines.at(i);
        text += f.ends.at(i).isEmpty() && i + 1 < f.lines.size() ? f.eol : f.ends.at(i);
    }

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    out.write(encode(text, f));
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}
