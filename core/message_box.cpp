#include "core/message_box.h"

#include "core/globals.h"
#include "core/status.h"

static message_box_handler g_handler;

void set_message_box_handler(message_box_handler handler) { g_handler = std::move(handler); }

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
    if (!batch_mode && g_handler) {
        g_handler(kind, text);
        return;
    }
    status_message(message_box_prefix(kind) + text);
}
