/*
 * Maps a one-character code to a QMessageBox icon and shows a non-modal, always-on-top,
 * self-deleting box with one OK button. It returns the box without waiting for an answer.
 */
#include "common/ui/remotemsgbox.h"

#include <QMessageBox>

QMessageBox* RemoteMsgBox::show(QChar digit, const QString& text)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (digit.unicode()) {
    case u'0':
        icon = QMessageBox::Information;
        break;
    case u'1':
        icon = QMessageBox::Warning;
        break;
    case u'2':
        icon = QMessageBox::Critical;
        break;
    case u'3':
        icon = QMessageBox::Question;
        break;
    default:
        // An unknown code creates no box, so nothing appears and the caller gets nullptr.
        return nullptr;
    }
    auto* box = new QMessageBox(icon, QStringLiteral("System Message"), text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setModal(false);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}
