#pragma once
// A clock for tests: it stands at the moment it is given until the test sets or advances it. With a
// step, every reading moves it on by that many seconds afterwards, so that readings in a row are
// distinct moments.
#include "common/clock.h"

class MockClock : public Clock
{
public:
    explicit MockClock(const QDateTime& start, qint64 stepSeconds = 0) : m_now(start), m_step(stepSeconds) {}

    QDateTime now() const override
    {
        const QDateTime reading = m_now;
        m_now = m_now.addSecs(m_step);
        return reading;
    }
    void set(const QDateTime& moment) { m_now = moment; }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    mutable QDateTime m_now;
    qint64 m_step;
};
