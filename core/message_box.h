#pragma once
// The program's one message routine. Interactively it shows a dialog
// through the handler that the user interface installs; in batch mode,
// or when no handler is installed (no window, tests), it writes the text
// to the status line and log with the kind as prefix and never waits.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error_severity.h"

enum class dialog_kind { warning, error, information, confirmation, custom };

void message_box(dialog_kind kind, const std::string& text);

// The prefix a message of this kind gets in the log: "WARNING: ", ...
const char* message_box_prefix(dialog_kind kind);

using message_box_handler = std::function<void(dialog_kind, const std::string&)>;
// Installed by the user interface at start-up as core_hooks().message_box.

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
// message_box does and returns default_result without waiting. The
// error object names the severity of the report it shows (a collecting
// scope keeps it).
// A question with a caption of its own (empty: the kind's) shows it as
// its window title.
dialog_result message_dialog(dialog_kind kind, const std::string& text, dialog_buttons buttons,
                             dialog_result default_result, std::optional<TErrorSeverity> severity = std::nullopt,
                             const std::string& caption = {});
// The caption of the question being asked now, for the question handler
// (empty outside a question and for questions captioned by their kind).
const std::string& message_dialog_caption();

using message_dialog_handler =
    std::function<dialog_result(dialog_kind, const std::string&, dialog_buttons, dialog_result)>;

// Collects messages in place of a window while it lives: every
// message_box and message_dialog call (and so every dialog of the error
// object) is added to its lists and nothing is shown or written to the
// log. Scopes nest: the newest one collects, and ending it gives the
// collecting back to the one before. They are made and ended in reverse
// order on the thread that shows messages.
//
// A scope stands in for a window, so in batch mode (where no window is
// shown) messages still go to the status line and log, unless the scope
// is made with collect_in_batch_mode.
class message_scope {
public:
    enum class batch_rule { as_window, collect_in_batch_mode };
    explicit message_scope(batch_rule rule = batch_rule::as_window);
    ~message_scope();
    message_scope(const message_scope&) = delete;
    message_scope& operator=(const message_scope&) = delete;

    // Every message and question, in order.
    std::vector<std::pair<dialog_kind, std::string>> messages;
    std::vector<std::string> texts() const;

    // The message_dialog calls with their buttons, their default and the
    // answer they were given; the error object's dialogs with their
    // severity.
    struct question {
        dialog_kind kind;
        std::string text;
        dialog_buttons buttons;
        dialog_result default_result;
        dialog_result given = dialog_result::none;
        std::optional<TErrorSeverity> severity;
        std::string caption;
    };
    std::vector<question> questions;
    // The answer every question gets; none answers with its default.
    dialog_result answer = dialog_result::none;

    // The scope that collects now, or null.
    static message_scope* current();

private:
    friend void message_box(dialog_kind, const std::string&);
    friend dialog_result message_dialog(dialog_kind, const std::string&, dialog_buttons, dialog_result,
                                        std::optional<TErrorSeverity>, const std::string&);
    bool collects() const;
    dialog_result ask(dialog_kind kind, const std::string& text, dialog_buttons buttons,
                      dialog_result default_result, std::optional<TErrorSeverity> severity,
                      const std::string& caption);

    batch_rule rule_;
    message_scope* previous_;
};

// Makes the screen cursor the ordinary arrow again (a message that must
// be read should not sit under an hourglass). The user interface
// installs the routine as core_hooks().reset_screen_cursor; without one
// nothing happens.
void reset_screen_cursor();
