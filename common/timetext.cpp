/*
 * Formats times and dates for messages, headings and schedules, and reads them back. clock() takes
 * padding, marker case and seconds from the Shape of its Form. It converts the hour only when the
 * format setting is exactly "12hr". The parsers accept only whole matching texts and leave range
 * checks to QTime and QDate.
 */
#include "common/timetext.h"

#include <QRegularExpression>

namespace
{
// Padding is chosen per clock, so Heading pads the 24-hour hour ("09:05") but not the 12-hour one
// ("9:05 pm").
struct Shape {
    bool padded12; // two-digit hour on the 12-hour clock
    bool padded24; // two-digit hour on the 24-hour clock
    bool capitals; // "AM"/"PM" rather than "am"/"pm"
    bool seconds;
};

Shape shapeOf(TimeText::Form form)
{
    switch (form) {
    case TimeText::Form::Signature:
        return {false, false, false, false};
    case TimeText::Form::Heading:
        return {false, true, false, false};
    case TimeText::Form::Schedule:
        return {true, true, true, false};
    case TimeText::Form::Seconds:
        return {true, true, true, true};
    }
    // Reached only for a value outside the enum: every flag is false, as for Signature.
    return {};
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

bool TimeText::is12Hour(const QString& timeFormat)
{
    return timeFormat == QLatin1String("12hr");
}

QString TimeText::clock(const QTime& time, const QString& timeFormat, Form form)
{
    if (!time.isValid())
        return {};
    const Shape shape = shapeOf(form);
    const bool twelve = is12Hour(timeFormat);
    // Midnight and noon both read 12 on the 12-hour clock: hour 0 gives 12 am, 12 gives 12 pm, 21
    // gives 9 pm.
    const int hour = twelve ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();
    QString text = (twelve ? shape.padded12 : shape.padded24) ? twoDigits(hour) : QString::number(hour);
    text += QLatin1Char(':') + twoDigits(time.minute());
    if (shape.seconds)
        text += QLatin1Char(':') + twoDigits(time.second());
    if (twelve) {
        const QString marker = time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
        text += QLatin1Char(' ') + (shape.capitals ? marker.toUpper() : marker);
    }
    return text;
}

QTime TimeText::parse(const QString& text)
{
    // Seconds and marker are optional groups; an absent group captures an empty text, whose
    // toInt() is 0.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))? ?([ap]m)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    int hour = match.captured(1).toInt();
    const QString marker = match.captured(4).toLower();
    if (!marker.isEmpty()) {
        // With a marker the hour must be 1-12: "12:30 am" gives 0:30, "12:30 pm" 12:30, "9:05 pm"
        // 21:05, and "0:10 am" is refused.
        if (hour < 1 || hour > 12)
            return {};
        hour = hour % 12 + (marker == QLatin1String("pm") ? 12 : 0);
    }
    // QTime refuses an hour, minute or second out of range.
    return QTime(hour, match.captured(2).toInt(), match.captured(3).toInt());
}

QString TimeText::messageDate(const QDate& date)
{
    return date.toString(QStringLiteral("M/d/yy"));
}

QString TimeText::scheduleDate(const QDate& date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

QDate TimeText::parseDate(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    // Month and day are not range-checked here; QDate yields an invalid date for 2/30/2026.
    return QDate(match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
}
