#include "core/message_box.h"

#include "core/globals.h"
#include "core/services.h"
#include "core/status.h"

void set_message_box_handler(message_box_handler handler) { core_hooks().message_box = std::move(handler); }

void set_message_dialog_handler(message_dialog_handler handler)
{
    core_hooks().message_dialog = std::move(handler);
}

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

void message_box(dialog_kind kind, const std::string& text)
{
    if (const auto& handler = core_hooks().message_box; !batch_mode && handler) {
        handler(kind, text);
        return;
    }
    status_message(message_box_prefix(kind) + text);
}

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

dialog_result message_dialog(dialog_kind kind, const std::string& text, dialog_buttons buttons,
                             dialog_result default_result)
{
    if (const auto& handler = core_hooks().message_dialog; !batch_mode && handler)
        return handler(kind, text, buttons, default_result);
    status_message(message_box_prefix(kind) + text);
    return default_result;
}
