// The schedule editor's entry of when a schedule is sent: the three schedule types, the weekday boxes,
// the date box with its date picker, and the time made of an hour, a minute and an AM/PM box with one
// spin for the three. The spin never takes the keys, so it always acts on the time box being edited.
#include "client/modTidings.h"
#include "client/schedule/frmTidingsSchedule.h"
#include "common/identity.h"
#include "common/timetext.h"
#include "common/ui/twips.h"
#include "common/ui/windowutils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

namespace
{
// Index i is the weekday's place from Sunday and matches the index in chkDay. CheckDayBox compares
// names against these captions, and mDayIndex counts in the same order.
const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// The distance of the weekday boxes, in twips, unless their captions need more.
constexpr int kDayStep = 705;

// True only when the whole text parses as an integer. An empty box or "AM" gives false, so callers
// leave such text alone.
bool isNumber(const QString& text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

// The value of a time box's text; 0 for an empty box.
qint16 boxValue(const QLineEdit* box)
{
    return static_cast<qint16>(Text::val(box->text()));
}

// Pads a number to two digits: "7" becomes "07", while "12" stays "12". Empty or non-numeric text
// is returned as it is, so an empty box stays empty and is not made "00".
QString twoDigits(const QString& text)
{
    return isNumber(text) ? QStringLiteral("%1").arg(text.toInt(), 2, 10, QLatin1Char('0')) : text;
}
} // namespace

bool frmTidingsSchedule::twelveHour() const
{
    return TimeText::is12Hour(m.gsTimeFormat);
}

// ---- building ---------------------------------------------------------------------------------------

void frmTidingsSchedule::buildEntryControls()
{
    const QString captions[3] = {QStringLiteral("Schedule"), QStringLiteral("Date"), QStringLiteral("Time")};
    // Each row is the {left, top} in twips of the matching caption: the Schedule caption, then
    // Date and Time side by side lower down.
    const int places[3][2] = {{120, 2775}, {120, 3750}, {2880, 3750}};
    for (int i = 0; i < 3; ++i) {
        lblSchedule[i] = new QLabel(captions[i], this);
        Twips::setGeometry(lblSchedule[i], places[i][0], places[i][1], 1335, 240);
    }

    auto* types = new QButtonGroup(this);
    const QString typeCaptions[3] = {QStringLiteral("&Once"), QStringLiteral("D&ays"),
                                     QStringLiteral("Dail&y")};
    for (int i = 0; i < 3; ++i) {
        optSchTyp[i] = new QRadioButton(typeCaptions[i], this);
        optSchTyp[i]->setObjectName(QStringLiteral("optSchTyp%1").arg(i));
        Twips::setGeometry(optSchTyp[i], 120 + i * 1020, 3015, 960, 285);
        // The group id equals the index in optSchTyp, which is the index optSchTyp_Click receives.
        types->addButton(optSchTyp[i], i);
    }
    // idClicked fires for a user's click. Code that checks an option itself calls optSchTyp_Click
    // directly, as chooseType does.
    connect(types, &QButtonGroup::idClicked, this, &frmTidingsSchedule::optSchTyp_Click);

    for (int i = 0; i < 7; ++i) {
        chkDay[i] = new QCheckBox(QLatin1String(kDayNames[i]), this);
        chkDay[i]->setObjectName(QStringLiteral("chkDay%1").arg(i));
        // i is captured by value, so each box reports its own index to chkDay_Click.
        connect(chkDay[i], &QCheckBox::clicked, this, [this, i] { chkDay_Click(i); });
    }
    // One row, each box as wide as the widest caption needs with the font in use; the recipients start
    // below it.
    int width = 0;
    for (const QCheckBox* box : chkDay)
        width = qMax(width, box->sizeHint().width());
    // The step is the widest caption plus a 60-twip gap, but never less than kDayStep. Wide
    // captions in a large font widen the row; short ones keep the fixed spacing.
    const int step = qMax(width + Twips::toPxX(60), Twips::toPxX(kDayStep));
    for (int i = 0; i < 7; ++i)
        chkDay[i]->setGeometry(Twips::toPxX(120) + i * step, Twips::toPxY(3360), width, Twips::toPxY(285));

    txtDate = new QLineEdit(this);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    txtDate->setMaxLength(10);
    Twips::setGeometry(txtDate, 120, 3990, 1335, 315);
    // The form filters the date box's events, so its event filter sees them before the box does.
    txtDate->installEventFilter(this);
    cmdCalendar = new QPushButton(QStringLiteral("Ca&lendar"), this);
    cmdCalendar->setObjectName(QStringLiteral("cmdCalendar"));
    cmdCalendar->setAutoDefault(false);
    Twips::setGeometry(cmdCalendar, 1545, 3975, 1095, 345);
}

void frmTidingsSchedule::buildTimeControls()
{
    picTime = new QWidget(this);
    picTime->setObjectName(QStringLiteral("picTime"));
    Twips::setGeometry(picTime, 2880, 3975, 1605, 345);
    // Each time box holds two characters, centred in picTime 15 twips below its top. The form
    // filters its events, so arrow and letter keys can be taken before the box acts on them.
    auto box = [this](const char* name, int left, int width) {
        auto* b = new QLineEdit(picTime);
        b->setObjectName(QLatin1String(name));
        b->setMaxLength(2);
        b->setAlignment(Qt::AlignCenter);
        Twips::setGeometry(b, left, 15, width, 315);
        b->installEventFilter(this);
        return b;
    };
    txtHour = box("txtHour", 0, 405);
    lblCol = new QLabel(QStringLiteral(":"), picTime);
    lblCol->setObjectName(QStringLiteral("lblCol"));
    lblCol->setAlignment(Qt::AlignCenter);
    Twips::setGeometry(lblCol, 405, 15, 105, 315);
    txtMin = box("txtMin", 510, 405);
    txtAmPm = box("txtAmPm", 975, 420);
    // Hours and minutes are numbers of two digits; AM and PM are chosen by their keys.
    const auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), this);
    txtHour->setValidator(digits);
    txtMin->setValidator(digits);

    vsSetTime = new QScrollBar(Qt::Vertical, picTime);
    vsSetTime->setObjectName(QStringLiteral("vsSetTime"));
    Twips::setGeometry(vsSetTime, 1410, 0, 195, 345);
    vsSetTime->setFocusPolicy(Qt::NoFocus);
    vsSetTime->setSingleStep(1);
    vsSetTime->setPageStep(1);
    // Starts on the hour's 12-hour range; the focus handlers set the range for whichever box takes
    // the keys.
    setSpinRange(12, 1);
}

