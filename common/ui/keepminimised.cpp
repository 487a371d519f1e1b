/*
 * Minimises a newly shown window again on a timer. showMinimised() arms kMapChecks checks
 * kMapCheckMs apart, about two seconds in all. The last check, or an earlier stop(), ends the
 * watch.
 */
#include "common/ui/keepminimised.h"

#include <QTimer>
#include <QWidget>

namespace
{
// How often, and how far apart, the window is minimised again while it is mapped.
constexpr int kMapChecks = 8, kMapCheckMs = 250;
} // namespace

KeepMinimised::KeepMinimised(QWidget* window) : QObject(window), m_window(window) {}

void KeepMinimised::showMinimised()
{
    if (!m_window->isVisible()) {
        m_active = true;
        m_window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        QTimer::singleShot(kMapCheckMs, this, [this] { check(kMapChecks); });
    }
    m_window->showMinimized();
}

void KeepMinimised::stop()
{
    m_active = false;
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void KeepMinimised::check(int checksLeft)
{
    if (!m_active)
        return;
    if (!m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() | Qt::WindowMinimized);
    if (checksLeft > 1) {
        QTimer::singleShot(kMapCheckMs, this, [this, checksLeft] { check(checksLeft - 1); });
        return;
    }
    stop();
}
