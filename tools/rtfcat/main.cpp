// rtfcat FILE.rtf               the text, one line per paragraph (UTF-8)
// rtfcat --json FILE.rtf        the document as JSON (paragraphs, runs, images, links)
// rtfcat --write DOC.json OUT.rtf   writes the document that the JSON describes as RTF
// Exit codes: 0 done, 1 a file could not be read or written, 2 wrong arguments.
#include "common/rtf/rtfcodec.h"
#include "common/rtf/rtfjson.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>

namespace
{
enum ExitCode { Done = 0, FileError = 1, Usage = 2 };

void printErr(const QString& message)
{
    std::fputs(message.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

void printOut(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

int usage()
{
    printErr(QStringLiteral("usage: rtfcat FILE.rtf\n"
                            "       rtfcat --json FILE.rtf\n"
                            "       rtfcat --write DOC.json OUT.rtf"));
    return Usage;
}

// One line per paragraph; a line break inside a paragraph is a newline too. Pictures are left out.
QString plainText(const QTextDocument& doc)
{
    QString out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QString line = block.text();
        line.replace(QChar::LineSeparator, QLatin1Char('\n'));
        line.remove(QChar::ObjectReplacementCharacter);
        out += line;
        out += QLatin1Char('\n');
    }
    return out;
}

bool load(const QString& path, QTextDocument* doc)
{
    QString error;
    if (Rtf::loadFile(path, doc, &error))
        return true;
    printErr(QStringLiteral("rtfcat: %1: %2").arg(path, error));
    return false;
}

int writeFromJson(const QString& jsonPath, const QString& outPath)
{
    QFile file(jsonPath);
    if (!file.open(QIODevice::ReadOnly)) {
        printErr(QStringLiteral("rtfcat: %1: %2").arg(jsonPath, file.errorString()));
        return FileError;
    }
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parseError);
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    QString error = parseError.errorString();
    if (json.isNull() || !json.isObject() || !Rtf::fromJson(json.object(), &doc, &error)) {
        printErr(QStringLiteral("rtfcat: %1: %2").arg(jsonPath, error));
        return FileError;
    }
    if (!Rtf::saveFile(outPath, &doc, &error)) {
        printErr(QStringLiteral("rtfcat: %1: %2").arg(outPath, error));
        return FileError;
    }
    return Done;
}
} // namespace

int main(int argc, char** argv)
{
    // Pictures and fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    if (args.size() == 3 && args.at(0) == QLatin1String("--write"))
        return writeFromJson(args.at(1), args.at(2));
    if (args.size() == 2 && args.at(0) == QLatin1String("--json")) {
        QTextDocument doc;
        if (!load(args.at(1), &doc))
            return FileError;
        printOut(QJsonDocument(Rtf::toJson(&doc)).toJson(QJsonDocument::Indented));
        return Done;
    }
    if (args.size() == 1 && !args.at(0).startsWith(QLatin1String("--"))) {
        QTextDocument doc;
        if (!load(args.at(0), &doc))
            return FileError;
        printOut(plainText(doc).toUtf8());
        return Done;
    }
    return usage();
}
