#pragma once
// dBase III tables (.dbf): a writer that creates a table from a field
// structure and appends records, and a reader that checks a table's
// structure against its size and gives its records as text.
//
// Layout: a 32-byte header (version 3, the date of the last change, the
// record count, header and record lengths), 32 bytes per field (name of
// at most 10 characters, type letter, width, decimals), 0x0D, then the
// records (a blank deletion flag and the fields side by side) and 0x1A.
// Character fields are left-aligned and padded with blanks, numeric
// fields right-aligned with "." as the decimal separator whatever the
// locale.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct dbase_field {
    std::string name;  // at most 10 characters are stored
    char type = 'C';   // 'C' character, 'N' numeric, 'F' float, 'L' logical, 'D' date
    int width = 10;    // 1..254 (character fields up to 254)
    int decimals = 0;
};

class dbase_writer {
public:
    dbase_writer() = default;
    ~dbase_writer();
    dbase_writer(const dbase_writer&) = delete;
    dbase_writer& operator=(const dbase_writer&) = delete;

    // Creates the file with the fields (empty on success, else why not).
    std::string create(const std::string& path, const std::vector<dbase_field>& fields);
    // Starts a new record, every field blank.
    void append_record();
    // Sets a field of the record begun last: text is cut to the width; a
    // number is written with the field's decimals, and one that does not
    // fit the width fills it with '*'.
    void set_text(size_t field, const std::string& text);
    void set_number(size_t field, double value);
    // Writes the last record and the header with the record count, and
    // closes the file (empty on success, else why not).
    std::string close();

    const std::vector<dbase_field>& fields() const { return fields_; }
    uint32_t record_count() const { return records_; }

private:
    void flush_record();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::vector<dbase_field> fields_;
    std::vector<size_t> offsets_;  // of each field in a record, after the flag
    size_t record_length_ = 1;
    std::string record_;  // the record being filled
    uint32_t records_ = 0;
    bool failed_ = false;
};

class dbase_reader {
public:
    // Reads the whole table (empty on success, else why not, naming the
    // file): the header's counts and lengths are checked against the
    // field list and the file size before any record is read.
    std::string open(const std::string& path);
    // The same from bytes in memory; name is used in the messages.
    std::string open_bytes(const std::string& bytes, const std::string& name);

    const std::vector<dbase_field>& fields() const { return fields_; }
    uint32_t record_count() const { return static_cast<uint32_t>(records_.size()); }
    // The field's text with the padding blanks taken off.
    std::string text(uint32_t record, size_t field) const;
    bool deleted(uint32_t record) const;

private:
    std::vector<dbase_field> fields_;
    std::vector<size_t> offsets_;
    std::vector<std::string> records_;
};
