/*
 * Holds helper routines for files, outside programs, version numbers, memo blocks, custom colours
 * and targets of the desktop's open action. They are largely independent and share no changing
 * state of their own, but several look in program_folder or user_folder, which must be set first.
 * Failures travel in two ways: copy_file, load_memo_text and save_custom_colours return an
 * io_error for the caller to report, while delete_file, run_program and get_file_version call
 * show_error_screen themselves. check_shell_target only judges a target and returns its location
 * or a refusal; it opens nothing. The two waiting routines call pump_events in their loops, so
 * they do not simply block.
 */
#include "core/file_routines.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/build_info.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/status.h"
#include "platform/safe_file_write.h"
#include "platform/system_info.h"
#include "platform/text_encoding.h"

namespace fs = std::filesystem;

namespace {

// Each argument stays one list item, so blanks or quotes in it reach the program unchanged instead
// of being split by a shell.
QStringList to_qt_arguments(const std::vector<std::string>& arguments)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(arguments.size()));
    for (const auto& a : arguments) list << QString::fromStdString(a);
    return list;
}

int current_umask()
{
    // umask tells the old mask only while setting a new one, so the second call puts it straight
    // back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<int>(mask);
}

// Copies the bytes of source to a temporary file beside destination and
// renames it over destination. Nothing of destination changes unless
// the whole copy was written.
bool copy_through_temporary(const std::string& source, const std::string& destination)
{
    // O_CLOEXEC keeps the descriptor from being inherited by programs started while the copy runs.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // The check is made on the open descriptor, so it concerns the very file that is read below.
    // Folders, pipes and devices are refused; its time is used again at the end.
    struct stat source_stat{};
    if (::fstat(in, &source_stat) != 0 || !S_ISREG(source_stat.st_mode)) {
        ::close(in);
        return false;
    }

    file_replacement replacement(destination);
    if (!replacement.ready()) {
        ::close(in);
        return false;
    }
    // Only borrowed from replacement, which is why it is not closed here as in is.
    const int out = replacement.descriptor();

    bool ok = true;
    std::vector<char> buffer(1 << 16);
    while (ok) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            // A signal interrupted the call before any data moved; this is no failure, so the read
            // is tried again.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (got == 0) break;
        // write may take fewer bytes than offered. With 65536 bytes read and 40000 taken, the next
        // round offers the remaining 25536 from offset 40000.
        ssize_t done = 0;
        while (done < got) {
            const ssize_t n = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            done += n;
        }
    }
    ::close(in);

    // Ordinary permissions whatever the source had, the source's time.
    if (ok) ok = ::fchmod(out, static_cast<mode_t>(0666 & ~current_umask())) == 0;
    // With a mask of 022 the mode above comes to 0644. The access time is set to now and the
    // modification time to the source's; the result of futimens is not looked at, so a file system
    // that refuses the time does not fail the copy.
    if (ok) {
        const struct timespec times[2] = {{0, UTIME_NOW}, source_stat.st_mtim};
        ::futimens(out, times);
    }
    // Without a commit the replacement removes its temporary.
    return ok && replacement.commit().empty();
}

bool is_removed_name_char(char c)
{
    // Without the cast, bytes above 0x7F could be negative where char is signed and would count as
    // control characters; this way the bytes of UTF-8 letters are kept.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
    // strchr also finds the terminating zero, but a zero byte has already been caught by the
    // control character test.
    return std::strchr("\"*/:<>\\|", c) != nullptr;
}

std::string without_removed_chars(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!is_removed_name_char(c)) out += c;
    return out;
}

// Ends a program started by shell_execute_and_wait together with the
// processes it started: it leads its own process group.
void end_process_group(QProcess& process)
{
    // The process id doubles as the group id, and a negative id addresses the whole group. The
    // test for 0 or below matters because kill with 0 would signal this program's own group.
    const qint64 pid = process.processId();
    if (pid <= 0) return;
    ::kill(static_cast<pid_t>(-pid), SIGTERM);
    // The leader has two seconds to end by itself. After SIGKILL the wait has no limit, so the
    // process is finished before the QProcess object goes away.
    if (!process.waitForFinished(2000)) {
        ::kill(static_cast<pid_t>(-pid), SIGKILL);
        process.waitForFinished(-1);
    } else {
        // Members that outlived the leader get no second chance.
        ::kill(static_cast<pid_t>(-pid), SIGKILL);
    }
}

