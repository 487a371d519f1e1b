#pragma once
// The program's clock: every window and routine that needs the date or the time asks the one clock of
// its program, so that a test can set the moment for all of them at once.
#include <QDate>
#include <QDateTime>

class Clock
{
public:
    virtual ~Clock();
    // The local date and time now.
    virtual QDateTime now() const;
    // The local date now.
    QDate today() const { return now().date(); }
};
