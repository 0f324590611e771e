#include "core/date_text.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {
const QDate day_zero(1899, 12, 30);
constexpr double seconds_per_day = 86400;
}  // namespace

bool read_date_time_text(const std::string& text, QDateTime& when)
{
    const QString date = QString::fromStdString(text).trimmed();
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
