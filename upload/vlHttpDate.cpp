/*
 * Reads an HTTP date in one of three fixed layouts and returns it as a UTC moment. parse trims the
 * text, splits it on spaces and picks the layout from the first word. Each layout reader checks
 * its own field widths and separators. moment then builds the date and time and rejects any
 * weekday that disagrees with the date.
 */
#include "upload/vlHttpDate.h"

#include <QList>
#include <QTimeZone>

namespace {

constexpr const char *k_months[]
    = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char *k_shortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char *k_longDays[]
    = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// A run of exactly `width` digits (any width when 0), or -1.
int digits(QByteArrayView text, qsizetype width = 0)
{
    // The limit of four digits keeps the value within 9999, so the int cannot overflow whatever
    // the width.
    if (text.isEmpty() || (width && text.size() != width) || text.size() > 4)
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

int month(QByteArrayView text)
{
    for (int i = 0; i < 12; ++i) {
        if (text == QByteArrayView(k_months[i]))
            return i + 1;
    }
    // Zero is not a valid month, so QDate in moment rejects it; callers pass the result on without
    // checking it.
    return 0;
}

int weekday(QByteArrayView text, const char *const *names)
{
    for (int i = 0; i < 7; ++i) {
        if (text == QByteArrayView(names[i]))
            return i + 1;
    }
    // Numbered 1 for Monday through 7 for Sunday, the same numbering QDate::dayOfWeek uses; 0
    // means unknown.
    return 0;
}

// "08:49:37"
std::optional<QTime> timeOfDay(QByteArrayView text)
{
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    const int h = digits(text.sliced(0, 2), 2);
    const int m = digits(text.sliced(3, 2), 2);
    const int s = digits(text.sliced(6, 2), 2);
    // A leap second is written as :60; the moment after it is as good.
    if (h < 0 || m < 0 || s < 0 || h > 23 || m > 59 || s > 60)
        return std::nullopt;
    return QTime(h, m, s == 60 ? 59 : s);
}

std::optional<QDateTime> moment(int year, int mon, int day, int dayOfWeek, QByteArrayView clock)
{
    const QDate date(year, mon, day);
    const std::optional<QTime> time = timeOfDay(clock);
    // The weekday must agree with the date: a date that names the wrong one is
    // a made-up text, not a moment.
    if (!date.isValid() || !time || date.dayOfWeek() != dayOfWeek)
        return std::nullopt;
    return QDateTime(date, *time, QTimeZone::utc());
}

// Splits only on single space characters; runs of spaces give no empty words, so asctime's padded
// day still yields five words.
QList<QByteArrayView> words(QByteArrayView text)
{
    QList<QByteArrayView> out;
    qsizetype start = -1;
    // Runs one past the end so that a word reaching the end of the text is closed and kept.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i] == ' ';
        if (space && start >= 0) {
            out.append(text.sliced(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return out;
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::optional<QDateTime> imfFixdate(const QList<QByteArrayView> &w)
{
    // Example: "Sun," is checked for the comma, then chopped to "Sun" for the weekday lookup.
    if (w.size() != 6 || w[5] != "GMT" || !w[0].endsWith(','))
        return std::nullopt;
    const int dow = weekday(w[0].chopped(1), k_shortDays);
    const int day = digits(w[1], 2);
    const int year = digits(w[3], 4);
    if (!dow || day < 0 || year < 0)
        return std::nullopt;
    return moment(year, month(w[2]), day, dow, w[4]);
}

// "Sunday, 06-Nov-94 08:49:37 GMT"
std::optional<QDateTime> rfc850(const QList<QByteArrayView> &w, const QDateTime &now)
{
    // The date word must look like "06-Nov-94": nine characters, with dashes at positions 2 and 6.
    if (w.size() != 4 || w[3] != "GMT" || !w[0].endsWith(',') || w[1].size() != 9 || w[1][2] != '-'
        || w[1][6] != '-')
        return std::nullopt;
    const int dow = weekday(w[0].chopped(1), k_longDays);
    const int day = digits(w[1].sliced(0, 2), 2);
    const int yy = digits(w[1].sliced(7, 2), 2);
    if (!dow || day < 0 || yy < 0)
        return std::nullopt;
    const int nowYear = now.toUTC().date().year();
    // Example: in 2024, "94" first gives 2094; that is more than 2074, so it becomes 1994. "30"
    // stays 2030.
    int year = nowYear - nowYear % 100 + yy;
    if (year > nowYear + 50)
        year -= 100;
    return moment(year, month(w[1].sliced(3, 3)), day, dow, w[2]);
}

// "Sun Nov  6 08:49:37 1994": the day of the month is padded with a space.
std::optional<QDateTime> asctime(QByteArrayView text, const QList<QByteArrayView> &w)
{
    // A fixed 24-character layout: the month starts at 4, the day occupies 8–9, the time 11–18 and
    // the year 20–23.
    if (w.size() != 5 || text.size() != 24 || text[3] != ' ' || text[7] != ' ' || text[10] != ' ')
        return std::nullopt;
    const int dow = weekday(w[0], k_shortDays);
    const QByteArrayView dayText = text.sliced(8, 2);
    // A leading space marks a one-digit day, as in " 6"; otherwise both characters must be digits.
    const int day = dayText[0] == ' ' ? digits(dayText.sliced(1), 1) : digits(dayText, 2);
    const int year = digits(w[4], 4);
    // Comparing the fixed slice with the fourth word ensures the time sits at its fixed place and
    // no extra spaces shifted it.
    if (!dow || day < 0 || year < 0 || text.sliced(11, 8) != w[3])
        return std::nullopt;
    return moment(year, month(w[1]), day, dow, w[3]);
}

} // namespace

std::optional<QDateTime> vlHttpDate::parse(QByteArrayView text, const QDateTime &now)
{
    text = text.trimmed();
    const QList<QByteArrayView> w = words(text);
    if (w.isEmpty())
        return std::nullopt;
    // Only a short weekday plus a comma is four characters long; "Sunday," is longer and falls
    // through to the two-digit-year form.
    if (w[0].size() == 4 && w[0].endsWith(','))
        return imfFixdate(w);
    if (w[0].endsWith(','))
        return rfc850(w, now);
    // Anything else is tried as asctime, which rejects every text that does not match its exact
    // layout.
    return asctime(text, w);
}