// The files that carry the build's version: this executable and the
// program's two executables in the program folder.
bool is_own_executable(const fs::path& file)
{
    std::error_code ec;
    const std::string self = executable_path();
    // equivalent compares the files themselves rather than their names, so a link or another
    // spelling of the path counts too. If the comparison fails the answer is false.
    if (!self.empty() && fs::equivalent(file, self, ec)) return true;
    const std::string name = file.filename().string();
    if (name != "OV2006" && name != "Vistrex3D2006") return false;
    if (program_folder.empty()) return false;
    return fs::equivalent(file.parent_path(), fs::path(program_folder), ec);
}

// The pattern must take the number first and then the text. A pattern with only the number also
// works, as surplus arguments are ignored.
std::string format_with_number_and_text(const char* pattern, int number, const std::string& text)
{
    // The first call only measures. The buffer has one character more for the terminating zero,
    // which the final resize drops; a negative size, meaning a format error, ends as an empty
    // string.
    const int size = std::snprintf(nullptr, 0, pattern, number, text.c_str());
    std::string out(static_cast<size_t>(std::max(size, 0)) + 1, '\0');
    std::snprintf(out.data(), out.size(), pattern, number, text.c_str());
    out.resize(static_cast<size_t>(std::max(size, 0)));
    return out;
}

// Red sits in the lowest byte and blue in the third, the reverse of the written order: 0x00FF8000
// gives "#0080FF".
std::string hex_colour(int32_t colour)
{
    const unsigned r = static_cast<unsigned>(colour) & 0xFF;
    const unsigned g = (static_cast<unsigned>(colour) >> 8) & 0xFF;
    const unsigned b = (static_cast<unsigned>(colour) >> 16) & 0xFF;
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", r, g, b);
    return text;
}

// Inverse of hex_colour: "#0080FF" gives 0x00FF8000, in either letter case. The line is taken by
// value so trimming leaves the caller's copy alone, and colour is written only on success.
bool parse_hex_colour(std::string line, int32_t& colour)
{
    trim_text(line);
    if (line.size() != 7 || line[0] != '#') return false;
    unsigned value = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = line[i];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        value = value * 16 + digit;
    }
    const unsigned r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
    colour = static_cast<int32_t>(r | (g << 8) | (b << 16));
    return true;
}

// The result keeps its dot: "Plot.PDF" gives ".pdf". A name without an extension gives an empty
// string, which is_document_extension turns down.
std::string extension_of(const fs::path& file) { return lower_case(file.extension().string()); }

bool is_document_extension(const std::string& dotted)
{
    if (dotted.size() < 2 || dotted[0] != '.') return false;
    const auto& list = document_extensions();
    // The list holds its entries without the dot, so the dot is cut off before comparing.
    return std::find(list.begin(), list.end(), dotted.substr(1)) != list.end();
}

// Whether the file's contents start like a script or a compiled program.
bool starts_like_program(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    // A file shorter than four bytes puts the stream in a failed state, but gcount still tells how
    // many bytes arrived. A file that cannot be opened gives 0 and so counts as no program.
    const std::streamsize got = in.gcount();
    if (got >= 2 && head[0] == '#' && head[1] == '!') return true;
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the \x7f escape.
    if (got >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) return true;
    return false;
}

shell_target refused(int shell_result, const std::string& why)
{
    shell_target t;
    t.shell_result = shell_result;
    t.refusal = why;
    return t;
}