void frmTidingsSchedule::connectEntry()
{
    connect(cmdCalendar, &QPushButton::clicked, this, &frmTidingsSchedule::cmdCalendar_Click);
    connect(txtDate, &QLineEdit::textChanged, this, &frmTidingsSchedule::txtDate_Change);
    connect(txtHour, &QLineEdit::textChanged, this, &frmTidingsSchedule::txtHour_Change);
    connect(txtMin, &QLineEdit::textChanged, this, &frmTidingsSchedule::txtMin_Change);
    // On the 12-hour clock a time is whole only with AM or PM.
    connect(txtAmPm, &QLineEdit::textChanged, this, &frmTidingsSchedule::CheckReady);
    // vsSetTime_Change writes only into the box named by mTimeField. The focus and key handlers
    // block this signal while they move the spin themselves.
    connect(vsSetTime, &QScrollBar::valueChanged, this, &frmTidingsSchedule::vsSetTime_Change);
}

// ---- schedule type and weekdays ---------------------------------------------------------------------

void frmTidingsSchedule::chooseType(int index)
{
    {
        // m_quiet is raised only while the option is checked, and the rollback restores it at the
        // block's end. optSchTyp_Click then runs once with the option already checked, so its
        // isChecked test passes.
        const QScopedValueRollback<int> quiet(m_quiet, m_quiet + 1);
        optSchTyp[index]->setChecked(true);
    }
    optSchTyp_Click(index);
}

QStringList frmTidingsSchedule::checkedDays() const
{
    QStringList days;
    // Returns the captions of the checked boxes in Sunday-to-Saturday order.
    for (QCheckBox* box : chkDay) {
        if (box->isChecked())
            days << box->text();
    }
    return days;
}

