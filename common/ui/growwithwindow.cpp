/*
 * Lets a fixed-layout window grow. install() records the window's size and each control's geometry
 * as the least layout. It attaches a Follower, a child of the window, that places the controls
 * again on every resize. apply() finds that Follower by its object name for a caller that changed
 * the geometry itself.
 */
#include "common/ui/growwithwindow.h"

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace
{
class Follower : public QObject
{
public:
    explicit Follower(QWidget* window) : QObject(window), m_window(window), m_least(window->size())
    {
        setObjectName(QStringLiteral("growWithWindow"));
    }
    struct Control {
        QPointer<QWidget> widget;
        QRect least;
        int follow;
    };
    QList<Control> controls;

    void apply()
    {
        // Extra size beyond the least, never negative. Example: least 400x300 and window 500x350
        // give dx 100 and dy 50, so a Right|Taller control moves 100 right and grows 50 taller.
        const int dx = qMax(0, m_window->width() - m_least.width());
        const int dy = qMax(0, m_window->height() - m_least.height());
        for (const Control& c : controls) {
            // QPointer turns null when a control is destroyed, so that control is skipped.
            if (!c.widget)
                continue;
            QRect r = c.least;
            if (c.follow & GrowWithWindow::Right)
                r.translate(dx, 0);
            if (c.follow & GrowWithWindow::Down)
                r.translate(0, dy);
            if (c.follow & GrowWithWindow::Wider)
                r.setWidth(r.width() + dx);
            if (c.follow & GrowWithWindow::Taller)
                r.setHeight(r.height() + dy);
            c.widget->setGeometry(r);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize)
            apply();
        // The resize is only observed, never filtered out.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    QSize m_least;
};
} // namespace

void GrowWithWindow::install(QWidget* window, const QList<QPair<QWidget*, int>>& controls)
{
    auto* f = new Follower(window);
    for (const auto& c : controls)
        f->controls.append({c.first, c.first->geometry(), c.second});
    window->setMinimumSize(window->size());
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->installEventFilter(f);
}

void GrowWithWindow::apply(QWidget* window)
{
    if (QObject* f =
            window->findChild<QObject*>(QStringLiteral("growWithWindow"), Qt::FindDirectChildrenOnly))
        static_cast<Follower*>(f)->apply();
}
