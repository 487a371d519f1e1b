#pragma once
// Times and dates as the programs write them into messages, headings and schedules. A time reads on the
// 12-hour clock when the time format setting is "12hr" and on the 24-hour clock for any other value.
#include <QDate>
#include <QString>
#include <QTime>

namespace TimeText
{
// True for the setting "12hr" exactly.
bool is12Hour(const QString& timeFormat);

// The forms of a time; each has a 12-hour and a 24-hour text (examples for 9:05:30 pm and 9:05 am).
enum class Form {
    Signature, // the "From:" line of a message: "9:05 pm", or "21:05" / "9:05"
    Heading,   // the heading of a received message: "9:05 pm", or "21:05" / "09:05"
    Schedule,  // a schedule's time and the scheduler's minute: "09:05 PM", or "21:05" / "09:05"
    Seconds,   // the scheduler's clock: "09:05:30 PM", or "21:05:30" / "09:05:30"
};
// The time's text in the form; an invalid time gives an empty text.
QString clock(const QTime& time, const QString& timeFormat, Form form);
// Reads a time written on either clock: hour (one or two digits), ":", two-digit minute, optionally
// ":" and two-digit seconds, optionally "AM" or "PM" in either case with or without a blank before it.
// With AM/PM the hour runs 1-12, without it 0-23. Blanks around the text are ignored; anything else
// gives an invalid time.
QTime parse(const QString& text);

// "7/4/26": the date of a message's signature and heading.
QString messageDate(const QDate& date);
// "07/04/2026": the date of a schedule and the scheduler's day.
QString scheduleDate(const QDate& date);
// Reads month/day/year with one- or two-digit month and day and a four-digit year ("7/4/2026",
// "07/04/2026"); anything else gives an invalid date.
QDate parseDate(const QString& text);
} // namespace TimeText
