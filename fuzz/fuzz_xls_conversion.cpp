// Fuzz target of the conversion code of the .xls reader program
// (convert_xls_workbook): the bytes are not a workbook but the answers of
// the .xls library, one call after another (the outcome of each call, the
// sheet count, names, sheet sizes and cell values), so that mutation
// reaches every path of the conversion, also answers a damaged workbook
// could draw from the library. The sheets it gives are checked against
// what was answered and must pass through the program's output stream and
// back unchanged; a refusal must follow a refused call and have a text.
//
// Answers, each taken from the front of the bytes (an exhausted input
// answers every call with a refusal):
//   outcome of a call: one byte, 0 refused, 1 out of memory, else done;
//   sheet count: one byte, 255 for the four bytes after it, else its
//     value modulo 16;
//   name or text: one byte, 255 for none, else that many bytes modulo 32;
//   sheet size: one byte, 253 for rows of the four bytes after it, 254
//     for columns of them, 255 for both, else each a byte modulo 8 (the
//     large sizes are rare so that most inputs run fast);
//   cell: a kind byte (modulo 5: empty, whole, real, text, unknown), then
//     eight bytes of a whole number or of a real, or a text.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "exchange/xls_wire.h"
#include "exchange/xls_workbook_conversion.h"
#include "fuzz/xls_wire_round_trip.h"

