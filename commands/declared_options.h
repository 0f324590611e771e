#pragma once
// A command's options declared once: the options are the members of a
// plain struct, and a table of option_field rows says, for each member,
// the settings section and key it is read from and its kind (taken from
// the member's type). read_options fills the struct from the settings
// store in one pass when the command starts, so the engine that runs the
// command takes its options as an argument and reads no setting itself.
// The defaults are the menu definitions' (Tables/menus.txt fills the
// store); a key missing from the store is reported as a setting the
// program reads and yields the getter's fixed default.
//
// Every table is registered by name (option_table_registration) with the
// keys it reads, so that one test checks each of them against the menu
// definitions; a table whose keys depend on an argument (a column or a
// track number, a legend kind) registers every key it can make.
#include <cstddef>
#include <deque>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/style_records.h"

enum class option_kind : uint8_t { boolean, integer, real, text, line_type, pattern, symbol, font_2d, font_3d };

// "BOOLEAN", "INTEGER", ...: the kind's name in messages.
const char* option_kind_name(option_kind kind);

template <class O>
struct option_field {
    const char* section = nullptr;  // null: the section the table is read with
    const char* key = nullptr;
    option_kind kind = option_kind::boolean;
    bool O::*flag = nullptr;
    int32_t O::*integer = nullptr;
    double O::*real = nullptr;
    std::string O::*text = nullptr;
    TLineTypeRec O::*line_type = nullptr;
    TPatternFillRec O::*pattern = nullptr;
    symbol_value O::*symbol = nullptr;
    TFont2DRec O::*font_2d = nullptr;
    TFont3DRec O::*font_3d = nullptr;

    // A key of the section that the table is read with.
    template <class M>
    constexpr option_field(const char* key_name, M O::*member) : option_field(nullptr, key_name, member) {}

    template <class M>
    constexpr option_field(const char* section_name, const char* key_name, M O::*member)
        : section(section_name), key(key_name)
    {
        if constexpr (std::is_same_v<M, bool>) {
            kind = option_kind::boolean;
            flag = member;
        } else if constexpr (std::is_same_v<M, int32_t>) {
            kind = option_kind::integer;
            integer = member;
        } else if constexpr (std::is_same_v<M, double>) {
            kind = option_kind::real;
            real = member;
        } else if constexpr (std::is_same_v<M, std::string>) {
            kind = option_kind::text;
            text = member;
        } else if constexpr (std::is_same_v<M, TLineTypeRec>) {
            kind = option_kind::line_type;
            line_type = member;
        } else if constexpr (std::is_same_v<M, TPatternFillRec>) {
            kind = option_kind::pattern;
            pattern = member;
        } else if constexpr (std::is_same_v<M, symbol_value>) {
            kind = option_kind::symbol;
            symbol = member;
        } else if constexpr (std::is_same_v<M, TFont2DRec>) {
            kind = option_kind::font_2d;
            font_2d = member;
        } else {
            static_assert(std::is_same_v<M, TFont3DRec>, "an option member of a kind the settings store has no getter for");
            kind = option_kind::font_3d;
            font_3d = member;
        }
    }

    // The member this row fills in options.
    void* target(O& options) const
    {
        switch (kind) {
        case option_kind::boolean: return &(options.*flag);
        case option_kind::integer: return &(options.*integer);
        case option_kind::real: return &(options.*real);
        case option_kind::text: return &(options.*text);
        case option_kind::line_type: return &(options.*line_type);
        case option_kind::pattern: return &(options.*pattern);
        case option_kind::symbol: return &(options.*symbol);
        case option_kind::font_2d: return &(options.*font_2d);
        case option_kind::font_3d: return &(options.*font_3d);
        }
        return nullptr;
    }
};

// Reads one setting into the member of its kind.
void read_option_value(option_kind kind, const std::string& section, const std::string& key, void* target);

// Fills options from the store: every row in table order, a row without
// a section from `section`.
template <class O>
void read_options(O& options, std::span<const option_field<O>> fields, const std::string& section = {})
{
    for (const option_field<O>& f : fields)
        read_option_value(f.kind, f.section ? std::string(f.section) : section, f.key, f.target(options));
}

template <class O, std::size_t N>
void read_options(O& options, const option_field<O> (&fields)[N], const std::string& section = {})
{
    read_options(options, std::span<const option_field<O>>(fields, N), section);
}

// The options of one table, read as a new struct.
template <class O, std::size_t N>
O read_table(const option_field<O> (&fields)[N], const std::string& section = {})
{
    O options;
    read_options(options, fields, section);
    return options;
}

// Rows whose keys are made when the table is built: the keys of a
// column, a track or a stem ("IDATA_2", "FRACTURES"). The rows keep their
// key texts; a move keeps the texts where they are, a copy would not, so
// there is none.
template <class O>
class generated_option_fields {
public:
    generated_option_fields() = default;
    generated_option_fields(generated_option_fields&&) = default;
    generated_option_fields& operator=(generated_option_fields&&) = default;
    generated_option_fields(const generated_option_fields&) = delete;
    generated_option_fields& operator=(const generated_option_fields&) = delete;

    template <class M>
    generated_option_fields& add(const char* section, std::string key, M O::*member)
    {
        keys_.push_back(std::move(key));
        fields_.emplace_back(section, keys_.back().c_str(), member);
        return *this;
    }
    // The rows of `endings`, '*' in a key standing for the stem.
    generated_option_fields& add_stemmed(const std::string& stem, std::span<const option_field<O>> endings)
    {
        for (option_field<O> f : endings) {
            std::string key = f.key;
            if (const std::size_t star = key.find('*'); star != std::string::npos) key.replace(star, 1, stem);
            keys_.push_back(std::move(key));
            f.key = keys_.back().c_str();
            fields_.push_back(f);
        }
        return *this;
    }
    template <std::size_t N>
    generated_option_fields& add_stemmed(const std::string& stem, const option_field<O> (&endings)[N])
    {
        return add_stemmed(stem, std::span<const option_field<O>>(endings, N));
    }

    std::span<const option_field<O>> fields() const { return fields_; }

private:
    std::deque<std::string> keys_;  // a deque keeps the texts where they are as it grows
    std::vector<option_field<O>> fields_;
};

// One key that a table reads.
struct declared_key {
    std::string section, key;
    option_kind kind;
    friend bool operator==(const declared_key&, const declared_key&) = default;
};

template <class O>
void append_declared_keys(std::vector<declared_key>& keys, std::span<const option_field<O>> fields,
                          const std::string& section = {})
{
    for (const option_field<O>& f : fields) keys.push_back({f.section ? std::string(f.section) : section, f.key, f.kind});
}

template <class O, std::size_t N>
void append_declared_keys(std::vector<declared_key>& keys, const option_field<O> (&fields)[N],
                          const std::string& section = {})
{
    append_declared_keys(keys, std::span<const option_field<O>>(fields, N), section);
}

// The registered tables, each with every key it reads.
struct declared_option_table {
    std::string name;
    std::function<std::vector<declared_key>()> keys;
};
const std::vector<declared_option_table>& declared_option_tables();

// Registers a table where it is defined (a namespace-scope object).
struct option_table_registration {
    option_table_registration(std::string name, std::function<std::vector<declared_key>()> keys);
};
