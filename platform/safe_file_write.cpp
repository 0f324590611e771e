/*
 * Replaces files by building the new contents under a temporary name beside the target and
 * renaming once the bytes are on disk. A replacement runs from resolving links, clearing dead
 * leftovers and recording the folder, through creating the temporary and the caller's writing, to
 * flush and rename. The temporary's name carries process id and machine, which the cleanup reads
 * back to decide what may go. A non-empty temporary_ marks a replacement as still pending, so
 * discard and the destructor act on it alone. Sets of files share the flush but are put in place
 * by swaps that can be undone. The rest reads files whole or at offsets.
 */
#include "platform/safe_file_write.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both the code that builds a temporary's name and the parser use this mark; changing it would
// leave temporaries made under the old mark unrecognised by the cleanup.
constexpr std::string_view temporary_mark = ".ovtmp-";

// The machine's name as it stands in a temporary's name: letters, digits
// and "-" kept, anything else "_", at most 64 characters.
std::string machine_name()
{
    // The last byte stays zero because gethostname need not terminate a name it had to cut.
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) buffer[0] = '\0';
    std::string name;
    for (const char* c = buffer; *c != '\0' && name.size() < 64; ++c) {
        // A "." becomes "_", so the machine part can never contain the mark, and a search for the
        // last mark in a name finds the right one.
        const bool plain = (*c >= '0' && *c <= '9') || (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || *c == '-';
        name += plain ? *c : '_';
    }
    // The parser refuses an empty machine part, so a nameless machine still needs some text here.
    return name.empty() ? "local" : name;
}

// Signal 0 delivers nothing and only tests whether the process exists. The id must be positive,
// since kill takes zero and negative ids as process groups; the name parser lets only positive
// ones through.
bool process_alive(long process_id)
{
    if (process_id == static_cast<long>(::getpid())) return true;
    // A process of another user answers EPERM: it is alive all the same.
    return ::kill(static_cast<pid_t>(process_id), 0) == 0 || errno == EPERM;
}

// Guards the record's path and the set of folders already written to it, and is held during the
// append so that two threads cannot add the same folder twice.
std::mutex g_record_mutex;
std::string g_record_file;
std::set<std::string> g_recorded_folders;

// Adds the folder to the run's record unless it is there already; one
// whole line with one appending write, so that a run killed at any moment
// leaves a record whose lines are whole.
void record_replacement_folder(const fs::path& folder)
{
    std::error_code ec;
    std::string line = fs::absolute(folder, ec).lexically_normal().string();
    if (ec || line.empty()) return;
    if (line.back() != '/') line += '/';
    const std::lock_guard<std::mutex> hold(g_record_mutex);
    if (g_record_file.empty() || g_recorded_folders.count(line)) return;
    // The folder is remembered only after its line was written, so a failed append is tried again
    // at the next replacement there.
    if (append_whole_line(g_record_file, line)) g_recorded_folders.insert(line);
}

} // namespace