// Goes from the plainest reason to the most particular, so the user gets the most fitting message.
// The codes 2, 3 and 5 agree with shell_error_text; refusals because of the kind of file use 0 and
// their own text.
shell_target check_local_file(const std::string& path)
{
    std::error_code ec;
    const fs::path file = fs::absolute(fs::path(path), ec);
    if (ec) return refused(2, "File not found.");
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status)) {
        // If the folder exists, only the file name is wrong (2); otherwise the path itself is (3).
        const fs::path parent = file.parent_path();
        return fs::is_directory(parent, ec) ? refused(2, "File not found.") : refused(3, "File path not found.");
    }
    const std::string quoted = "\"" + path + "\"";
    if (fs::is_directory(status)) return refused(0, quoted + " is a folder, not a document.");
    if (!fs::is_regular_file(status)) return refused(0, quoted + " is not a document file.");
    if (!is_document_extension(extension_of(file)))
        return refused(0, quoted + " is not a document: only documents and web pages are opened from "
                                   "the program, never programs or scripts.");
    // Resolves links so the extension is tested again on the file really reached: "notes.txt"
    // linked to "run.sh" passes the first test and is refused by the second.
    const fs::path real = fs::canonical(file, ec);
    if (ec) return refused(2, "File not found.");
    if (!is_document_extension(extension_of(real)))
        return refused(0, quoted + " leads to a file that is not a document.");
    // Both signs are needed for a refusal: a PDF that merely has execute bits still passes, and so
    // does a text file starting with "#!" that has none.
    constexpr auto any_exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    if ((status.permissions() & any_exec) != fs::perms::none && starts_like_program(real))
        return refused(0, quoted + " is a program, not a document.");
    if (::access(real.c_str(), R_OK) != 0) return refused(5, "File access denied.");
    shell_target t;
    t.kind = shell_target_kind::local_document;
    // The location is the resolved path that was checked, not the name the caller passed in.
    t.location = real.string();
    return t;
}

} // namespace

// ---------------------------------------------------------------------------
// Files

std::string find_file_ignoring_case(const std::string& folder, const std::string& relative)
{
    // An empty folder is searched as "." and that part is taken off again at the end, so a
    // relative request gives a relative result.
    fs::path current(folder.empty() ? std::string(".") : folder);
    // Once a part has no match, the remaining parts are appended as spelled without looking at the
    // disk. The caller thus gets a full path even for a file that does not exist yet.
    bool lost = false;
    size_t start = 0;
    // For "Tables/memos.txt" the parts are "Tables" and "memos.txt". After the last one start is
    // one past the length, which ends the loop.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        // Leading, doubled and trailing slashes produce empty parts, which add nothing to the
        // path.
        if (part.empty()) continue;
        std::error_code ec;
        if (!lost && !fs::exists(current / part, ec)) {
            // The first of the case-insensitive matches in name order, so
            // the choice does not depend on the directory's order.
            std::string match;
            for (const auto& entry : fs::directory_iterator(current, ec)) {
                const std::string name = entry.path().filename().string();
                if (same_text_ci(name, part) && (match.empty() || name < match)) match = name;
            }
            if (match.empty()) lost = true;
            current /= match.empty() ? part : match;
        } else {
            current /= part;
        }
    }
    if (folder.empty()) return current.lexically_relative(".").string();
    return current.string();
}

// The existence test comes first to give a missing source its own code and message; every other
// failure of the copy is reported as cannot_write.
io_error copy_file(const std::string& source, const std::string& destination)
{
    std::error_code ec;
    if (!fs::exists(fs::path(source), ec))
        return {io_error_code::not_found, "No source: Unable to copy " + source + " file to " + destination + ".  " +
                                              source + " file does not exist."};
    if (!copy_through_temporary(source, destination))
        return {io_error_code::cannot_write, "CopyFile Error: Unable to copy " + source + " to " + destination + "."};
    return {};
}

void delete_file(const std::string& file)
{
    std::error_code ec;
    // Looks at the link itself, so a link whose target is gone is still deleted. A file that does
    // not exist is no error and shows nothing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
        return;
    if (std::remove(file.c_str()) == 0)
        return;
    // Saved at once, because building the message below may make calls that change errno.
    const int io_error = errno;
    show_error_screen(-1, "Warning: Unable to delete \"" + file + "\" file (I/O Error #" +
                              int_to_text_grouped(io_error) + ")." +
                              "\rIf this is a \".tmp\" file, this condition has occured because a "
                              "subroutine aborted prematurely." +
                              "\rIf this is the case, the temporary file will be properly erased the "
                              "next time this program is terminated.");
}

// Joins a name to a folder and gives an empty string unless the result lies below that folder.
// With "/data", the name "sub\..\a.txt" gives "/data/a.txt" while "../a.txt" gives nothing.
std::string file_inside_folder(const std::string& folder, const std::string& name)
{
    const size_t from = name.find_first_not_of(" \t\r\n");
    if (from == std::string::npos) return {};
    std::string relative = name.substr(from, name.find_last_not_of(" \t\r\n") - from + 1);
    for (char& c : relative)
        if (c == '\\') c = '/';
    const std::filesystem::path rel(relative);
    // Must come before the join: joining an absolute path would replace the base instead of
    // extending it.
    if (rel.is_absolute() || rel.has_root_name()) return {};
    const std::filesystem::path base = std::filesystem::path(folder).lexically_normal();
    const std::filesystem::path whole = (base / rel).lexically_normal();
    // Works on the spelling alone, so the file need not exist. A result of "." is the folder
    // itself and a leading ".." lies outside it; both are refused.
    const std::filesystem::path inside = whole.lexically_relative(base);
    if (inside.empty() || inside == "." || *inside.begin() == "..") return {};
    return whole.string();
}

