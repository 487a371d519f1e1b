/*
 * Reads and writes HYPERLINK field instructions. hyperlinkTarget splits the instruction into
 * arguments and checks the first word. It takes the first argument that is not a switch as the
 * address, and appends the argument after \l as a bookmark following '#'. hyperlinkInstruction
 * goes the other way: it quotes the address and turns a leading '#' into a \l switch, so "#name"
 * reads back as "#name".
 */
#include "common/rtf/rtffield.h"

#include <QStringList>

namespace
{
// Splits a field instruction into arguments: quoted strings (a backslash escapes the next
// character), switches such as \l, and bare words.
QStringList fieldArguments(const QString& s)
{
    QStringList args;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && s.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        QString arg;
        if (s.at(i) == QLatin1Char('"')) {
            ++i;
            // An unterminated quote runs to the end of the instruction. The ++i below then moves i
            // past n, which ends the outer loop.
            while (i < n && s.at(i) != QLatin1Char('"')) {
                // A backslash at the very end has nothing to escape and is kept as itself.
                if (s.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                arg.append(s.at(i++));
            }
            ++i; // closing quote
            args.append(arg);
            continue;
        }
        // A bare word also stops at a quote, so HYPERLINK"x" gives two arguments.
        while (i < n && !s.at(i).isSpace() && s.at(i) != QLatin1Char('"'))
            arg.append(s.at(i++));
        args.append(arg);
    }
    return args;
}

bool isSwitch(const QString& arg)
{
    // Only arguments of exactly two characters that start with a backslash count as switches. A
    // longer word that starts with a backslash is treated as an address.
    return arg.size() == 2 && arg.at(0) == QLatin1Char('\\');
}
} // namespace

QString Rtf::hyperlinkTarget(const QString& instruction)
{
    const QStringList args = fieldArguments(instruction);
    if (args.isEmpty() || args.first().compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return QString();
    QString address;
    QString bookmark;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (isSwitch(a)) {
            const QChar sw = a.at(1).toLower();
            // \l, \o, \t take an argument; \m, \n, \h do not.
            if ((sw == QLatin1Char('l') || sw == QLatin1Char('o') || sw == QLatin1Char('t')) &&
                i + 1 < args.size()) {
                // The switch's argument is consumed here so that it cannot be taken as the
                // address.
                ++i;
                if (sw == QLatin1Char('l'))
                    bookmark = args.at(i);
            }
            continue;
        }
        // Only the first bare argument becomes the address; any later ones are ignored.
        if (address.isEmpty())
            address = a;
    }
    if (!bookmark.isEmpty())
        address += QLatin1Char('#') + bookmark;
    return address;
}

QString Rtf::hyperlinkInstruction(const QString& href)
{
    QString quoted;
    for (QChar c : href) {
        if (c == QLatin1Char('"'))
            quoted += QLatin1String("%22");
        else if (c == QLatin1Char('\\'))
            quoted += QLatin1String("\\\\");
        else
            quoted += c;
    }
    if (quoted.startsWith(QLatin1Char('#')))
        return QLatin1String("HYPERLINK \\l \"") + quoted.mid(1) + QLatin1Char('"');
    return QLatin1String("HYPERLINK \"") + quoted + QLatin1Char('"');
}
