#pragma once
// Files the user keeps are written to a temporary name in the same folder
// and renamed over the old file, so that a failed write never loses it;
// and whole files read in one go.
//
// The temporary is named "." + the file's name + ".ovtmp-" + the writing
// process's id + "-" + the machine's name + "-" + six characters, so that
// one left by a process that was killed part way can be told from the
// user's own files and from a save still under way. Such leftovers are
// removed at the next replacement of the same file and at start-up, once
// their process (on this machine) is no longer alive.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// Writes the bytes to path. Returns an empty text on success, otherwise
// the reason of the failure; the old file is then left as it was. A path
// that is a symbolic link stays one: the file it leads to is replaced.
std::string write_file_safely(const std::string& path, std::string_view bytes);

// A replacement for writers that write the file by its name (a stream, a
// library, a database's VACUUM INTO) or through a descriptor: the
// temporary is made exclusively beside the file at construction (empty),
// written by the caller under temporary() or descriptor(), and commit()
// flushes it to disk and renames it over the file. Until a commit
// succeeds the old file stays whole, and a replacement that is not
// committed removes its temporary.
class file_replacement {
public:
    explicit file_replacement(const std::string& path);
    ~file_replacement();
    file_replacement(const file_replacement&) = delete;
    file_replacement& operator=(const file_replacement&) = delete;

    // False when the temporary could not be made; failure() says why.
    bool ready() const { return !temporary_.empty(); }
    const std::string& temporary() const { return temporary_; }
    // The temporary's descriptor, open for writing until the commit or
    // discard closes it; -1 when not ready.
    int descriptor() const { return descriptor_; }
    // The file the commit replaces (a symbolic link is followed).
    const std::string& target() const { return target_; }
    const std::string& failure() const { return failure_; }
    // Empty on success, otherwise the reason (the temporary is removed
    // and the old file left as it was).
    std::string commit();
    // Removes the temporary now; the old file stays.
    void discard();

private:
    friend std::string commit_replacements(std::span<file_replacement* const>, std::string&);
    // Closes the descriptor and flushes the temporary to disk; empty on
    // success, otherwise the reason.
    std::string flush();
    std::string temporary_, target_, failure_;
    int descriptor_ = -1;
};

// Starts writing the given bytes of an open file's written pages to disk
// and returns without waiting for them, so that the flush before a rename
// finds most of a large file already there; the flush still waits for
// all of it. Does nothing where the system has no such call or refuses.
void start_writing_back(int descriptor, long long offset, long long length);

// Commits several replacements as one (a file and the files that go with
// it): every temporary is flushed to disk before the first rename, and
// when a later rename fails the files already replaced get their old
// contents back, so that either every file is replaced or none. Each old
// file is swapped with its temporary in one step, which keeps it under the
// temporary's name until all are in place; only a file system that cannot
// swap two names (then each is renamed over its old file) or a crash
// between the renames can leave a part replaced. Empty on success;
// otherwise the reason, failed_file names the file that failed, and every
// old file is as it was and every temporary removed.
std::string commit_replacements(std::span<file_replacement* const> files, std::string& failed_file);

// Reads the whole file into bytes with one allocation of its size; false
// when it cannot be opened or read to its end.
bool read_whole_file(const std::string& path, std::string& bytes);
// The same, telling why it failed: opened is true when the file was opened
// but could not be read to its end, false when it could not be opened or
// is no regular file.
bool read_whole_file(const std::string& path, std::string& bytes, bool& opened);

// A regular file open for reading at given offsets, by several threads at
// once, for readers that take a large file in pieces instead of holding
// all of it; closed with the object.
class file_at_offsets {
public:
    // Opens path; false (nothing open) when it cannot be opened or is no
    // regular file.
    bool open(const std::string& path);
    ~file_at_offsets();
    file_at_offsets() = default;
    file_at_offsets(const file_at_offsets&) = delete;
    file_at_offsets& operator=(const file_at_offsets&) = delete;

    // The file's size when it was opened.
    std::size_t size() const { return size_; }
    // Copies the count bytes at offset into out; false when they cannot
    // all be read (the file ends before them or the read fails).
    bool read(std::size_t offset, void* out, std::size_t count) const;

private:
    int fd_ = -1;
    std::size_t size_ = 0;
};

// Creates the temporary that will replace path, exclusively, beside the
// file path finally leads to (a symbolic link is followed), with the old
// file's permissions (a new file: 0666 less the umask). Returns its open
// descriptor (close-on-exec) and sets temporary and target (the file to
// rename the temporary over); -1 with errno set when it cannot be made.
// Leftover temporaries of the same file whose process has died are
// removed first.
int create_replacement_temporary(const std::string& path, std::string& temporary, std::string& target);

// The file path finally leads to: path itself unless it is a symbolic
// link, otherwise the link's destination (followed through further
// links), which need not exist yet.
std::string replacement_target(const std::string& path);

// Whether name is a replacement temporary's file name; sets the id and
// machine of the process that made it.
bool parse_replacement_temporary(const std::string& name, long& process_id, std::string& machine);

// Adds line and a line end to the end of file (created when missing) with
// one appending write, so that a process killed at any moment leaves
// whole lines; false when it could not be written whole.
bool append_whole_line(const std::string& file, const std::string& line);

// The run's record of the folders it makes replacement temporaries in
// (record_file; empty records nothing). Each folder is added once, as an
// absolute path ending with "/" on a line of its own, before the first
// temporary in it is made, so that a later start can remove what a
// killed run left beside files anywhere (remove_dead_replacement_temporaries
// of each recorded folder).
void set_replacement_folder_record(const std::string& record_file);
// Whether a line of such a record names a folder (it ends with "/").
bool is_recorded_replacement_folder(const std::string& line);

// Removes the replacement temporaries in folder left by processes of this
// machine that are no longer alive; with file_name only those of that
// file. Others' temporaries, live saves and anything else stay.
void remove_dead_replacement_temporaries(const std::string& folder, const std::string& file_name = {});