// Only the folder may contain separators; in the other parts they are removed, not turned into
// subfolders. "out", "A/B", "1:2" and "txt" give "out/AB_12.txt".
std::string make_file_name(const std::string& folder, const std::string& part1, const std::string& part2,
                           const std::string& extension)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + without_removed_chars(part1) + "_" + without_removed_chars(part2) + "." +
           without_removed_chars(extension);
}

// ---------------------------------------------------------------------------
// Programs

int program_start_error(const std::string& executable)
{
    // Works out the reason afterwards, since run_program learns only that the start failed. The
    // checks go from a missing file through a wrong type to a missing execute right; ENOEXEC is
    // left when none of them explains the failure.
    if (executable.empty()) return ENOENT;
    std::string path = executable;
    // A name without a slash is looked up along the search path; one with a slash is used as it
    // stands.
    if (executable.find('/') == std::string::npos) {
        path = QStandardPaths::findExecutable(QString::fromStdString(executable)).toStdString();
        if (path.empty()) return ENOENT;
    }
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EACCES;
    if (::access(path.c_str(), X_OK) != 0) return errno;
    return ENOEXEC;
}

// Starts the program and does not wait: true means only that it was started. A failure is shown to
// the user here, so callers need not report it again.
bool run_program(const std::string& executable, const std::vector<std::string>& arguments)
{
    QProcess process;
    process.setProgram(QString::fromStdString(executable));
    process.setArguments(to_qt_arguments(arguments));
    process.setStandardInputFile(QProcess::nullDevice());
    if (!executable.empty() && process.startDetached())
        return true;
    show_error_screen(0, "Unabled to execute " + executable + ".  Error#" +
                             int_to_text_grouped(program_start_error(executable)) + ".");
    return false;
}

// True means the program ran and ended, whatever its exit code. False covers an empty name, a
// program that did not start and one stopped by the time-out.
bool shell_execute_and_wait(const std::string& file, const std::vector<std::string>& parameters, int timeout_ms)
{
    if (file.empty()) return false;
    QProcess process;
    process.setProgram(QString::fromStdString(file));
    process.setArguments(to_qt_arguments(parameters));
    // The program's output goes where ours goes; reading nothing from a
    // pipe would stop a talkative program once the pipe is full.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // Its own process group, so a time-out ends what it started as well.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(-1))
        return false;

    // The limit is counted from here, after the start succeeded, so the time taken to start does
    // not use it up.
    const auto started = std::chrono::steady_clock::now();
    while (process.state() != QProcess::NotRunning) {
        // Waits at most 10 ms per round so that pump_events gets its turn while the program runs.
        if (process.waitForFinished(10)) break;
        pump_events();
        // A time-out of 0 or less means no limit.
        if (timeout_ms > 0) {
            const auto elapsed = std::chrono::steady_clock::now() - started;
            if (elapsed > std::chrono::milliseconds(timeout_ms)) {
                end_process_group(process);
                return false;
            }
        }
    }
    return true;
}

void wait_ms(int milliseconds)
{
    // A negative time counts as 0; pump_events is still called once before the loop returns.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        pump_events();
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return;
        // Sleeps in slices of at most 5 ms and never past the end: 12 ms takes slices of about 5,
        // 5 and 2 ms, with pump_events between them.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now,
                                                                                   std::chrono::milliseconds(5)));
    }
}

// ---------------------------------------------------------------------------
// Version information