bool append_whole_line(const std::string& file, const std::string& line)
{
    const std::string text = line + "\n";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ssize_t n;
    do {
        // Only an interrupted call that wrote nothing is repeated. A short write is reported as
        // failure instead of being continued, because the rest would be a second append that other
        // writers could get in front of.
        n = ::write(fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    return n == static_cast<ssize_t>(text.size());
}

void set_replacement_folder_record(const std::string& record_file)
{
    const std::lock_guard<std::mutex> hold(g_record_mutex);
    if (record_file == g_record_file) return;
    g_record_file = record_file;
    // The set describes the lines of the previous record, so folders must be written afresh to the
    // new one.
    g_recorded_folders.clear();
}

bool is_recorded_replacement_folder(const std::string& line)
{
    // The line is expected without its line end. "/home/u/" passes, while "/home/u", as a cut line
    // would read, and a lone "/" do not.
    return line.size() > 1 && line.front() == '/' && line.back() == '/';
}

std::string replacement_target(const std::string& path)
{
    fs::path file(path);
    std::error_code ec;
    // A chain of links longer than the system follows is left to fail in
    // the rename.
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(file, ec)); ++hop) {
        const fs::path next = fs::read_symlink(file, ec);
        if (ec) break;
        // A relative destination counts from the link's own folder: /a/link leading to ../b/f
        // gives /a/../b/f.
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return file.string();
}

bool parse_replacement_temporary(const std::string& name, long& process_id, std::string& machine)
{
    // For ".a.txt.ovtmp-123-my-pc-Ab12Cd" the rest is "123-my-pc-Ab12Cd", with the first "-" at 3
    // and the last at 9. Its 16 characters less 9 make 7, the dash and six characters. The id is
    // 123 and the machine "my-pc"; taking the outer dashes lets a machine name hold dashes itself.
    // The outputs are set only when the whole name fits.
    const size_t mark = name.rfind(temporary_mark);
    if (name.empty() || name.front() != '.' || mark == std::string::npos || mark < 2) return false;
    const std::string rest = name.substr(mark + temporary_mark.size());
    const size_t first = rest.find('-');
    const size_t last = rest.rfind('-');
    if (first == std::string::npos || first == 0 || last <= first + 1 || rest.size() - last != 7) return false;
    long id = 0;
    for (size_t i = 0; i < first; ++i) {
        // The bound is tested before multiplying, so the id reaches at most 1000000009, which fits
        // even a 32-bit long.
        if (rest[i] < '0' || rest[i] > '9' || id > 100000000) return false;
        id = id * 10 + (rest[i] - '0');
    }
    for (size_t i = last + 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    if (id <= 0) return false;
    process_id = id;
    machine = rest.substr(first + 1, last - first - 1);
    return true;
}

void remove_dead_replacement_temporaries(const std::string& folder, const std::string& file_name)
{
    const std::string here = machine_name();
    const std::string prefix = "." + file_name + std::string(temporary_mark);
    std::error_code ec;
    // A folder that cannot be opened gives an empty iteration, so nothing is removed and no error
    // is reported.
    for (const auto& item : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string name = item.path().filename().string();
        if (!file_name.empty() && name.compare(0, prefix.size(), prefix) != 0) continue;
        long id = 0;
        std::string machine;
        // Process ids mean something only on the machine that gave them, so in a shared folder
        // another machine's temporaries are left alone.
        if (!parse_replacement_temporary(name, id, machine) || machine != here || process_alive(id)) continue;
        std::error_code kind;
        // The status is taken without following links, so a link that merely bears such a name is
        // kept.
        if (!fs::is_regular_file(fs::symlink_status(item.path(), kind))) continue;
        fs::remove(item.path(), kind);
    }
}

int create_replacement_temporary(const std::string& path, std::string& temporary, std::string& target)
{
    target = replacement_target(path);
    const fs::path file(target);
    // The temporary goes beside the resolved target, not beside the link, because a rename cannot
    // cross file systems.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    remove_dead_replacement_temporaries(folder.string(), file.filename().string());
    record_replacement_folder(folder);
    temporary = (folder / ("." + file.filename().string() + std::string(temporary_mark) +
                           std::to_string(::getpid()) + "-" + machine_name() + "-XXXXXX"))
                    .string();
    // mkostemp overwrites the six X characters in place, so temporary holds the real name only
    // after this call succeeds.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Keep the old file's permissions when there is one; a new file gets
    // the usual 0666 less the umask instead of mkstemp's 0600.
    struct stat st{};
    if (::stat(target.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    return fd;
}

std::string write_file_safely(const std::string& path, std::string_view bytes)
{
    file_replacement file(path);
    if (!file.ready()) return file.failure();
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from done. An early return
        // leaves the removal of the temporary to the destructor of file.
        const ssize_t n = ::write(file.descriptor(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::strerror(errno);
        }
        done += static_cast<size_t>(n);
    }
    return file.commit();
}

file_replacement::file_replacement(const std::string& path)
{
    std::string temporary;
    // The name goes to a local first: a failed creation still leaves a pattern in it, and
    // temporary_ must stay empty for ready() to be false. target_ is filled even then, so a failed
    // set can name the file.
    const int fd = create_replacement_temporary(path, temporary, target_);
    if (fd < 0) {
        failure_ = std::strerror(errno);
        return;
    }
    descriptor_ = fd;
    temporary_ = temporary;
}

file_replacement::~file_replacement() { discard(); }

// May be called repeatedly, and after a commit it does nothing, since both members are reset once
// handled.
void file_replacement::discard()
{
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (temporary_.empty()) return;
    ::unlink(temporary_.c_str());
    temporary_.clear();
}

std::string file_replacement::flush()
{
    std::string why;
    if (descriptor_ >= 0) {
        // A write the kernel could not complete shows at the close.
        if (::close(descriptor_) != 0) why = std::strerror(errno);
        // Reset even when the close failed, so that discard does not close a number that may by
        // then belong to another file.
        descriptor_ = -1;
    }
    // The temporary is opened again by its name: a writer by name may have
    // made the file anew under it.
    const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    // fsync writes out the file's data whichever descriptor wrote it. An earlier close error is
    // kept as the reason.
    if (why.empty() && (fd < 0 || ::fsync(fd) != 0)) why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return why;
}

std::string file_replacement::commit()
{
    if (temporary_.empty()) return failure_.empty() ? std::string("the file was not prepared") : failure_;
    std::string why = flush();
    // The rename comes only after a successful flush; otherwise a crash could leave the name
    // leading to incomplete contents.
    if (why.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) why = std::strerror(errno);
    if (!why.empty()) {
        failure_ = why;
        discard();
        return why;
    }
    // From here the destructor has nothing to unlink, and a second commit reports that the file
    // was not prepared.
    temporary_.clear();
    return {};
}

namespace {

// How a file of a set was put in place, so that it can be undone.
enum class placed { swapped, created, overwritten };

// Puts the temporary in place of the target: swapped with an old file,
// renamed to a name that was free, or, where the file system cannot swap
// two names, renamed over the old file (which cannot be undone).
bool place_replacement(const std::string& temporary, const std::string& target, placed& how)
{
    // A swap would accept a directory and move it to the temporary's name, so directories are
    // refused beforehand.
    struct stat st{};
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            how = placed::swapped;
            return true;
        }
        if (errno == ENOENT) {
            // No old file: the name is taken only while it is still free.
            if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
                how = placed::created;
                return true;
            }
            // Another process took the name between the two calls, so the second attempt tries the
            // swap again.
            if (errno == EEXIST) continue;
        }
        // These two codes mean the flagged rename is not supported, and the plain rename below
        // takes over. Other errors go back with errno intact for the caller to report.
        if (errno != EINVAL && errno != ENOSYS) return false;
        break;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) return false;
    how = placed::overwritten;
    return true;
}

// Takes a placed file back out: the old file returns to its name.
void undo_replacement(const std::string& temporary, const std::string& target, placed how)
{
    // After swapping back, the temporary's name holds the new bytes again, and the caller's
    // discard removes them. An overwritten file has no branch because its old contents are gone.
    if (how == placed::swapped)
        ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    else if (how == placed::created)
        ::unlink(target.c_str());
}

} // namespace

// Works in three passes: check that each replacement is ready, flush them all, then place them in
// order. Most failures, such as a full disk, thus show before any target is touched.
std::string commit_replacements(std::span<file_replacement* const> files, std::string& failed_file)
{
    failed_file.clear();
    std::string why;
    const auto give_up = [&](file_replacement* failed, const std::string& reason) {
        failed_file = failed->target_;
        failed->failure_ = reason;
        for (file_replacement* f : files) f->discard();
        return reason;
    };
    for (file_replacement* f : files)
        if (f->temporary_.empty())
            return give_up(f, f->failure_.empty() ? std::string("the file was not prepared") : f->failure_);
    for (file_replacement* f : files)
        if (why = f->flush(); !why.empty()) return give_up(f, why);
    std::vector<placed> done;
    for (file_replacement* f : files) {
        placed how{};
        if (!place_replacement(f->temporary_, f->target_, how)) {
            why = std::strerror(errno);
            // done[i] belongs to files[i], so its size is the count already placed. If the third
            // file fails after a swap and a creation, i runs 1, 0: the created file is unlinked,
            // then the first is swapped back.
            for (size_t i = done.size(); i-- > 0;)
                undo_replacement(files[i]->temporary_, files[i]->target_, done[i]);
            return give_up(f, why);
        }
        done.push_back(how);
    }
    // The temporaries of swapped files now hold the old files.
    for (size_t i = 0; i < files.size(); ++i) {
        if (done[i] == placed::swapped) ::unlink(files[i]->temporary_.c_str());
        // Clearing the name marks the replacement as finished, so its destructor leaves that name
        // alone.
        files[i]->temporary_.clear();
    }
    return {};
}

bool read_whole_file(const std::string& path, std::string& bytes)
{
    bool opened = false;
    return read_whole_file(path, bytes, opened);
}

bool read_whole_file(const std::string& path, std::string& bytes, bool& opened)
{
    bytes.clear();
    opened = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = st.st_mode != 0 && S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = code;
        return false;
    }
    opened = true;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file became shorter since its size was taken; the result is then false
        // and bytes is emptied, so no partial contents are handed out. Bytes added after the size
        // was taken are not read.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    const bool whole = got == bytes.size();
    if (!whole) bytes.clear();
    return whole;
}

