#pragma once
// Range operations on the symbol and pattern library files: moving a
// range of symbols inside one library, copying a range of symbols or
// patterns in from another library, and copying a library under a new
// name. Every operation changes its file at once (there is no undo); the
// records an operation changes go to the file in one write, so a failed
// write leaves the file as it was. Errors are std::runtime_error whose
// message names the file and the record.
#include <string>

class run_context;

// Places symbols first..last of the library at dest, dest + 1, ... and
// empties (segment count 0) every source number outside that destination
// range. Every source record is read before anything is written, so
// overlapping ranges move intact. Pairs whose source or destination lies
// outside 0..325 are skipped. A source record beyond the end of the file
// throws "Error 1037, Loading Symbol = <n>" and nothing is written.
void move_symbol_range(const std::string& library, int first, int last, int dest);

// Copies symbols first..last of source whole (segment count and all 50
// segment slots) to dest, dest + 1, ... of library; pairs outside 0..325
// are skipped. A source record beyond the end of the source throws
// "Error 1037, Loading Symbol = <n>"; the records copied before it are
// kept in the library.
void import_symbol_range(const std::string& library, const std::string& source, int first, int last, int dest);

// The warning of a pattern import that does not fit, for n patterns and
// room for room.
std::string pattern_import_room_text(int n, int room);

// Copies pattern records from..to of source over records insert,
// insert + 1, ... of target, record k lying at byte k * 206 of either
// file, as far as the target number stays at most 250. Records that the
// source does not hold are not written. First the checks: from greater
// than to, or a source that is the target itself, warn and copy nothing;
// more patterns than there is room for asks whether to copy only as many
// as fit (Cancel copies nothing). True when the copy ran.
bool copy_pattern_records(const std::string& target, const std::string& source, int from, int to, int insert,
                          run_context& context);

// Copies the library file to the new name through a temporary file beside
// it, replacing a file of that name. Throws a message naming both files
// on failure (an old file of the new name then stays as it was).
void copy_library_file(const std::string& from, const std::string& to);

// Whether the two names are the same file: equal without regard to case,
// or two names of one existing file.
bool same_library_file(const std::string& a, const std::string& b);
