/*
 * A modal picker laid over the schedule editor. The constructor lays out one calendar, sends both
 * a click and Enter on a day to the same handler, and ends by running Form_Load, which reads the
 * editor's date box and centers the picker on the editor. The handler hands the selected day back
 * through the editor's putDate and accepts. Every close passes done, which runs Form_Unload before
 * the dialog ends.
 */
#include "client/schedule/frmTidingsCalendar.h"

#include "client/modTidings.h"
#include "client/schedule/frmTidingsSchedule.h"
#include "common/timetext.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QVBoxLayout>

frmTidingsCalendar::frmTidingsCalendar(modTidings& mod, frmTidingsSchedule& editor)
    : PositionedDialog(&editor), m(mod), m_editor(editor)
{
    setObjectName(QStringLiteral("frmTidingsCalendar"));
    setWindowTitle(QStringLiteral("Select Scheduled Date"));
    setModal(true);
    calSend = new QCalendarWidget(this);
    calSend->setObjectName(QStringLiteral("calSend"));
    calSend->setGridVisible(true);
    calSend->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Weeks run Sunday to Saturday, as the editor's weekday boxes do.
    calSend->setFirstDayOfWeek(Qt::Sunday);
    auto* layout = new QVBoxLayout(this);
    // The 60-twip margin on each side is why the fixed size below adds 120 twips to each measure.
    layout->setContentsMargins(Twips::toPxX(60), Twips::toPxY(60), Twips::toPxX(60), Twips::toPxY(60));
    layout->addWidget(calSend);
    // Wide enough for the caption in the title bar too.
    setFixedSize(qMax(calSend->sizeHint().width(), Twips::toPxX(4500)) + Twips::toPxX(120),
                 qMax(calSend->sizeHint().height(), Twips::toPxY(2700)) + Twips::toPxY(120));
    // A click, or Enter on a day, picks it.
    connect(calSend, &QCalendarWidget::clicked, this, &frmTidingsCalendar::calSend_Click);
    connect(calSend, &QCalendarWidget::activated, this, &frmTidingsCalendar::calSend_Click);
    Form_Load();
}

void frmTidingsCalendar::Form_Load()
{
    const QDate shown = TimeText::parseDate(m_editor.txtDate->text());
    // An empty or unparsable date box falls back to the module clock's today.
    const QDate date = shown.isValid() ? shown : m.clock->today();
    calSend->setSelectedDate(date);
    // The page is set along with the selection, so the month shown is the one that holds the date.
    calSend->setCurrentPage(date.year(), date.month());
    WindowUtils::CenterForm(this, QStringLiteral("Form"), &m_editor);
}

void frmTidingsCalendar::calSend_Click()
{
    const QDate picked = calSend->selectedDate();
    // Each field is zero-padded: month 3, day 5 give "03/05/" followed by the four-digit year.
    m_editor.putDate(QStringLiteral("%1/%2/%3")
                         .arg(picked.month(), 2, 10, QLatin1Char('0'))
                         .arg(picked.day(), 2, 10, QLatin1Char('0'))
                         .arg(picked.year(), 4, 10, QLatin1Char('0')));
    // accept ends exec in the editor's runCalendar, which holds this dialog on its stack.
    accept();
}

void frmTidingsCalendar::done(int result)
{
    // Form_Unload runs before the base done, on accept as well as on Escape or the close box.
    Form_Unload();
    QDialog::done(result);
}
