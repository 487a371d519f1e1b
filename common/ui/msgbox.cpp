#include "msgbox.h"

#include <QMessageBox>

void MsgBoxRequest::clearFields()
{
    Position.clear();
    Text.clear();
    Button1.clear();
    Button2.clear();
    Button3.clear();
    Kind = 0;
}

QString MsgBox::ErrorText(const QString& routine, int number, const QString& description)
{
    return routine + QStringLiteral(" Error # ") + QString::number(number) + QLatin1Char('\r') + description;
}

void MsgBox::FillErrorReport(MsgBoxRequest& box, qint16 kind, const QString& routine, int number,
                             const QString& description)
{
    box.Position = QStringLiteral("screen");
    box.Kind = kind;
    box.Text = ErrorText(routine, number, description);
    box.Button1 = QStringLiteral("&OK");
    box.Button2.clear();
    box.Button3.clear();
}

void MsgBox::StandardWarning(QWidget* parent, const QString& title, const QString& text)
{
    if (Seam::answering()) {
        Seam::record({title, QStringLiteral("standard"), 3, text, QStringLiteral("OK"), {}, {}, {}, false});
        Seam::takeAnswer();
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

namespace {
struct SeamState {
    bool answering = false;
    QList<int> answers;
    QList<ShownMsgBox> shown;
};
SeamState& seam()
{
    static SeamState s;
    return s;
}
} // namespace

void MsgBox::Seam::setAnswering(bool on) { seam().answering = on; }
bool MsgBox::Seam::answering() { return seam().answering; }
void MsgBox::Seam::setNextAnswer(int button) { seam().answers.append(button); }
int MsgBox::Seam::takeAnswer() { return seam().answers.isEmpty() ? 0 : seam().answers.takeFirst(); }
void MsgBox::Seam::record(const ShownMsgBox& box) { seam().shown.append(box); }
QList<ShownMsgBox> MsgBox::Seam::shown() { return seam().shown; }
void MsgBox::Seam::clear()
{
    seam().answers.clear();
    seam().shown.clear();
}