void get_file_version(const std::string& file, int& major, int& minor, int& release, int& build, bool quiet,
                      std::string& text)
{
    // major doubles as the status: -1 for an empty name or missing file, -2 for an existing file
    // without version information here, otherwise the real number. All outputs are set before the
    // first return, so no old values of the caller's survive.
    major = -1;
    minor = release = build = 0;
    text.clear();
    std::error_code ec;
    if (file.empty() || !fs::exists(fs::path(file), ec)) return;
    major = 0;
    if (!is_own_executable(fs::path(file))) {
        major = -2;
        if (!quiet)
            show_error_screen(0, format_with_number_and_text("WIN ERROR %d: failure getting version size for %s.",
                                                             ENODATA, file));
        return;
    }
    int parts[4] = {0, 0, 0, 0};
    // The numbers come from the running program, not from the file, which is why only its own
    // executables are accepted above.
    std::string version = program_version();
    for (int& part : parts) {
        std::string token;
        take_token(version, '.', token);
        // A part that is not a number becomes 0, and each is held to 16 bits: 70000 becomes 65535.
        part = std::clamp(str_to_int_def(token, 0), 0, 0xFFFF);
    }
    major = parts[0];
    minor = parts[1];
    release = parts[2];
    build = parts[3];
    text = int_to_text(major) + "." + int_to_text(minor) + "." + int_to_text(release) + "." + int_to_text(build);
}

// ---------------------------------------------------------------------------
// Help contexts

int help_context_for_extension(std::string& extension)
{
    // Changes the caller's string as well. The extension is expected without its dot: "WRL"
    // becomes "wrl" and gives 704, while ".wrl" finds nothing and gives 0.
    extension = lower_case(extension);
    static const std::pair<const char*, int> contexts[] = {
        {"atd", 1008}, {"grd", 769}, {"mod", 773}, {"tem", 116}, {"wrl", 704}};
    for (const auto& [kind, context] : contexts)
        if (extension == kind) return context;
    return 0;
}

// ---------------------------------------------------------------------------
// Memo blocks

std::string memos_file_name() { return find_file_ignoring_case(program_folder, "Tables/memos.txt"); }

// Collects the lines between "<key>" and "</key>", leaving out the two tag lines. A missing memo
// file is no error and gives an empty memo, while a missing tag in an existing file is reported.
io_error load_memo_text(std::vector<std::string>& memo, const std::string& key)
{
    memo.clear();
    const std::string file = memos_file_name();
    std::error_code ec;
    if (!fs::exists(fs::path(file), ec)) return {};
    std::string bytes;
    read_whole_file(file, bytes);
    const std::vector<std::string> lines = split_lines(decode_file_text(bytes));
    const std::string opening = "<" + key + ">";
    const std::string closing = "</" + key + ">";
    // The whole line must equal the tag, so another letter case or blanks around it prevent a
    // match.
    auto line = std::find(lines.begin(), lines.end(), opening);
    if (line == lines.end()) return {io_error_code::bad_format, "Unable to locate " + opening + " in " + file + "."};
    // If the closing tag never comes, memo still holds the lines up to the end of the file, so
    // callers must look at the returned error before using it.
    for (++line; line != lines.end(); ++line) {
        if (*line == closing) return {};
        memo.push_back(*line);
    }
    return {io_error_code::bad_format, "Unable to locate " + closing + " in " + file + "."};
}

// ---------------------------------------------------------------------------
// Column combo boxes

column_combo_fill column_combo_items(const std::vector<std::string>& title_row, int column_number)
{
    column_combo_fill fill;
    // Column 0 is left out, so the item at index 0 is column 1. An untitled column 4 is listed as
    // "Column 4".
    for (size_t column = 1; column < title_row.size(); ++column)
        fill.items.push_back(title_row[column].empty() ? "Column " + int_to_text(static_cast<int64_t>(column))
                                                       : title_row[column]);
    // Turns the column number into an item index and holds it to the last item: with 3 items,
    // column 5 selects index 2. For numbers below 1 or an empty list, selected keeps its initial
    // value.
    if (column_number >= 1 && !fill.items.empty())
        fill.selected = std::min(column_number, static_cast<int>(fill.items.size())) - 1;
    return fill;
}

// ---------------------------------------------------------------------------
// Internet

bool internet_connected() { return true; }

// ---------------------------------------------------------------------------
// Custom colours

std::string custom_colours_file_name() { return find_file_ignoring_case(user_folder, "CustColor.Txt"); }

// The position of a line is all that ties it to its colour, so the order of the set must stay the
// same between saving and reading.
std::string custom_colours_to_text(const custom_colour_set& colours)
{
    std::string text;
    for (int32_t colour : colours) text += hex_colour(colour) + "\n";
    return text;
}

