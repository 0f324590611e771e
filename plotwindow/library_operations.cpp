/*
 * Moves and copies numbered records within and between library files. A record's number times the
 * record size is its byte offset, so the functions work on the whole file as a byte string. They
 * collect and check source records, place them with range_put_record and write the string back
 * once at the end. The functions differ in how they treat a bad source record: a move or a pattern
 * copy then writes nothing, while a symbol import first saves what it already placed.
 */
#include "plotwindow/library_operations.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "core/message_box.h"
#include "core/run_context.h"
#include "core/number_text.h"
#include "platform/safe_file_write.h"
#include "plotfile/library_internal.h"
#include "plotfile/library_records.h"

namespace {

constexpr size_t symbol_record_size = sizeof(TSymbolRec);
constexpr size_t pattern_record_size = sizeof(TPatternRec);

bool range_symbol_number_ok(int n) { return n >= 0 && n <= symbol_library_max_number; }

// The segment count of the record at byte offset of bytes (its first two
// bytes, little-endian).
int range_segment_count_at(const std::string& bytes, size_t offset)
{
    // Copied bytewise because the offset need not be aligned for a 16-bit read.
    uint16_t count = 0;
    std::memcpy(&count, bytes.data() + offset, sizeof count);
    return count;
}

// Throws if the count exceeds library_max_segments; a count equal to it passes. Callers run this
// before a record is placed, so an oversized count does not reach the target.
void range_check_segments(const std::string& bytes, size_t offset, const char* noun, int n, const std::string& file)
{
    const int count = range_segment_count_at(bytes, offset);
    if (count > library_max_segments)
        throw std::runtime_error(std::string(noun) + " " + int_to_text(n) + " of the " +
                                 QString::fromUtf8(noun).toLower().toStdString() + " file " +
                                 quoted_file_name(file) + " has " + int_to_text(count) + " segments, at most " +
                                 int_to_text(library_max_segments) + " are allowed");
}

// Returns the error instead of throwing it, so that a move can throw it at once and an import can
// keep just its text for later.
std::runtime_error range_missing_symbol(int n, const std::string& file)
{
    return std::runtime_error("Error 1037, Loading Symbol = " + int_to_text(n) + " from the symbol file " +
                              quoted_file_name(file));
}

// Puts the record over number n of the library bytes, growing them by
// empty records when they end before it.
void range_put_record(std::string& bytes, size_t record_size, int n, const char* record)
{
    // Growth fills with zero bytes, which read as segment count 0: putting record 103 into a file
    // of 100 records also creates 100 to 102 as empty ones.
    const size_t at = static_cast<size_t>(n) * record_size;
    if (bytes.size() < at + record_size) bytes.resize(at + record_size, '\0');
    std::memcpy(bytes.data() + at, record, record_size);
}

} // namespace

// Works in memory in three steps: copy the sources out, empty those outside the destination range,
// put the copies in place. Moving 10..12 to 11 fills 11..13 and empties only 10.
void move_symbol_range(const std::string& library, int first, int last, int dest)
{
    std::string bytes = read_library_bytes(library, symbol_file_kind);
    const int records = static_cast<int>(bytes.size() / symbol_record_size);
    struct moved {
        int to;
        std::string record;
    };
    std::vector<moved> moves;
    std::vector<int> sources;
    for (int from = first, to = dest; from <= last; ++from, ++to) {
        if (!range_symbol_number_ok(from) || !range_symbol_number_ok(to)) continue;
        // Thrown while the file is still untouched, since the write comes last.
        if (from >= records) throw range_missing_symbol(from, library);
        const size_t at = static_cast<size_t>(from) * symbol_record_size;
        range_check_segments(bytes, at, "Symbol", from, library);
        // A copy of the record, so overwriting its old place later cannot alter it.
        moves.push_back({to, bytes.substr(at, symbol_record_size)});
        sources.push_back(from);
    }
    if (moves.empty()) return;
    const int dest_last = dest + (last - first);
    const std::string empty(symbol_record_size, '\0');
    for (int from : sources)
        if (from < dest || from > dest_last) range_put_record(bytes, symbol_record_size, from, empty.data());
    for (const moved& m : moves) range_put_record(bytes, symbol_record_size, m.to, m.record.data());
    write_library_bytes(library, symbol_file_kind, bytes);
}

