#pragma once
// "Select Scheduled Date": a month calendar over the schedule editor. A click on a day writes the date,
// "mm/dd/yyyy", into the editor's date box and closes the picker; Escape, Alt+F4 and the close box leave
// the date box as it was. The calendar opens on the month of the date in the box, or of today.
#include "common/ui/positioneddialog.h"

class QCalendarWidget;
class modTidings;
class frmTidingsSchedule;

class frmTidingsCalendar : public PositionedDialog
{
    Q_OBJECT
public:
    frmTidingsCalendar(modTidings& mod, frmTidingsSchedule& editor);

    void Form_Load();
    // The picked day goes to the editor's date box; the picker closes.
    void calSend_Click();

    QCalendarWidget* calSend = nullptr;

public slots:
    void done(int result) override;

private:
    modTidings& m;
    frmTidingsSchedule& m_editor;
};
