/*
 * Carries what an engine reports to the user interface: reports to the status line or a message
 * box, numbered errors to the error screen. Progress and cancel checks go to the status functions.
 * Contexts without their own numbered_error turn it into an ordinary report through the base
 * class.
 */
#include "core/run_context.h"

#include "core/error_report.h"
#include "core/message_box.h"
#include "core/status.h"

namespace {

class program_context final : public run_context {
public:
    void report(report_severity severity, const std::string& text) override
    {
        switch (severity) {
        case report_severity::status: status_message(text); return;
        case report_severity::information: message_box(dialog_kind::information, text); return;
        case report_severity::warning: message_box(dialog_kind::warning, text); return;
        case report_severity::error: message_box(dialog_kind::error, text); return;
        }
    }
    void progress(double fraction) override { status_progress(fraction); }
    bool cancelled() const override { return status_aborted(); }
    void numbered_error(int code, const std::string& text) override { show_error_screen(code, text); }
};

} // namespace

void run_context::numbered_error(int code, const std::string& text)
{
    if (code == -1)
        inform(text);
    else if (code == 0)
        error(text);
    else
        error(error_screen_text(code, text));
}

// Created on the first call and shared by all callers, so the reference stays valid until the
// program ends.
run_context& program_run_context()
{
    static program_context context;
    return context;
}

std::vector<std::string> collecting_run_context::texts(report_severity severity) const
{
    std::vector<std::string> out;
    for (const auto& [kind, text] : reports)
        if (kind == severity) out.push_back(text);
    return out;
}