bool file_at_offsets::open(const std::string& path)
{
    // An object can be opened again, which drops the earlier file first. No lock guards fd_ and
    // size_, so this must not run while other threads read.
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    size_ = 0;
    if (fd_ < 0) return false;
    struct stat st{};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    size_ = static_cast<size_t>(st.st_size);
    return true;
}

file_at_offsets::~file_at_offsets()
{
    if (fd_ >= 0) ::close(fd_);
}

bool file_at_offsets::read(size_t offset, void* out, size_t count) const
{
    // Subtracting avoids the overflow that offset + count could have. With size 10 and offset 8, a
    // count of 3 exceeds the 2 left and is refused.
    if (fd_ < 0 || offset > size_ || count > size_ - offset) return false;
    char* to = static_cast<char*>(out);
    while (count > 0) {
        // pread takes its own offset and leaves the descriptor's position alone, which lets
        // threads share one descriptor. On failure out may already be partly filled.
        const ssize_t n = ::pread(fd_, to, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        to += n;
        offset += static_cast<size_t>(n);
        count -= static_cast<size_t>(n);
    }
    return true;
}

void start_writing_back(int descriptor, long long offset, long long length)
{
#if defined(__linux__)
    // A length of 0 would mean everything up to the file's end to this call, so it is turned away.
    // The result is ignored because the later fsync does the real flush.
    if (descriptor >= 0 && offset >= 0 && length > 0)
        (void)::sync_file_range(descriptor, off_t(offset), off_t(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)descriptor;
    (void)offset;
    (void)length;
#endif
}
