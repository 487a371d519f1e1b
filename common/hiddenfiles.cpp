/*
 * Reads and rewrites a folder's ".hidden" list as UTF-8 lines. readLines() is the one reader,
 * shared by the lookups and by setHidden(), which reads the whole list, changes one name and
 * writes every line back through QSaveFile.
 */
#include "common/hiddenfiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace
{
// The list's lines as written, a trailing carriage return dropped from each; the empty piece after the
// last line break is not a line.
QStringList readLines(const QString& dir, bool* ok = nullptr)
{
    QFile file(QDir(dir).filePath(HiddenFiles::listFileName()));
    // A missing list counts as readable and empty; only a list that exists but cannot be opened
    // clears *ok.
    if (ok)
        *ok = true;
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

bool plainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QLatin1Char('\r')) && !name.contains(QChar(0));
}
} // namespace

namespace HiddenFiles
{
QString listFileName()
{
    return QStringLiteral(".hidden");
}

QStringList hiddenNames(const QString& dir)
{
    QStringList names = readLines(dir);
    names.removeAll(QString());
    return names;
}

bool isHidden(const QString& dir, const QString& name)
{
    if (name.startsWith(QLatin1Char('.')))
        return true;
    // The match is exact and case-sensitive; an empty name is never hidden, so empty lines in the
    // list match nothing.
    return !name.isEmpty() && readLines(dir).contains(name);
}

bool setHidden(const QString& dir, const QString& name, bool hidden)
{
    if (!plainName(name))
        return false;
    // Such a name is hidden with no list entry: asking to hide it succeeds without writing, and
    // asking to show it fails.
    if (name.startsWith(QLatin1Char('.')))
        return hidden;
    bool readable = true;
    QStringList lines = readLines(dir, &readable);
    if (!readable)
        return false; // rewriting an unreadable list would lose its other names
    const bool listed = lines.contains(name);
    if (listed == hidden)
        return true;
    if (hidden)
        lines.append(name);
    else
        lines.removeAll(name);

    QSaveFile file(QDir(dir).filePath(listFileName()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    // Each line goes back followed by a lone LF, whatever break it had before.
    for (const QString& line : qAsConst(lines)) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    if (file.write(bytes) != bytes.size()) {
        // A short write is abandoned, leaving the old list in place.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
} // namespace HiddenFiles
