#pragma once
// Files, programs and the shell: copying and deleting files, starting
// outside programs, naming files, the text blocks of tables/memos.txt,
// version information, help contexts of file kinds, the custom-colour
// file and the rules for what may be handed to the desktop's open
// action. Copying and saving give their failures back; the others report
// through the error screen; nothing here throws.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"

// ---- Files ----

// The path of relative (components separated by "/") under folder, each
// component matched without regard to case when the exact spelling does
// not exist. When a component is not found at all, the rest keeps the
// given spelling, so the result is also the name to create.
std::string find_file_ignoring_case(const std::string& folder, const std::string& relative);

// Copies source to destination. The copy is written to a temporary name
// in the destination's folder and renamed over the destination, so a
// failed copy leaves an existing destination as it was. The copy gets
// ordinary permissions (a read-only source gives a writable copy) and
// keeps the source's modification time. A missing source or a failed
// copy gives its error (not_found, cannot_write) for the caller to show.
io_error copy_file(const std::string& source, const std::string& destination);

// Erases the file when it exists; a failure is reported through the
// error screen and the caller goes on.
void delete_file(const std::string& file);

// folder + "/" (unless folder is empty or already ends with "/") + part1
// + "_" + part2 + "." + extension. The three parts lose the characters
// that a file name cannot hold here or on Windows: " * / : < > \ | and
// the control characters; all others (the question mark among them)
// stay.
std::string make_file_name(const std::string& folder, const std::string& part1,
                           const std::string& part2, const std::string& extension);

// The file that a relative name ("/" or "\\" between its parts, blanks
// around it ignored) names inside the folder, lexically normalised; empty
// when the name is empty, absolute, or leads out of the folder (a file
// that a table or sheet names must stay in the project).
std::string file_inside_folder(const std::string& folder, const std::string& name);

// ---- Programs ----

// Starts executable with the arguments, each passed to the program as
// it stands (no shell, no quoting rules), and returns at once. A failed
// start shows "Unabled to execute <executable>.  Error#<errno>." and
// gives false.
bool run_program(const std::string& executable, const std::vector<std::string>& arguments = {});

// Starts file with the parameters (as run_program does) and waits until
// it ends, keeping the windows alive (pump_events) every 10 ms. True
// when the program ended by itself. A failed start gives false at once
// without a message. With a timeout above 0, a program still running
// after timeout_ms milliseconds is ended (with everything it started in
// its process group) and the result is false.
bool shell_execute_and_wait(const std::string& file, const std::vector<std::string>& parameters,
                            int timeout_ms);

// The error number a failed start of executable is reported with:
// ENOENT when no such program is found, EACCES when it is not an
// executable file, otherwise ENOEXEC.
int program_start_error(const std::string& executable);

// Returns after the given time has passed on the steady clock, pumping
// pending window events meanwhile.
void wait_ms(int milliseconds);

// ---- Version information ----

// The version of one of our own executables (the build's version;
// other files carry no version information on this platform). All
// outputs start as major -1, minor, release and build 0 and an empty
// text; an empty name or a missing file leaves them so. A file without
// version information gives major -2 and, unless quiet, an error box.
void get_file_version(const std::string& file, int& major, int& minor, int& release, int& build,
                      bool quiet, std::string& text);

// ---- Help contexts ----

// Lower-cases the extension (without its ".") in place and gives the
// help context of that file kind; 0 for kinds without one.
int help_context_for_extension(std::string& extension);

// ---- Memo blocks ----

// The file of named text blocks: program_folder + "tables/memos.txt"
// (found without regard to case).
std::string memos_file_name();

// Clears memo and fills it with the lines of the block "<key>" ...
// "</key>" of the memos file. A missing file leaves memo empty; a
// missing opening or closing line gives the error "Unable to locate
// <line> in <file>." and keeps the lines already added.
io_error load_memo_text(std::vector<std::string>& memo, const std::string& key);

// ---- Column combo boxes ----

// What a column combo box over a grid shows: the titles (row 0) of
// columns 1 to the last, an empty title as "Column " + its number, and
// the item of column_number selected (item k stands for column k + 1;
// the last item when column_number lies beyond the list; none, -1, for
// column 0). title_row holds row 0 from column 0 on.
struct column_combo_fill {
    std::vector<std::string> items;
    int selected = -1;
};
column_combo_fill column_combo_items(const std::vector<std::string>& title_row, int column_number);

// ---- Internet ----

// Whether the machine has an internet connection, as far as the system
// can tell without trying: there is no system-wide connection state to
// ask here, so the answer is true and the download judges for itself.
bool internet_connected();

// ---- Custom colours of the colour dialog ----

inline constexpr int custom_colour_count = 16;
// Windows colour values (red in the lowest byte).
using custom_colour_set = std::array<int32_t, custom_colour_count>;

// user_folder + "CustColor.Txt" (an existing file found without regard
// to case).
std::string custom_colours_file_name();

// The file's text: one line per custom colour, in order, each "#RRGGBB"
// in hexadecimal.
std::string custom_colours_to_text(const custom_colour_set& colours);
// Line i of the text sets colour i; a line that is not a colour, and a
// colour beyond the text's lines, leaves that colour as it was. Blanks
// around a line and CR LF line ends are allowed.
void custom_colours_from_text(const std::string& text, custom_colour_set& colours);

// Reads the custom-colour file into colours; false (colours untouched)
// when it does not exist.
bool read_custom_colours(custom_colour_set& colours);
// Writes the custom-colour file (replacing the old one safely), or gives
// the error naming it.
io_error save_custom_colours(const custom_colour_set& colours);

// ---- What the desktop's open action may be given ----

enum class shell_target_kind { refused, local_document, web_address };

struct shell_target {
    shell_target_kind kind = shell_target_kind::refused;
    // The local document's absolute path, or the web address.
    std::string location;
    // For a refused local file: the open action's error number for the
    // reason (2 file not found, 3 path not found, 5 access denied),
    // 0 when the target is refused for its kind.
    int shell_result = 0;
    // Why the target is refused, for the user.
    std::string refusal;
};

// Decides whether target (a local path, a "file:" address or a web
// address) may be opened. Allowed are http and https addresses and
// existing local files of a document type (see document_extensions)
// that are not programs: a file with an execute permission bit whose
// contents start as a script or a program is refused whatever its name,
// and so is a link whose target is not a document. Every other address
// scheme is refused.
shell_target check_shell_target(const std::string& target);

// The lower-case extensions (without ".") of the files the open action
// may be given.
const std::vector<std::string>& document_extensions();

// The message for a failed open action result (the result numbers of
// the desktop's open action; above 32 is success and gives "").
std::string shell_error_text(int result);
