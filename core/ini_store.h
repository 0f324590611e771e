#pragma once
// An in-memory INI store: sections of key=value lines. Section and key
// names are compared without regard to case; the order of sections and
// keys is kept as read or first written. Changes stay in memory until
// save() writes the whole file (to a temporary name, then renamed over
// the old file, so a failed save never loses it).
//
// No name or value holds a line break: a line of the file is one key, so
// a value with CR or LF would end its line early and its rest would read
// back as another key. Such a write is refused, and a line of a file whose
// value holds a lone CR is not taken (the same rule both ways).
#include <string>
#include <vector>

class ini_store {
public:
    ini_store() = default;
    // Loads file_name when it exists; the store keeps the name for save().
    explicit ini_store(std::string file_name);

    const std::string& file_name() const { return file_name_; }
    void set_file_name(std::string file_name) { file_name_ = std::move(file_name); }

    // Reads the file, replacing the contents. A missing file gives an
    // empty store and true; an unreadable one false.
    bool load();
    // Parses INI text (LF or CR LF line ends), replacing the contents.
    void load_from_text(const std::string& text);
    // Writes the whole store. On failure returns false and sets error_text
    // to the message "Cannot create file "<name>". <reason>".
    bool save(std::string* error_text = nullptr);
    // Writes the file as it is on disk now with this store's own changes
    // since it was last loaded or saved: keys this store wrote with a new
    // value or added, keys it deleted. Keys that this store did not change
    // keep what the file holds, so the changes of another program that
    // saved the same file meanwhile survive. Keys of the store that the
    // file lacks are written as well. A file that cannot be read is
    // replaced by the whole store. The caller keeps others from writing
    // the file meanwhile (the settings store locks it). Errors as save().
    bool save_merged(std::string* error_text = nullptr);
    // Takes the present contents as what the file holds, so that
    // save_merged counts none of them as this store's changes (defaults
    // made for a file that did not exist yet).
    void take_as_saved() { saved_ = sections_; }
    std::string to_text() const;

    bool section_exists(const std::string& section) const;
    bool value_exists(const std::string& section, const std::string& key) const;
    std::string read_string(const std::string& section, const std::string& key,
                            const std::string& default_value) const;
    int read_integer(const std::string& section, const std::string& key, int default_value) const;
    // Any integer text: non-zero is true; any other text gives the default.
    bool read_bool(const std::string& section, const std::string& key, bool default_value) const;
    // A real as write_float writes it ("." and no grouping whatever the
    // locale), or as older builds wrote it in a decimal-comma locale
    // ("7,5"); any other text gives the default.
    double read_float(const std::string& section, const std::string& key, double default_value) const;
    // The reading of read_float: false for a text that is no real.
    static bool real_from_text(const std::string& text, double& value);

    // False, and nothing written, when section, key or value holds a CR
    // or LF (see holds_line_break).
    bool write_string(const std::string& section, const std::string& key, const std::string& value);
    void write_integer(const std::string& section, const std::string& key, int value);
    void write_bool(const std::string& section, const std::string& key, bool value); // "1" / "0"
    void write_float(const std::string& section, const std::string& key, double value);

    std::vector<std::string> section_names() const;
    std::vector<std::string> key_names(const std::string& section) const;
    void erase_section(const std::string& section);
    void delete_key(const std::string& section, const std::string& key);
    void clear();

    // Whether the text holds a CR or LF, which no name or value may.
    static bool holds_line_break(const std::string& text);

private:
    struct entry { std::string key, value; };
    struct section_block { std::string name; std::vector<entry> entries; };
    section_block* find_section(const std::string& name);
    const section_block* find_section(const std::string& name) const;
    section_block& section_for_write(const std::string& name);
    bool write_text_to_file(const std::string& text, std::string* error_text) const;

    std::string file_name_;
    std::vector<section_block> sections_;
    // The contents as last read from or written to the file: what
    // save_merged compares the store with to find its own changes.
    std::vector<section_block> saved_;
};
