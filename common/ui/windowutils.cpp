/*
 * The pure geometry helpers keepInside, centerOnScreen and centerOver compute positions; the
 * widget functions pass them a window's frame geometry and its screen's work area, then move the
 * window. SetOnTop and LockUpdate take flags in the True (-1) / False (0) convention and ignore
 * other values; LockUpdate remembers one locked window in a static guarded pointer. The remaining
 * functions produce weekday names and mailto texts and hand addresses to Qt's desktop services,
 * warning the user when the browser cannot open an address.
 */
#include "common/ui/windowutils.h"

#include "common/ui/msgbox.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QWidget>

QRect WindowUtils::keepInside(const QRect& window, const QRect& area)
{
    QRect r = window;
    // For example, a window 300 high at top 700 in an area 0..768 moves to top 468; one 900 high
    // moves to -132, and the next check then puts it at 0.
    if (r.top() + r.height() > area.top() + area.height())
        r.moveTop(area.top() + area.height() - r.height());
    if (r.top() < area.top())
        r.moveTop(area.top());
    if (r.left() + r.width() > area.left() + area.width())
        r.moveLeft(area.left() + area.width() - r.width());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    return r;
}

QPoint WindowUtils::centerOnScreen(const QSize& window, const QRect& area)
{
    // For example, a window 300 wide in an area 1024 wide starting at 0 gets left (1024 - 300) / 2
    // = 362.
    return {(area.width() - window.width()) / 2 + area.left(),
            (area.height() - window.height()) / 2 + area.top()};
}

QPoint WindowUtils::centerOver(const QSize& window, const QRect& other)
{
    const int left = other.left() + (other.width() - window.width()) / 2;
    const int top = other.top() + (other.height() - window.height()) / 2;
    // Only the top is clamped; a left edge off screen stays as computed.
    return {left, qMax(0, top)};
}

QRect WindowUtils::workArea(const QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a fixed 1024x768 area is assumed.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void WindowUtils::PositionForm(QWidget* window)
{
    // Minimised, maximised and full-screen windows are left where they are.
    if (!window ||
        (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect frame = window->frameGeometry();
    const QRect moved = keepInside(frame, workArea(window));
    // Moves only on a real change, which avoids a needless move that in PositionedDialog would
    // schedule yet another placement.
    if (moved.topLeft() != frame.topLeft())
        window->move(moved.topLeft());
}

void WindowUtils::CenterForm(QWidget* window, const QString& mode, const QWidget* other)
{
    if (!window)
        return;
    const QSize size = window->frameGeometry().size();
    // The match is exact and case-sensitive; "Form" without another window does nothing.
    if (mode == QLatin1String("Screen"))
        window->move(centerOnScreen(size, workArea(window)));
    else if (mode == QLatin1String("Form") && other)
        window->move(centerOver(size, other->frameGeometry()));
}

void WindowUtils::SetOnTop(QWidget* window, qint16 flag)
{
    if (!window || (flag != True && flag != False))
        return;
    const bool on = flag == True;
    // Already in the requested state: the window is not touched.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    const Qt::WindowStates state = window->windowState();
    // Changing window flags hides the widget and can reset its geometry, so geometry and state are
    // saved first, then restored, and the window is shown again.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    window->setGeometry(geometry);
    if (visible) {
        window->setWindowState(state);
        window->show();
    }
}

void WindowUtils::LockUpdate(QWidget* window, qint16 flag)
{
    // The QPointer becomes null when the locked window is deleted, so a later False does not touch
    // a dead widget.
    static QPointer<QWidget> locked;
    if (flag == True && window) {
        // Locking a second window first unlocks the previous one, so at most one window has
        // drawing suspended.
        if (locked && locked != window)
            locked->setUpdatesEnabled(true);
        locked = window;
        window->setUpdatesEnabled(false);
    } else if (flag == False) {
        if (locked)
            locked->setUpdatesEnabled(true);
        locked = nullptr;
    }
}

QString WindowUtils::DayOfWeekName(const QDate& date)
{
    static const char* const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const int d = date.dayOfWeek();
    // Qt numbers Monday 1 through Sunday 7, so Monday gives "Mon"; an invalid date gives an empty
    // string.
    return d >= 1 && d <= 7 ? QLatin1String(names[d - 1]) : QString();
}

bool WindowUtils::OpenBrowser(QWidget* owner, const QString& address)
{
    // An absolute path without a scheme becomes a file URL; anything else, such as a bare host
    // name, is left to fromUserInput.
    const QUrl url = QFileInfo(address).isAbsolute() && !address.contains(QLatin1String("://"))
                         ? QUrl::fromLocalFile(address)
                         : QUrl::fromUserInput(address);
    if (!url.isValid()) {
        MsgBox::standardWarning(owner, QStringLiteral("Tidings"), QStringLiteral("Could not find Browser"));
        return false;
    }
    // A local file that does not exist is reported before the desktop is asked to open it.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        MsgBox::standardWarning(owner, QStringLiteral("Tidings"),
                                QStringLiteral("Could not find ") + address);
        return false;
    }
    if (!QDesktopServices::openUrl(url)) {
        MsgBox::standardWarning(owner, QStringLiteral("Tidings"),
                                QStringLiteral("Could not find ") + address);
        return false;
    }
    return true;
}

QString WindowUtils::mailtoText(const QString& address, const QString& subject, const QString& body)
{
    QString text = address;
    // The prefix check ignores case, so text starting with "MAILTO:" keeps its prefix, while a
    // bare address gets "mailto:" added.
    if (text.left(7).toLower() != QLatin1String("mailto:"))
        text.prepend(QLatin1String("mailto:"));
    if (!subject.isEmpty())
        text += QLatin1String("?subject=") + subject;
    if (!body.isEmpty())
        text += (subject.isEmpty() ? QLatin1String("?") : QLatin1String("&")) + QLatin1String("body=") + body;
    return text;
}

bool WindowUtils::SendMail(const QString& address, const QString& subject, const QString& body)
{
    // Tolerant mode accepts spaces and other unescaped characters; the function returns true
    // whatever openUrl reports.
    QDesktopServices::openUrl(QUrl(mailtoText(address, subject, body), QUrl::TolerantMode));
    return true;
}