namespace {

// Every sheet size is cut so that one input asks for at most this many
// cells in all: a few sheets of the format's full size stay possible.
constexpr unsigned long long cell_budget = 1ull << 17;

class scripted_session final : public xls_library_session {
public:
    scripted_session(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // What the answers given so far make the conversion's result.
    unsigned int count = 0;
    bool refused = false, out_of_memory = false;
    std::vector<xls_wire_sheet> expected;
    // Every sheet's cells asked for, against its size.
    std::vector<unsigned long long> asked, size_of;
    std::vector<bool> measured;

    xls_call open() override { return decisive(call()); }
    xls_call sheet_count(unsigned int& n) override
    {
        const xls_call c = decisive(call());
        if (c != xls_call::ok) return c;
        const uint8_t b = byte();
        n = b == 255 ? word() : b % 16;
        count = n;
        const size_t kept = n > xls_wire_max_sheets ? xls_wire_max_sheets : n;
        expected.assign(kept, xls_wire_sheet{});
        asked.assign(kept, 0);
        size_of.assign(kept, 0);
        measured.assign(kept, false);
        return c;
    }
    xls_call sheet_name(unsigned int sheet, const char*& name) override
    {
        const xls_call c = decisive(call());
        if (c != xls_call::ok) return c;
        name = text();
        if (sheet < expected.size()) expected[sheet].name = name ? name : "";
        return c;
    }
    xls_call select_sheet(unsigned int sheet) override
    {
        current_ = sheet;
        const xls_call c = call();
        if (c == xls_call::out_of_memory) out_of_memory = true;
        if (c != xls_call::ok && sheet < expected.size()) expected[sheet].readable = false;
        return c;
    }
    xls_call dimensions(unsigned int& rows, unsigned int& columns) override
    {
        const xls_call c = call();
        if (c == xls_call::out_of_memory) out_of_memory = true;
        if (c != xls_call::ok) {
            if (current_ < expected.size()) expected[current_].readable = false;
            return c;
        }
        const uint8_t size = byte();
        rows = size == 253 || size == 255 ? word() : byte() % 8;
        columns = size == 254 || size == 255 ? word() : byte() % 8;
        unsigned long long kept_rows = rows > unsigned(xls_wire_max_rows) ? xls_wire_max_rows : rows;
        const unsigned long long kept_columns = columns > unsigned(xls_wire_max_columns) ? xls_wire_max_columns : columns;
        if (kept_columns > 0 && kept_rows * kept_columns > budget_) {
            kept_rows = budget_ / kept_columns;
            rows = static_cast<unsigned int>(kept_rows);
        }
        budget_ -= kept_rows * kept_columns;
        if (current_ < expected.size()) {
            measured[current_] = true;
            size_of[current_] = kept_rows * kept_columns;
        }
        return c;
    }
    xls_call cell(unsigned int row, unsigned int column, xls_library_cell& value) override
    {
        if (current_ < asked.size()) ++asked[current_];
        const xls_call c = call();
        if (c != xls_call::ok) return c;
        using kind = xls_library_cell::kind;
        value.type = static_cast<kind>(byte() % 5);
        xls_wire_cell cell;
        cell.row = static_cast<int>(row) + 1;
        cell.column = static_cast<int>(column) + 1;
        switch (value.type) {
        case kind::whole:
            value.whole = static_cast<long long>(eight());
            cell.kind = 'i';
            cell.text = std::to_string(value.whole);
            break;
        case kind::real: {
            const uint64_t bits = eight();
            std::memcpy(&value.real, &bits, sizeof bits);
            cell.kind = 'd';
            break;
        }
        case kind::text:
            value.text = text();
            cell.kind = 't';
            cell.text = value.text ? value.text : "";
            break;
        case kind::empty:
        case kind::unknown: return c;
        }
        if (current_ < expected.size()) {
            expected[current_].cells.push_back(cell);
            if (value.type == kind::real) reals_.push_back(value.real);
        }
        return c;
    }

    // The reals answered, in the order of the sheets' cells.
    const std::vector<double>& reals() const { return reals_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    unsigned int current_ = 0;
    unsigned long long budget_ = cell_budget;
    // The library's text of the last answer: overwritten by the next
    // call, as the library's own memory may be.
    std::string text_;
    std::vector<double> reals_;

    bool exhausted() const { return at_ >= size_; }
    uint8_t byte() { return exhausted() ? 0 : data_[at_++]; }
    unsigned int word()
    {
        unsigned int w = 0;
        for (int k = 0; k < 4; ++k) w = (w << 8) | byte();
        return w;
    }
    uint64_t eight()
    {
        uint64_t w = 0;
        for (int k = 0; k < 8; ++k) w = (w << 8) | byte();
        return w;
    }
    xls_call call()
    {
        text_.assign(text_.size(), '#');
        if (exhausted()) return xls_call::failed;
        const uint8_t b = byte();
        return b == 0 ? xls_call::failed : b == 1 ? xls_call::out_of_memory : xls_call::ok;
    }
    // A refusal of this call ends the conversion.
    xls_call decisive(xls_call c)
    {
        if (c == xls_call::failed) refused = true;
        if (c == xls_call::out_of_memory) out_of_memory = true;
        return c;
    }
    const char* text()
    {
        const uint8_t b = byte();
        if (b == 255) return nullptr;
        const size_t n = b % 32 < size_ - at_ ? b % 32 : size_ - at_;
        text_.assign(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        // The library's texts end at their first nul.
        text_.resize(std::strlen(text_.c_str()));
        return text_.c_str();
    }
};

bool same_real(const std::string& text, double real)
{
    double back = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    return std::isnan(real) ? std::isnan(back) : back == real && std::signbit(back) == std::signbit(real);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    scripted_session library(data, size);
    std::vector<xls_wire_sheet> sheets;
    std::string reason;
    const xls_read_result result = convert_xls_workbook(library, sheets, reason);
    if (result != xls_read_result::ok) {
        if (reason.empty() || !sheets.empty()) __builtin_trap();
        if (result == xls_read_result::out_of_memory && !library.out_of_memory) __builtin_trap();
        if (result == xls_read_result::refused && !library.refused) __builtin_trap();
        return 0;
    }
    if (library.refused || library.out_of_memory || !reason.empty()) __builtin_trap();
    if (sheets.size() != library.expected.size()) __builtin_trap();
    // Every cell of every readable sheet was asked for once.
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].readable != library.measured[i] ||
            (library.measured[i] && library.asked[i] != library.size_of[i]))
            __builtin_trap();
    // The reals are compared by their value, the rest as answered.
    size_t real = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        xls_wire_sheet& want = library.expected[i];
        if (want.cells.size() != sheets[i].cells.size()) __builtin_trap();
        for (size_t k = 0; k < want.cells.size(); ++k) {
            xls_wire_cell& cell = want.cells[k];
            if (cell.kind != 'd') continue;
            if (real >= library.reals().size() || !same_real(sheets[i].cells[k].text, library.reals()[real++]))
                __builtin_trap();
            cell.text = sheets[i].cells[k].text;
        }
    }
    if (sheets != library.expected) __builtin_trap();
    if (!xls_wire_round_trips(sheets)) __builtin_trap();
    return 0;
}
