#pragma once
// What the console window asks of each of its four tabs. Each tab builds its controls inside the frame
// the console gives it and keeps the console-wide state of its own subject.
class ConsoleTab
{
public:
    virtual ~ConsoleTab() = default;
    // The tab's share of the console's loading, called in the console's loading order.
    virtual void load() = 0;
    // The tab was chosen in the tab strip (focus rules of the tab).
    virtual void chosen() {}
};
