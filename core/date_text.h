#pragma once
// Dates and times as the program reads them from text: the locale's short
// date, optionally followed by a time, or ISO 8601; and as day numbers,
// whole days counted from 30 December 1899 with the time of day as the
// fraction.
#include <string>

class QDateTime;

// False, with when unchanged, for a text that is neither form.
bool read_date_time_text(const std::string& text, QDateTime& when);
double date_time_to_days(const QDateTime& when);
QDateTime days_to_date_time(double days);
