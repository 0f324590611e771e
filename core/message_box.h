#pragma once
// The program's one message routine. Interactively it shows a dialog
// through the handler that the user interface installs; in batch mode,
// or when no handler is installed (no window, tests), it writes the text
// to the status line and log with the kind as prefix and never waits.
#include <cstdint>
#include <functional>
#include <string>

enum class dialog_kind { warning, error, information, confirmation, custom };

void message_box(dialog_kind kind, const std::string& text);

// The prefix a message of this kind gets in the log: "WARNING: ", ...
const char* message_box_prefix(dialog_kind kind);

using message_box_handler = std::function<void(dialog_kind, const std::string&)>;
// Installed by the user interface at start-up; an empty handler removes it.
void set_message_box_handler(message_box_handler handler);

// Questions: a dialog with a chosen set of buttons whose answer the
// caller acts on. The results keep the numbers that modal results have
// always had in this program (0 none, 1 OK, ... 10 Yes to all).
enum class dialog_result : uint8_t {
    none = 0, ok = 1, cancel = 2, abort = 3, retry = 4, ignore = 5,
    yes = 6, no = 7, all = 8, no_to_all = 9, yes_to_all = 10
};

enum class dialog_button : uint16_t {
    yes = 1u << 0, no = 1u << 1, ok = 1u << 2, cancel = 1u << 3, abort = 1u << 4,
    retry = 1u << 5, ignore = 1u << 6, all = 1u << 7, no_to_all = 1u << 8, yes_to_all = 1u << 9
};

// A set of buttons: dialog_button::yes | dialog_button::no.
class dialog_buttons {
public:
    constexpr dialog_buttons() = default;
    constexpr dialog_buttons(dialog_button b) : bits_(static_cast<uint16_t>(b)) {}
    constexpr bool has(dialog_button b) const { return (bits_ & static_cast<uint16_t>(b)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr uint16_t bits() const { return bits_; }
    friend constexpr dialog_buttons operator|(dialog_buttons a, dialog_buttons b)
    {
        dialog_buttons r;
        r.bits_ = static_cast<uint16_t>(a.bits_ | b.bits_);
        return r;
    }
    friend constexpr bool operator==(dialog_buttons a, dialog_buttons b) = default;

private:
    uint16_t bits_ = 0;
};
constexpr dialog_buttons operator|(dialog_button a, dialog_button b) { return dialog_buttons(a) | b; }

// The result that pressing this button gives.
dialog_result dialog_button_result(dialog_button button);

// Asks through the installed question handler and returns its answer.
// In batch mode or with no handler it logs the prefix and text the way
// message_box does and returns default_result without waiting.
dialog_result message_dialog(dialog_kind kind, const std::string& text, dialog_buttons buttons,
                             dialog_result default_result);

using message_dialog_handler =
    std::function<dialog_result(dialog_kind, const std::string&, dialog_buttons, dialog_result)>;
void set_message_dialog_handler(message_dialog_handler handler);

// Makes the screen cursor the ordinary arrow again (a message that must
// be read should not sit under an hourglass). The user interface
// installs the routine as core_hooks().reset_screen_cursor; without one
// nothing happens.
void reset_screen_cursor();