void frmTidingsSchedule::CheckDayBox(const QString& dayName)
{
    // A name that matches no caption, an empty one included, changes nothing, not even mDayIndex.
    const QString name = dayName.trimmed();
    for (int i = 0; i < 7; ++i) {
        if (name != QLatin1String(kDayNames[i]))
            continue;
        // While a stored schedule is shown only one day stays checked. For example, with mDayIndex
        // 1 (Mon) and " Wed ", Mon is unchecked, Wed is checked and mDayIndex becomes 3.
        if (mMode == QLatin1String("dsp") && i != mDayIndex)
            chkDay[mDayIndex]->setChecked(false);
        chkDay[i]->setChecked(true);
        mDayIndex = static_cast<qint16>(i);
        return;
    }
}

void frmTidingsSchedule::ClearDayBoxes()
{
    for (QCheckBox* box : chkDay)
        box->setChecked(false);
}

void frmTidingsSchedule::EnableDayBoxes(bool on)
{
    for (QCheckBox* box : chkDay)
        box->setEnabled(on);
}

void frmTidingsSchedule::optSchTyp_Click(int index)
{
    // The button group may pass an index for an option that is not checked; such calls and
    // out-of-range indexes do nothing.
    if (index < 0 || index > 2 || !optSchTyp[index]->isChecked())
        return;
    QPalette datePalette = txtDate->palette();
    if (index == 0) {
        mSchType = QStringLiteral("Once");
        cmdCalendar->setEnabled(true);
        // A date kept from an earlier one-time entry wins over today's date.
        txtDate->setText(!mSavedDate.isEmpty() ? mSavedDate : TimeText::scheduleDate(m.clock->today()));
        txtDate->setEnabled(true);
        // The enabled date box gets the form's normal entry colour; a repeating type greys it with
        // the button colour below.
        datePalette.setColor(QPalette::Base, palette().color(QPalette::Base));
        txtDate->setPalette(datePalette);
        txtDate->selectAll();
        txtDate->setFocus();
        CheckDayBox(WindowUtils::DayOfWeekName(TimeText::parseDate(txtDate->text())));
        // The weekday follows the date, so the boxes only show it and cannot be changed.
        EnableDayBoxes(false);
    } else {
        mSchType = index == 1 ? QStringLiteral("Day") : QStringLiteral("Daily");
        cmdCalendar->setEnabled(false);
        // The date of a one-time schedule comes back when the type is chosen again.
        if (!txtDate->text().isEmpty())
            mSavedDate = txtDate->text();
        // Clearing fires textChanged, so CheckReady runs with the date already gone.
        txtDate->clear();
        txtDate->setEnabled(false);
        datePalette.setColor(QPalette::Base, palette().color(QPalette::Button));
        txtDate->setPalette(datePalette);
        // Weekday boxes are open only for "Day"; "Daily" needs none.
        EnableDayBoxes(index == 1);
    }
    // The time boxes start at the current time.
    const QString t = TimeText::clock(m.clock->now().time(), m.gsTimeFormat, TimeText::Form::Schedule);
    // The clock text is read by position: hour 0–1, minute 3–4, AM/PM 6–7. For example, "09:30 PM"
    // fills 09, 30 and PM, and the AM/PM box is empty on the 24-hour clock.
    txtAmPm->setText(twelveHour() ? t.mid(6, 2) : QString());
    txtHour->setText(t.mid(0, 2));
    txtMin->setText(t.mid(3, 2));
}

void frmTidingsSchedule::chkDay_Click(int index)
{
    // While a stored schedule is shown the weekday boxes are one choice.
    if (mMode == QLatin1String("dsp") && index != mDayIndex) {
        // Outside "dsp" mode several days can stay checked, and checkedDays returns them all.
        chkDay[mDayIndex]->setChecked(false);
        mDayIndex = static_cast<qint16>(index);
    }
    CheckReady();
}

// ---- date -------------------------------------------------------------------------------------------

void frmTidingsSchedule::txtDate_Change()
{
    CheckReady();
}

void frmTidingsSchedule::txtDate_Validate()
{
    // A box emptied and disabled for a repeating type is not left by the user.
    if (!txtDate->isEnabled())
        return;
    const QDate date = TimeText::parseDate(txtDate->text());
    // A date that parses is rewritten in the schedule's form. Text that does not parse stays as
    // typed and is still kept in mSavedDate.
    if (date.isValid())
        txtDate->setText(TimeText::scheduleDate(date));
    mSavedDate = txtDate->text();
}

void frmTidingsSchedule::putDate(const QString& date)
{
    txtDate->setText(date);
}

