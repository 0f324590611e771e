#include "core/date_text.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {
const QDate day_zero(1899, 12, 30);
constexpr double seconds_per_day = 86400;

// The digits of text from position at on, count of them; -1 when one of
// them is no digit.
int digits(const QString& text, int at, int count)
{
    if (at + count > text.size()) return -1;
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        if (!text[i].isDigit()) return -1;
        value = value * 10 + text[i].digitValue();
    }
    return value;
}

bool read_iso_date_time(const QString& text, QDateTime& when)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
    const QDate day(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    if (!day.isValid() || digits(text, 0, 4) < 0) return false;
    QTime time(0, 0);
    if (text.size() > 10) {
        if ((text[10] != 'T' && text[10] != ' ') || text.size() < 16 || text[13] != ':') return false;
        const int seconds = text.size() >= 19 && text[16] == ':' ? digits(text, 17, 2) : 0;
        if (text.size() != 16 && text.size() != 19) return false;
        time = QTime(digits(text, 11, 2), digits(text, 14, 2), seconds);
        if (!time.isValid()) return false;
    }
    when = QDateTime(day, time, Qt::UTC);
    return true;
}
}  // namespace

bool read_date_time_text(const std::string& text, QDateTime& when)
{
    const QString date = QString::fromStdString(text).trimmed();
    // A text that begins as an ISO date (yyyy-MM-dd, optionally followed
    // by T or a blank and hh:mm[:ss]) is read as one first: no locale
    // writes its short dates so, and the locale parser is slow.
    if (read_iso_date_time(date, when)) return true;
    const QLocale locale;
    QDateTime found = locale.toDateTime(date, QLocale::ShortFormat);
    if (!found.isValid()) {
        const QDate day = locale.toDate(date, QLocale::ShortFormat);
        if (day.isValid()) found = QDateTime(day, QTime(0, 0));
    }
    if (!found.isValid()) found = QDateTime::fromString(date, Qt::ISODate);
    if (!found.isValid()) {
        const QDate day = QDate::fromString(date, Qt::ISODate);
        if (day.isValid()) found = QDateTime(day, QTime(0, 0));
    }
    if (!found.isValid()) return false;
    when = found;
    return true;
}

double date_time_to_days(const QDateTime& when)
{
    // Calendar arithmetic only: no time zone or daylight saving enters.
    return static_cast<double>(day_zero.daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 1000.0 / seconds_per_day;
}

QDateTime days_to_date_time(double days)
{
    const double whole = std::floor(days);
    const QDate date = day_zero.addDays(static_cast<qint64>(whole));
    const int msecs = static_cast<int>(std::lround((days - whole) * seconds_per_day * 1000));
    // In UTC, so that no daylight-saving change moves the time of day.
    return QDateTime(date, QTime(0, 0), Qt::UTC).addMSecs(msecs);
}
