/*
 * Writes sheets as one byte stream and reads such a stream back, refusing whatever departs from
 * the form. Texts carry their byte count in front, so they may hold newlines without any escaping.
 * The reader walks a wire_cursor forward through the bytes, takes the numbers of a line with
 * wire_fields, and compares counts with the bytes left before it allocates for them. All the sheet
 * names come before the first sheet's cells, so both directions go over the sheets twice in the
 * same order.
 */
#include "exchange/xls_wire.h"

#include <charconv>

namespace {

// to_chars ignores the locale, and 24 characters hold any 64-bit value (at most 20 with the sign),
// so its error code needs no check.
void wire_append_number(std::string& out, long long value)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

// Reads the stream's lines and counted texts from the front.
struct wire_cursor {
    // Held by reference, so the bytes must outlive the cursor. The position never passes
    // bytes.size(), which keeps the subtractions below from wrapping.
    const std::string& bytes;
    size_t at = 0;

    // One line without its "\n"; false at the end of the bytes.
    bool line(std::string& text)
    {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos) return false;
        text.assign(bytes, at, end - at);
        at = end + 1;
        return true;
    }
    // size bytes and the "\n" after them.
    bool counted(size_t size, std::string& text)
    {
        // The order matters: size is compared with what is left before it is subtracted, then one
        // byte must remain for the newline. With 10 bytes left, a size of 10 fails and 9 can pass.
        if (size > bytes.size() - at || bytes.size() - at - size < 1 || bytes[at + size] != '\n') return false;
        text.assign(bytes, at, size);
        at += size + 1;
        return true;
    }
    size_t remaining() const { return bytes.size() - at; }
};

// The whole numbers of a line, after its tag ("R 12" with tag "R").
template <size_t N>
bool wire_fields(const std::string& line, const char* tag, long long (&values)[N])
{
    // The match is strict: one space after the tag and between numbers, and nothing after the
    // last. "C 3 2" gives 3 and 2; a negative or overflowing number fails.
    const std::string head = std::string(tag) + " ";
    if (line.compare(0, head.size(), head) != 0) return false;
    const char* p = line.data() + head.size();
    const char* end = line.data() + line.size();
    for (size_t i = 0; i < N; ++i) {
        if (i > 0) {
            if (p == end || *p != ' ') return false;
            ++p;
        }
        const auto r = std::from_chars(p, end, values[i]);
        if (r.ec != std::errc() || values[i] < 0) return false;
        p = r.ptr;
    }
    return p == end;
}

} // namespace

void write_xls_wire(const std::vector<xls_wire_sheet>& sheets, std::string& out)
{
    // Appends without clearing out and checks no value, so kinds, places and counts must already
    // be ones that read_xls_wire accepts.
    out += "OVXLS 1\nN ";
    wire_append_number(out, static_cast<long long>(sheets.size()));
    out += '\n';
    for (const xls_wire_sheet& sheet : sheets) {
        out += "T ";
        wire_append_number(out, static_cast<long long>(sheet.name.size()));
        out += '\n';
        out += sheet.name;
        out += '\n';
    }
    for (const xls_wire_sheet& sheet : sheets) {
        if (!sheet.readable) {
            out += "X\n";
            continue;
        }
        out += "R ";
        wire_append_number(out, static_cast<long long>(sheet.cells.size()));
        out += '\n';
        for (const xls_wire_cell& cell : sheet.cells) {
            wire_append_number(out, cell.row);
            out += ' ';
            wire_append_number(out, cell.column);
            out += ' ';
            out += cell.kind;
            out += ' ';
            wire_append_number(out, static_cast<long long>(cell.text.size()));
            out += '\n';
            out += cell.text;
            out += '\n';
        }
    }
    out += "END\n";
}

bool read_xls_wire(const std::string& bytes, std::vector<xls_wire_sheet>& sheets, std::string& error)
{
    sheets.clear();
    wire_cursor in{bytes};
    std::string line;
    // Every refusal goes through here, so the caller never sees half-read sheets.
    const auto fail = [&](const char* why) {
        sheets.clear();
        error = why;
        return false;
    };
    if (!in.line(line) || line != "OVXLS 1") return fail("it does not begin as the reader's output");
    long long count[1] = {0};
    if (!in.line(line) || !wire_fields(line, "N", count) || static_cast<unsigned long long>(count[0]) > xls_wire_max_sheets)
        return fail("its sheet count is damaged");
    // Every sheet takes at least "T 0\n\nX\n" of what remains.
    if (static_cast<unsigned long long>(count[0]) > in.remaining() / 7) return fail("it is shorter than its sheet count");
    // The count was held against the bytes left (100 sheets need at least 700), so a short stream
    // with a huge count cannot cause a huge allocation here.
    sheets.resize(static_cast<size_t>(count[0]));
    for (xls_wire_sheet& sheet : sheets) {
        long long size[1] = {0};
        if (!in.line(line) || !wire_fields(line, "T", size) || !in.counted(static_cast<size_t>(size[0]), sheet.name))
            return fail("a sheet name is damaged");
    }
    for (xls_wire_sheet& sheet : sheets) {
        if (!in.line(line)) return fail("it ends before its last sheet");
        if (line == "X") {
            sheet.readable = false;
            continue;
        }
        long long cells[1] = {0};
        // A cell takes at least "1 1 t 0\n\n" (9 bytes).
        if (!wire_fields(line, "R", cells) || static_cast<unsigned long long>(cells[0]) > in.remaining() / 9)
            return fail("a sheet's cell count is damaged");
        sheet.cells.resize(static_cast<size_t>(cells[0]));
        for (xls_wire_cell& cell : sheet.cells) {
            // Seven characters is the shortest cell line, "1 1 t 0".
            if (!in.line(line) || line.size() < 7) return fail("a cell is damaged");
            // "<row> <column> <kind> <bytes>": the kind is a letter between
            // two numbers, so it is read apart.
            const size_t kind_at = line.find(' ', line.find(' ') + 1) + 1;
            // In "3 2 t 5" the second space is at 3, so kind_at is 4. Without a second space find
            // gives npos, and adding 1 wraps to 0. The length test keeps the next index inside the
            // line.
            if (kind_at == 0 || kind_at + 2 > line.size() || line[kind_at + 1] != ' ') return fail("a cell is damaged");
            cell.kind = line[kind_at];
            if (cell.kind != 'i' && cell.kind != 'd' && cell.kind != 't') return fail("a cell has an unknown kind");
            long long place[2] = {0, 0};
            long long size[1] = {0};
            // The made-up tag "C" lets wire_fields read both halves: "3 2 t 5" becomes "C 3 2" and
            // "C 5".
            if (!wire_fields("C " + line.substr(0, kind_at - 1), "C", place) ||
                !wire_fields("C " + line.substr(kind_at + 2), "C", size))
                return fail("a cell is damaged");
            // Checked while still long long, so the casts to int below cannot lose anything.
            if (place[0] < 1 || place[0] > xls_wire_max_rows || place[1] < 1 || place[1] > xls_wire_max_columns)
                return fail("a cell lies beyond the sheet");
            cell.row = static_cast<int>(place[0]);
            cell.column = static_cast<int>(place[1]);
            if (!in.counted(static_cast<size_t>(size[0]), cell.text)) return fail("a cell's text is damaged");
        }
    }
    // Bytes after "END" make the whole stream invalid.
    if (!in.line(line) || line != "END" || in.remaining() != 0) return fail("it does not end where it should");
    return true;
}