void frmTidingsSchedule::cmdCalendar_Click()
{
    // Does nothing while "Days" is chosen. runCalendar is called only when it is set; afterwards
    // the weekday box follows whatever the date box now holds.
    if (optSchTyp[1]->isChecked())
        return;
    if (runCalendar)
        runCalendar();
    // A box that holds no date checks no weekday.
    CheckDayBox(WindowUtils::DayOfWeekName(TimeText::parseDate(txtDate->text())));
    EnableDayBoxes(false);
}

QString frmTidingsSchedule::entryDate() const
{
    const QDate date = TimeText::parseDate(txtDate->text());
    // A repeating type's box was cleared by optSchTyp_Click, so it yields empty text. A one-time
    // date that does not parse is passed on as typed.
    return mSchType == QLatin1String("Once") && date.isValid() ? TimeText::scheduleDate(date)
                                                               : txtDate->text();
}

// ---- time -------------------------------------------------------------------------------------------

int frmTidingsSchedule::spinValue() const
{
    // A vertical scroll bar's value grows downward, so the range is stored negated. With range
    // 12..1 the bar runs from -12 to -1, and its up arrow moves the value from -5 to -6, which
    // reads as 6.
    return -vsSetTime->value();
}

void frmTidingsSchedule::setSpinRange(int top, int bottom)
{
    vsSetTime->setRange(-top, -bottom);
}

void frmTidingsSchedule::setSpinValue(int value)
{
    vsSetTime->setValue(-value);
}

QString frmTidingsSchedule::entryTime() const
{
    // Hour and minute always two digits: the scheduler compares the time as text.
    return SchRec::timeText(twoDigits(txtHour->text()), twoDigits(txtMin->text()),
                            twelveHour() ? txtAmPm->text() : QString());
}

