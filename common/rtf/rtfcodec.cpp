/*
 * Turns stored message bytes into a QTextDocument and back. read finds where RTF starts and hands
 * the bytes to Reader from that offset; otherwise it loads them as plain text decoded as
 * Windows-1252. Undo recording is switched off during the load and restored afterwards. write
 * always goes through Writer, and a null document is written as an empty one. loadFile and
 * saveFile wrap these with QFile and QSaveFile, and report the device's error string through an
 * optional pointer.
 */
#include "common/rtf/rtfcodec.h"

#include "common/rtf/rtfcodepage.h"
#include "common/rtf/rtfreader.h"
#include "common/rtf/rtfwriter.h"

#include <QFile>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

namespace
{
// RTF starts with "{\\rtf"; a byte-order mark or white space in front of it is tolerated.
// Returns where the RTF starts, or -1.
qsizetype rtfStart(const QByteArray& data)
{
    // A UTF-8 byte-order mark is skipped only at the very start. For example, a BOM, then two
    // spaces, then "{\rtf" gives 5.
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() &&
           (data.at(i) == ' ' || data.at(i) == '\t' || data.at(i) == '\r' || data.at(i) == '\n'))
        ++i;
    // When i reaches the end, sliced(i) is an empty view, so data that is all blanks returns -1.
    return QByteArrayView(data).sliced(i).startsWith("{\\rtf") ? i : -1;
}

// Control bytes are dropped except tab and line breaks, and so is 0x7F. CR and CRLF each become
// one newline, and a lone LF is kept. Bytes 0x80 and above go through the Windows-1252 table.
void readPlainText(const QByteArray& data, QTextDocument* doc)
{
    const Rtf::ByteDecoder dec(1252);
    QString text;
    text.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto b = static_cast<unsigned char>(data.at(i));
        if (b == '\r') {
            text.append(QLatin1Char('\n'));
            // Skipping the LF that follows a CR keeps CRLF from producing an empty line.
            if (i + 1 < data.size() && data.at(i + 1) == '\n')
                ++i;
        } else if (b == '\n' || b == '\t' || (b >= 0x20 && b != 0x7F)) {
            text.append(QChar(dec.decode(b)));
        }
    }
    QTextCursor(doc).insertText(text);
}

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}
} // namespace

bool Rtf::read(const QByteArray& rtf, QTextDocument* doc)
{
    if (!doc)
        return false;
    const bool undo = doc->isUndoRedoEnabled();
    // Loading is not an edit the user can undo. The caller's setting is put back once the text is
    // in.
    doc->setUndoRedoEnabled(false);
    doc->clear();
    const qsizetype start = rtfStart(rtf);
    const bool isRtf = start >= 0;
    if (isRtf)
        Reader(doc).read(rtf, start);
    else
        readPlainText(rtf, doc);
    doc->setUndoRedoEnabled(undo);
    return isRtf;
}

QByteArray Rtf::write(const QTextDocument* doc)
{
    if (!doc) {
        // With a null document the caller still gets RTF, written from an empty document.
        const QTextDocument empty;
        return Writer(&empty).write();
    }
    return Writer(doc).write();
}

bool Rtf::loadFile(const QString& path, QTextDocument* doc, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll can return partial data on a read error, so the device error is checked before
    // anything is shown.
    if (file.error() != QFileDevice::NoError) {
        setError(error, file.errorString());
        return false;
    }
    // The result of read is not used here. Data that is not RTF still loads as plain text and
    // counts as success.
    read(data, doc);
    return true;
}

bool Rtf::saveFile(const QString& path, const QTextDocument* doc, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    const QByteArray data = write(doc);
    // A short write or a failed commit leaves the target file as it was, because QSaveFile
    // replaces it only on commit.
    if (file.write(data) != data.size() || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}