void import_symbol_range(const std::string& library, const std::string& source, int first, int last, int dest)
{
    // The source is read into its own string, so importing from the library into itself still
    // copies the original records when the ranges overlap.
    const std::string from_bytes = read_library_bytes(source, symbol_file_kind);
    std::string bytes = read_library_bytes(library, symbol_file_kind);
    const int records = static_cast<int>(from_bytes.size() / symbol_record_size);
    bool changed = false;
    // Held back until the records already placed are written. Importing 48..55 from a source of 50
    // records saves 48 and 49, then reports 50.
    std::string failure;
    for (int from = first, to = dest; from <= last; ++from, ++to) {
        if (!range_symbol_number_ok(from) || !range_symbol_number_ok(to)) continue;
        if (from >= records) {
            failure = range_missing_symbol(from, source).what();
            break;
        }
        const size_t at = static_cast<size_t>(from) * symbol_record_size;
        try {
            range_check_segments(from_bytes, at, "Symbol", from, source);
        } catch (const std::exception& e) {
            failure = e.what();
            break;
        }
        range_put_record(bytes, symbol_record_size, to, from_bytes.data() + at);
        changed = true;
    }
    // What was copied before a failure stays.
    if (changed) write_library_bytes(library, symbol_file_kind, bytes);
    if (!failure.empty()) throw std::runtime_error(failure);
}

std::string pattern_import_room_text(int n, int room)
{
    return "You are importing more patterns (" + int_to_text(n) + ") then you have room for (" +
           int_to_text(room) +
           ").\r\nDescrease the number of patterns or move the insertion start index or\r\ncontinue and only "
           "import " +
           int_to_text(room) + " patterns.";
}

bool copy_pattern_records(const std::string& target, const std::string& source, int from, int to, int insert,
                          run_context& context)
{
    if (from > to) {
        context.warn("The starting pattern index can't be greater than the ending index.");
        return false;
    }
    if (same_library_file(target, source)) {
        context.warn("Use the Edit Pattern/Import when the patterns are in the same file.");
        return false;
    }
    const int n = to - from + 1;
    // Counts the numbers from insert up to the last one: inserting at 240 leaves room for 11,
    // namely 240 to 250.
    const int room = pattern_library_max_number + 1 - insert;
    // The dialog appears only when the range does not fit. After OK the range itself is not
    // shortened; the loop below stops at the last pattern number.
    if (room < n &&
        message_dialog(dialog_kind::warning, pattern_import_room_text(n, room),
                       dialog_button::ok | dialog_button::cancel, dialog_result::ok) != dialog_result::ok)
        return false;

    // Every source record is read and checked before the target changes.
    std::ifstream in(source, std::ios::binary);
    if (!in) throw std::runtime_error("The pattern file " + quoted_file_name(source) + " cannot be opened");
    std::vector<std::pair<int, std::string>> copies;
    // A negative start is raised to 0 and the target shifts by the same amount, so the pairs stay
    // matched: from -2 with insert 10 begins with record 0 going to 12.
    for (int k = std::max(from, 0), t = insert + (std::max(from, 0) - from);
         k <= to && t <= pattern_library_max_number; ++k, ++t) {
        std::string record(pattern_record_size, '\0');
        in.seekg(static_cast<std::streamoff>(k) * static_cast<std::streamoff>(pattern_record_size));
        // A record cut short by the end of the file counts as not held, and ends the copy without
        // an error.
        if (!in || !in.read(record.data(), static_cast<std::streamsize>(pattern_record_size))) break;  // not held
        range_check_segments(record, 0, "Pattern", k, source);
        // Records for a negative target number are read and checked but not kept.
        if (t >= 0) copies.emplace_back(t, std::move(record));
    }
    // Nothing to place still counts as a copy that ran, and the target is not rewritten.
    if (copies.empty()) return true;
    std::string bytes = read_library_bytes(target, pattern_file_kind);
    for (const auto& [t, record] : copies) range_put_record(bytes, pattern_record_size, t, record.data());
    write_library_bytes(target, pattern_file_kind, bytes);
    return true;
}

void copy_library_file(const std::string& from, const std::string& to)
{
    // Copying a file onto itself is a quiet success.
    if (same_library_file(from, to)) return;
    std::string bytes;
    if (!read_whole_file(from, bytes))
        throw std::runtime_error("The library file " + quoted_file_name(from) + " cannot be read");
    const std::string why = write_file_safely(to, bytes);
    if (!why.empty())
        throw std::runtime_error("The library file " + quoted_file_name(from) + " cannot be copied to " +
                                 quoted_file_name(to) + ": " + why);
}

bool same_library_file(const std::string& a, const std::string& b)
{
    // Comparing names first also works for files that do not exist yet. Names differing only in
    // case count as one file, even where the file system keeps them apart.
    if (QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0) return true;
    std::error_code ec;
    // Finds one file behind two spellings, such as a relative and an absolute path. With the error
    // code a missing file gives false instead of an exception, which copy_library_file needs for a
    // new target name.
    return std::filesystem::equivalent(a, b, ec) && !ec;
}