// Example: 7 shows "07", and 0 shows "00", so an empty hour box shows "00" once focused.
void frmTidingsSchedule::showTwoDigits(QLineEdit* box, int value)
{
    box->setText(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')));
    box->selectAll();
    // A click that gave the box the keys would otherwise drop the selection.
    QTimer::singleShot(0, box, [box] {
        if (box->hasFocus())
            box->selectAll();
    });
}

void frmTidingsSchedule::txtHour_GotFocus()
{
    // The hour is re-read and the range reset only on arrival from another field. The blocker
    // keeps the range clamp from writing into a box through vsSetTime_Change.
    if (mTimeField != QLatin1String("hh")) {
        mTimeField = QStringLiteral("hh");
        mHour = boxValue(txtHour);
        const QSignalBlocker quiet(vsSetTime);
        setSpinRange(twelveHour() ? 12 : 24, 1);
        // An empty box gives 0, which is outside 1..top, so the spin keeps its old value.
        if (mHour >= 1)
            setSpinValue(mHour);
    }
    showTwoDigits(txtHour, mHour);
}

void frmTidingsSchedule::txtMin_GotFocus()
{
    if (mTimeField != QLatin1String("mm")) {
        mTimeField = QStringLiteral("mm");
        mMinute = boxValue(txtMin);
        const QSignalBlocker quiet(vsSetTime);
        setSpinRange(59, 0);
        if (mMinute >= 0)
            setSpinValue(mMinute);
    }
    showTwoDigits(txtMin, mMinute);
}

void frmTidingsSchedule::txtAmPm_GotFocus()
{
    // On the 24-hour clock the box stays empty and is not tracked by mTimeField.
    if (!twelveHour()) {
        txtAmPm->clear();
        return;
    }
    if (mTimeField != QLatin1String("ap")) {
        mTimeField = QStringLiteral("ap");
        mAmPm = txtAmPm->text();
        const QSignalBlocker quiet(vsSetTime);
        // The spin reads 1 for AM and 2 for PM.
        setSpinRange(2, 1);
    }
    if (txtAmPm->text() == QLatin1String("AM") || txtAmPm->text() == QLatin1String("PM")) {
        mAmPm = txtAmPm->text();
        const QSignalBlocker quiet(vsSetTime);
        setSpinValue(mAmPm == QLatin1String("AM") ? 1 : 2);
    }
    // Text that is neither AM nor PM is replaced by the last mAmPm.
    txtAmPm->setText(mAmPm);
    txtAmPm->selectAll();
}

// Returns true when the key is used up and false for keys the box should get. Example on the
// 12-hour clock: "12" with Up stays 12, and "00" with Up gives "01".
bool frmTidingsSchedule::txtHour_KeyDown(int key)
{
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    // The steps start from what the box shows, typed or stepped; 00 never steps below the range.
    if (isNumber(txtHour->text()))
        mHour = boxValue(txtHour);
    const int top = twelveHour() ? 12 : 24;
    if (key == Qt::Key_Up && mHour < top)
        ++mHour;
    else if (key == Qt::Key_Down && mHour > 1)
        --mHour;
    else
        return true;
    showTwoDigits(txtHour, mHour);
    const QSignalBlocker quiet(vsSetTime);
    setSpinValue(mHour);
    return true;
}

bool frmTidingsSchedule::txtMin_KeyDown(int key)
{
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    if (isNumber(txtMin->text()))
        mMinute = boxValue(txtMin);
    // Example: "59" with Up stays 59 and eats the key, while "00" with Down stays 00.
    if (key == Qt::Key_Up && mMinute < 59)
        ++mMinute;
    else if (key == Qt::Key_Down && mMinute > 0)
        --mMinute;
    else
        return true;
    showTwoDigits(txtMin, mMinute);
    const QSignalBlocker quiet(vsSetTime);
    setSpinValue(mMinute);
    return true;
}

bool frmTidingsSchedule::txtAmPm_KeyDown(int key)
{
    // Up or P gives PM, Down or A gives AM; other characters are not taken.
    const bool pm = key == Qt::Key_Up || key == Qt::Key_P;
    const bool am = key == Qt::Key_Down || key == Qt::Key_A;
    if (!pm && !am)
        return key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde;
    mAmPm = pm ? QStringLiteral("PM") : QStringLiteral("AM");
    txtAmPm->setText(mAmPm);
    txtAmPm->selectAll();
    // The spin is moved only while it is acting on this box; otherwise it keeps another field's
    // range.
    if (mTimeField == QLatin1String("ap")) {
        const QSignalBlocker quiet(vsSetTime);
        setSpinValue(pm ? 2 : 1);
    }
    return true;
}

void frmTidingsSchedule::txtHour_LostFocus()
{
    // Keeps the typed value for the next arrow step and pads it, so "7" leaves as "07". Clearing
    // mTimeField makes the next focus re-read the box and stops the spin writing here.
    mHour = boxValue(txtHour);
    txtHour->setText(twoDigits(txtHour->text()));
    mTimeField.clear();
}

void frmTidingsSchedule::txtMin_LostFocus()
{
    mMinute = boxValue(txtMin);
    txtMin->setText(twoDigits(txtMin->text()));
    mTimeField.clear();
}

void frmTidingsSchedule::txtAmPm_LostFocus()
{
    mTimeField.clear();
}

void frmTidingsSchedule::txtHour_Change()
{
    CheckReady();
}

void frmTidingsSchedule::txtMin_Change()
{
    CheckReady();
}

void frmTidingsSchedule::vsSetTime_Change()
{
    // Nothing happens while no time box is tracked, for example after its focus was lost.
    if (mTimeField.isEmpty())
        return;
    const QString t = TimeText::clock(m.clock->now().time(), m.gsTimeFormat, TimeText::Form::Schedule);
    QLineEdit* box = nullptr;
    if (mTimeField == QLatin1String("hh")) {
        box = txtHour;
        // An empty box takes that part of the current time instead of the spin's value. For
        // example, an empty minute at 09:41 becomes "41".
        if (!box->text().isEmpty())
            mHour = static_cast<qint16>(spinValue());
        else
            mHour = static_cast<qint16>(Text::val(t.mid(0, 2)));
        box->setText(twoDigits(QString::number(mHour)));
    } else if (mTimeField == QLatin1String("mm")) {
        box = txtMin;
        if (!box->text().isEmpty())
            mMinute = static_cast<qint16>(spinValue());
        else
            mMinute = static_cast<qint16>(Text::val(t.mid(3, 2)));
        box->setText(twoDigits(QString::number(mMinute)));
    } else if (mTimeField == QLatin1String("ap")) {
        box = txtAmPm;
        if (!box->text().isEmpty())
            mAmPm = spinValue() == 1 ? QStringLiteral("AM") : QStringLiteral("PM");
        else
            mAmPm = t.mid(6, 2);
        box->setText(mAmPm);
    }
    if (box)
        box->selectAll();
}
