/*
 * Sends a message or question to the first place that takes it: the newest scope if it collects,
 * then the installed handler outside batch mode, else status_message with the kind's prefix.
 * Scopes are linked from g_scope backwards through previous_, and message_box and message_dialog
 * look at the newest one alone, so an outer scope gets nothing while an inner one lives. A
 * question handed to a handler also has its caption kept in g_dialog_caption until the handler
 * ends.
 */
#include "core/message_box.h"

#include "core/globals.h"
#include "core/services.h"
#include "core/status.h"

#include <utility>

static message_scope* g_scope = nullptr;

void reset_screen_cursor()
{
    if (auto reset = core_hooks().reset_screen_cursor) reset();
}

const char* message_box_prefix(dialog_kind kind)
{
    switch (kind) {
    case dialog_kind::warning: return "WARNING: ";
    case dialog_kind::error: return "ERROR: ";
    case dialog_kind::information: return "INFORMATION: ";
    case dialog_kind::confirmation: return "CONFIRMATION: ";
    case dialog_kind::custom: break;
    }
    return "";
}

message_scope::message_scope(batch_rule rule) : rule_(rule), previous_(g_scope) { g_scope = this; }

// Walks the links rather than the scopes, so the head and an inner link are mended alike. With C
// newest, then B, then A, ending B first makes C point to A and leaves g_scope at C.
message_scope::~message_scope()
{
    // Ended out of order, the scope is taken out of the chain where it is.
    message_scope** link = &g_scope;
    while (*link && *link != this) link = &(*link)->previous_;
    if (*link) *link = previous_;
}

message_scope* message_scope::current() { return g_scope; }

bool message_scope::collects() const { return !batch_mode || rule_ == batch_rule::collect_in_batch_mode; }

std::vector<std::string> message_scope::texts() const
{
    std::vector<std::string> out;
    out.reserve(messages.size());
    for (const auto& m : messages) out.push_back(m.second);
    return out;
}

// Files the question in both lists, so that messages keeps one order for messages and questions
// together. With answer left at none and a default of yes, given is yes; with answer set to no, it
// is no.
dialog_result message_scope::ask(dialog_kind kind, const std::string& text, dialog_buttons buttons,
                                 dialog_result default_result, std::optional<TErrorSeverity> severity,
                                 const std::string& caption)
{
    const dialog_result given = answer == dialog_result::none ? default_result : answer;
    messages.emplace_back(kind, text);
    questions.push_back({kind, text, buttons, default_result, given, severity, caption});
    return given;
}

void message_box(dialog_kind kind, const std::string& text)
{
    if (g_scope && g_scope->collects()) {
        g_scope->messages.emplace_back(kind, text);
        return;
    }
    if (const auto& handler = core_hooks().message_box; !batch_mode && handler) {
        handler(kind, text);
        return;
    }
    status_message(message_box_prefix(kind) + text);
}

// A value that combines several button bits matches no case and gives none.
dialog_result dialog_button_result(dialog_button button)
{
    switch (button) {
    case dialog_button::yes: return dialog_result::yes;
    case dialog_button::no: return dialog_result::no;
    case dialog_button::ok: return dialog_result::ok;
    case dialog_button::cancel: return dialog_result::cancel;
    case dialog_button::abort: return dialog_result::abort;
    case dialog_button::retry: return dialog_result::retry;
    case dialog_button::ignore: return dialog_result::ignore;
    case dialog_button::all: return dialog_result::all;
    case dialog_button::no_to_all: return dialog_result::no_to_all;
    case dialog_button::yes_to_all: return dialog_result::yes_to_all;
    }
    return dialog_result::none;
}

namespace {
std::string g_dialog_caption;
} // namespace

const std::string& message_dialog_caption() { return g_dialog_caption; }

dialog_result message_dialog(dialog_kind kind, const std::string& text, dialog_buttons buttons,
                             dialog_result default_result, std::optional<TErrorSeverity> severity,
                             const std::string& caption)
{
    if (g_scope && g_scope->collects())
        return g_scope->ask(kind, text, buttons, default_result, severity, caption);
    if (const auto& handler = core_hooks().message_dialog; !batch_mode && handler) {
        // A question asked from inside the handler's window gets its own
        // caption, and the outer one is back afterwards.
        struct caption_guard {
            std::string outer;
            ~caption_guard() { g_dialog_caption = std::move(outer); }
        } guard{std::exchange(g_dialog_caption, caption)};
        // The handler type has no caption parameter, so a handler gets it from
        // message_dialog_caption. The guard restores the outer caption on return and on an
        // exception alike.
        return handler(kind, text, buttons, default_result);
    }
    status_message(message_box_prefix(kind) + text);
    return default_result;
}
