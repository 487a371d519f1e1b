#pragma once
// Placing windows inside the desktop's work area, centring, keeping on top, suspending drawing, naming
// weekdays, and handing addresses to the desktop's browser and mail program.
#include <QDate>
#include <QRect>
#include <QString>

class QWidget;

namespace WindowUtils
{
constexpr qint16 True = -1;
constexpr qint16 False = 0;

// The rectangle moved back inside the work area: bottom and right edges first, then top and left, so
// a window larger than the work area keeps its top-left corner visible.
QRect keepInside(const QRect& window, const QRect& workArea);
// Top-left corner of a window of the given size centred in the work area (halves rounded down).
QPoint centerOnScreen(const QSize& window, const QRect& workArea);
// Top-left corner of a window centred over another; a top above the screen edge becomes 0.
QPoint centerOver(const QSize& window, const QRect& other);

// Work area of the screen the window is on (the primary screen when it has none).
QRect workArea(const QWidget* window);
// When the window is in its normal state (neither minimised nor maximised), moves it back inside the
// work area.
void PositionForm(QWidget* window);
// mode "Screen": centre in the work area; "Form": centre over other; anything else: nothing.
void CenterForm(QWidget* window, const QString& mode, const QWidget* other = nullptr);
// flag True: topmost; False: not topmost; any other value: nothing. Position and size stay.
void SetOnTop(QWidget* window, qint16 flag);
// flag True: suspend drawing of the window; False: resume drawing of the window locked last.
void LockUpdate(QWidget* window, qint16 flag);
// "Sun" .. "Sat", whatever the regional settings.
QString DayOfWeekName(const QDate& date);
// Opens a web address or a local .htm file in the default browser. On failure tells the user
// ("Could not find Browser", "Could not find " + address) and returns false.
bool OpenBrowser(QWidget* owner, const QString& address);
// The mailto text: prefix added unless present (any case), "?subject=", then "?" or "&" and "body=".
QString mailtoText(const QString& address, const QString& subject, const QString& body);
// Starts the default mail program with a new message. Returns True.
bool SendMail(const QString& address, const QString& subject, const QString& body);
} // namespace WindowUtils
