#pragma once
// How grave a report of the error object is, and where its reports go.
// The numbers are the ones the log and callers' tables have always used.
#include <cstdint>

// Nothing at all, information for the log only, information, warning,
// error, catastrophic error (the program ends).
enum class TErrorSeverity : uint8_t {
    silent = 0,
    logged_information = 1,
    information = 2,
    warning = 3,
    error = 4,
    catastrophic = 5,
};

// Nowhere, dialogs, the log file, or both.
enum class TErrorMode : uint8_t {
    silent = 0,
    dialogs = 1,
    log_file = 2,
    dialogs_and_log = 3,
};