void custom_colours_from_text(const std::string& text, custom_colour_set& colours)
{
    const std::vector<std::string> lines = split_lines(text);
    // A line that cannot be parsed still takes up its position and leaves that colour as it was.
    // Surplus lines are ignored, and colours without a line keep their values.
    for (size_t i = 0; i < lines.size() && i < colours.size(); ++i) {
        int32_t colour = 0;
        if (parse_hex_colour(lines[i], colour)) colours[i] = colour;
    }
}

bool read_custom_colours(custom_colour_set& colours)
{
    std::string text;
    // When the file cannot be read the colours are left untouched, so the caller's defaults stay
    // in force.
    if (!read_whole_file(custom_colours_file_name(), text)) return false;
    custom_colours_from_text(text, colours);
    return true;
}

io_error save_custom_colours(const custom_colour_set& colours)
{
    const std::string file = custom_colours_file_name();
    // write_file_safely gives back a text describing the failure; an empty one means success.
    const std::string failure = write_file_safely(file, custom_colours_to_text(colours));
    if (failure.empty()) return {};
    return {io_error_code::cannot_write, "Unable to save the custom colours in " + file + " (" + failure + ")."};
}

// ---------------------------------------------------------------------------
// The desktop's open action

const std::vector<std::string>& document_extensions()
{
    // Entries must be lower case and without a dot, because is_document_extension compares them
    // with a lowered extension. The list is built on the first call and lives to the end of the
    // program, so the returned reference stays valid.
    static const std::vector<std::string> list = {
        // text and data files the program writes and reads
        "txt", "log", "csv", "tab", "dat", "xyz", "las", "atd", "xml",
        // documents
        "htm", "html", "pdf", "rtf", "ps", "eps", "doc", "docx", "xls", "xlsx", "odt", "ods",
        // pictures, drawings and movies
        "png", "jpg", "jpeg", "bmp", "gif", "tif", "tiff", "svg", "wmf", "emf", "dxf", "avi"};
    return list;
}

shell_target check_shell_target(const std::string& target)
{
    if (target.empty()) return refused(2, "File not found.");
    // An existing local file is a file, whatever its name looks like.
    std::error_code ec;
    if (fs::exists(fs::path(target), ec)) return check_local_file(target);

    // A scheme needs at least two characters before the colon, so "C:\a.txt" is not taken for an
    // address and goes to the file check.
    static const std::regex scheme_pattern("^([A-Za-z][A-Za-z0-9+.-]+):");
    std::smatch match;
    if (!std::regex_search(target, match, scheme_pattern)) return check_local_file(target);
    const std::string scheme = lower_case(match[1].str());
    // Strict mode makes a malformed address invalid instead of quietly repairing it.
    const QUrl url(QString::fromStdString(target), QUrl::StrictMode);
    if (scheme == "http" || scheme == "https") {
        if (!url.isValid() || url.host().isEmpty())
            return refused(0, "\"" + target + "\" is not a valid web address.");
        shell_target t;
        t.kind = shell_target_kind::web_address;
        t.location = url.toEncoded().toStdString();
        return t;
    }
    if (scheme == "file") {
        const QString host = url.host();
        if (!url.isValid() || !url.isLocalFile() || !(host.isEmpty() || host == "localhost"))
            return refused(0, "\"" + target + "\" is not a file on this computer.");
        // The decoded path goes through the same checks as a plain file name, so a file address
        // cannot reach more than a path can.
        return check_local_file(url.toLocalFile().toStdString());
    }
    return refused(0, "Addresses of the kind \"" + scheme +
                          ":\" are not opened; only web pages (http, https) and documents are.");
}

// Results above 32 mean success and give an empty text. Unlisted values up to 32 get the general
// message: 32 gives "Error 32: unknown shell execute error."
std::string shell_error_text(int result)
{
    switch (result) {
    case 0:
    case 8: return "Not enough memory or resources to open the file.";
    case 2: return "File not found.";
    case 3: return "File path not found.";
    case 5: return "File access denied.";
    case 11: return "Invalid application.";
    case 26: return "A file sharing violation has occurred.";
    case 27:
    case 31: return "Invalid or missing file association.";
    default: break;
    }
    if (result > 32) return {};
    return format_with_number_and_text("Error %d: unknown shell execute error.", result, "");
}
