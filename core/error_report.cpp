#include "core/error_report.h"

#include "core/message_box.h"
#include "core/number_text.h"

void show_error_screen(int code, const std::string& text)
{
    if (code == -1)
        message_box(dialog_kind::information, text);
    else if (code == 0)
        message_box(dialog_kind::error, text);
    else
        message_box(dialog_kind::error, "Error # " + int_to_text(code) + ":  " + text);
}
