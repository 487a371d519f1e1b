#pragma once
// A window that is to stay minimised while the window manager maps it. Window managers map a new window
// as a normal one whatever state it asks for, and give it the focus: the window is minimised again
// each time it is found restored during its first seconds on the screen, and it does not take the
// focus on the way. Used where there is no notification area, so that a program's window stays
// reachable on the taskbar without coming up by itself.
#include <QObject>

class QWidget;

class KeepMinimised : public QObject
{
public:
    explicit KeepMinimised(QWidget* window);

    // Shows the window minimised; a window not shown yet is watched while it is mapped.
    void showMinimised();
    // The window is to come up after all: it is no longer minimised again and takes the focus as usual.
    void stop();
    // True while the window is being kept minimised.
    bool active() const { return m_active; }

private:
    void check(int checksLeft);

    QWidget* m_window;
    bool m_active = false;
};
