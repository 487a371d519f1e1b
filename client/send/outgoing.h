#pragma once
// What the send dialog is given and what it hands back, so that it never reaches into the controls of
// the window whose message it sends.
#include <QString>
#include <QStringList>

#include <functional>

class QTextDocument;
class QWidget;

// The composed message, as the window that holds it gives it to the send dialog.
struct OutgoingMessage {
    QWidget* window = nullptr;         // the dialog belongs to it and is centred over it (nullptr: none)
    QTextDocument* document = nullptr; // the text the dialog signs and saves
    // The window's routines the dialog calls; any may be left empty.
    std::function<void(bool suspend)> lockDrawing; // suspends (true) and resumes drawing of the text
    std::function<void()> caretToEnd;              // puts the caret at the end of the text
    std::function<void(const QString&)> setStatus; // the status line under the text ("" clears it)
};

// What a send built: the datagram texts the main window broadcasts, as one value.
struct OutgoingSend {
    QString kind;         // "usr" or "grp"; empty when nothing was sent
    QStringList list;     // the datagram texts; a user send keeps an empty text per unchosen recipient
    qint16 count = 0;     // the number of entries of list
    bool pending = false; // at least one datagram to broadcast
};
