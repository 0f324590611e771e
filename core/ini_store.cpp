/*
 * Holds the settings of one INI file as a vector of sections, each a vector of key=value entries,
 * searched from the front with case-blind names. Loading turns the file's bytes into sections_ and
 * then copies that to saved_. Reads and writes touch sections_ alone, so saved_ remains the base
 * against which the store's own changes are found. A plain save writes everything, while a merging
 * save reads the file again into a second store, replays the differences between saved_ and
 * sections_ on it and writes that one. After either save succeeds, saved_ becomes a copy of
 * sections_.
 */
#include "core/ini_store.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "core/number_text.h"
#include "core/status.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"

namespace fs = std::filesystem;

namespace {

bool is_ascii(std::string_view s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Section and key names are equal without regard to case. Pure ASCII
// names (nearly all of them) are folded byte by byte; any other name is
// compared through the full UTF-8 upper-casing.
bool same_name(std::string_view a, std::string_view b)
{
    if (is_ascii(a) && is_ascii(b)) {
        // Unequal sizes settle the matter only for ASCII; upper-casing UTF-8 can change the byte
        // count, so the other path compares the folded texts whole.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
        return true;
    }
    return upper_case(std::string(a)) == upper_case(std::string(b));
}

// Leading and trailing blanks and control characters.
std::string_view trimmed(std::string_view s)
{
    // The kept part is the half-open range b to e; an all-blank text ends with b equal to e and
    // gives an empty view. The view points into the caller's text and must not outlive it.
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// A whole decimal integer in the int32 range, blanks around it allowed.
bool parse_int32(std::string_view s, int& value)
{
    int32_t v = 0;
    if (!read_file_integer(std::string(trimmed(s)), v)) return false;
    value = v;
    return true;
}

} // namespace

// The result of load() is not passed on: a file that cannot be read leaves an empty store, the
// same as a missing one. A caller that must tell them apart calls load() itself.
ini_store::ini_store(std::string file_name) : file_name_(std::move(file_name)) { load(); }

ini_store::section_block* ini_store::find_section(const std::string& name)
{
    for (auto& s : sections_)
        if (same_name(s.name, name)) return &s;
    return nullptr;
}

const ini_store::section_block* ini_store::find_section(const std::string& name) const
{
    for (const auto& s : sections_)
        if (same_name(s.name, name)) return &s;
    return nullptr;
}

// An existing section keeps the spelling it has; a new one goes to the end under the spelling
// given. The reference is void once another section is added, since the vector may move its
// blocks.
ini_store::section_block& ini_store::section_for_write(const std::string& name)
{
    if (section_block* s = find_section(name)) return *s;
    sections_.push_back(section_block{name, {}});
    return sections_.back();
}

bool ini_store::load()
{
    std::error_code ec;
    const bool exists = fs::exists(file_name_, ec);
    // A missing file does not set ec; an error here means its state could not be found out. This
    // and the later failures return before sections_ and saved_ are touched, so the old contents
    // stay.
    if (ec) return false;
    if (!exists) {
        // saved_ is emptied as well, so a later save_merged counts every key in the store as its
        // own addition.
        sections_.clear();
        saved_.clear();
        return true;
    }
    const int fd = ::open(file_name_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    std::string_view view(bytes);
    if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    load_from_text(decode_file_text(view));
    // Done here and not in load_from_text: text that a caller parses directly still counts as a
    // change for save_merged.
    saved_ = sections_;
    return true;
}

void ini_store::load_from_text(const std::string& text)
{
    sections_.clear();
    // Points into sections_; it stays valid because section_for_write, the one call here that can
    // add a section, also sets it anew.
    section_block* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = find_line_end(text, pos);
        std::string_view line(text.data() + pos, end - pos);
        pos = end + line_end_length(text, end);

        const std::string_view t = trimmed(line);
        if (t.empty() || t.front() == ';') continue;
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            current = &section_for_write(std::string(trimmed(t.substr(1, t.size() - 2))));
            continue;
        }
        // Lines before the first section and lines that are no key=value
        // pair carry nothing.
        const size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos) continue;
        // The first "=" splits the untrimmed line, so "k = a=b " gives the key "k" and the value "
        // a=b " with its blanks kept.
        const std::string key(trimmed(line.substr(0, eq)));
        if (key.empty()) continue;
        const std::string_view value = line.substr(eq + 1);
        bool found = false;
        // A key given twice keeps its first place and spelling but takes the last value.
        for (auto& e : current->entries) {
            if (same_name(e.key, key)) {
                e.value.assign(value);
                found = true;
                break;
            }
        }
        if (!found) current->entries.push_back(entry{key, std::string(value)});
    }
}

std::string ini_store::to_text() const
{
    std::string out;
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (i > 0) out += "\r\n";
        out += '[';
        out += sections_[i].name;
        out += "]\r\n";
        for (const auto& e : sections_[i].entries) {
            out += e.key;
            out += '=';
            out += e.value;
            out += "\r\n";
        }
    }
    return out;
}

bool ini_store::write_text_to_file(const std::string& text, std::string* error_text) const
{
    const std::string reason = write_file_safely(file_name_, text);
    if (reason.empty()) return true;
    if (error_text) *error_text = "Cannot create file \"" + file_name_ + "\". " + reason;
    return false;
}

bool ini_store::save(std::string* error_text)
{
    if (!write_text_to_file(to_text(), error_text)) return false;
    // Reached only after the file was written; after a failure saved_ still shows the old base,
    // and the changes stay pending for save_merged.
    saved_ = sections_;
    return true;
}

bool ini_store::save_merged(std::string* error_text)
{
    // Built without a name and loaded by hand, because the constructor that takes a name drops the
    // result of load(), which decides the next step.
    ini_store disk;
    disk.file_name_ = file_name_;
    if (!disk.load()) return save(error_text);

    const auto saved_section = [this](const std::string& name) -> const section_block* {
        for (const section_block& s : saved_)
            if (same_name(s.name, name)) return &s;
        return nullptr;
    };
    for (const section_block& s : sections_) {
        disk.section_for_write(s.name);
        const section_block* old = saved_section(s.name);
        for (const entry& e : s.entries) {
            bool changed = true;
            if (old)
                for (const entry& o : old->entries)
                    if (same_name(o.key, e.key)) {
                        changed = o.value != e.value;
                        break;
                    }
            // With a=1 in saved_ and in the store, a=5 on disk stays 5; had the store changed it
            // to 2, the disk would get 2. An unchanged key that the disk lacks is put back.
            if (changed || !disk.value_exists(s.name, e.key)) disk.write_string(s.name, e.key, e.value);
        }
    }
    // Keys and sections this store deleted. A section goes only when no
    // key is left in it, so keys that another program added stay.
    for (const section_block& s : saved_) {
        const bool section_kept = section_exists(s.name);
        // A key in saved_ but no longer in the store was deleted here, and goes from the disk even
        // if its value there has changed.
        for (const entry& e : s.entries)
            if (!value_exists(s.name, e.key)) disk.delete_key(s.name, e.key);
        const section_block* d = disk.find_section(s.name);
        if (!section_kept && d && d->entries.empty()) disk.erase_section(s.name);
    }

    if (!write_text_to_file(disk.to_text(), error_text)) return false;
    // The base is this store's contents, not the merged ones. Were it disk.sections_, a key added
    // by another program would be in saved_ but not in sections_, and the next merge would delete
    // it.
    saved_ = sections_;
    return true;
}

bool ini_store::holds_line_break(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

bool ini_store::section_exists(const std::string& section) const { return find_section(section) != nullptr; }

bool ini_store::value_exists(const std::string& section, const std::string& key) const
{
    const section_block* s = find_section(section);
    if (!s) return false;
    for (const auto& e : s->entries)
        if (same_name(e.key, key)) return true;
    return false;
}

std::string ini_store::read_string(const std::string& section, const std::string& key,
                                   const std::string& default_value) const
{
    if (const section_block* s = find_section(section))
        for (const auto& e : s->entries)
            if (same_name(e.key, key)) return e.value;
    return default_value;
}

int ini_store::read_integer(const std::string& section, const std::string& key, int default_value) const
{
    int v = 0;
    if (const section_block* s = find_section(section))
        for (const auto& e : s->entries)
            if (same_name(e.key, key)) return parse_int32(e.value, v) ? v : default_value;
    return default_value;
}

bool ini_store::read_bool(const std::string& section, const std::string& key, bool default_value) const
{
    return read_integer(section, key, default_value ? 1 : 0) != 0;
}

double ini_store::read_float(const std::string& section, const std::string& key, double default_value) const
{
    if (const section_block* s = find_section(section))
        for (const auto& e : s->entries)
            if (same_name(e.key, key)) {
                double v = 0;
                return real_from_text(e.value, v) ? v : default_value;
            }
    return default_value;
}

bool ini_store::real_from_text(const std::string& text, double& value)
{
    if (read_file_real(text, value)) return true;
    // Older builds wrote reals with the locale's decimal separator and no
    // grouping, so a value holding one comma and no point was written by a
    // decimal-comma locale: its comma is the decimal point.
    const size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos ||
        text.find('.') != std::string::npos)
        return false;
    // Reached with exactly one comma and no point: "7,5" becomes "7.5", and "1,234" is retried as
    // "1.234", not as a thousand. A text like "1.234,5" was turned down above.
    std::string plain = text;
    plain[comma] = '.';
    return read_file_real(plain, value);
}

bool ini_store::write_string(const std::string& section, const std::string& key, const std::string& value)
{
    if (holds_line_break(section) || holds_line_break(key) || holds_line_break(value)) {
        status_message(holds_line_break(section) || holds_line_break(key)
                           ? std::string("A setting was not stored: its name holds a line break.")
                           : "The setting " + section + ":" + key + " was not stored: its value holds a line break.");
        return false;
    }
    // Only after the check, since this may create the section: a refused write leaves the store as
    // it was.
    section_block& s = section_for_write(section);
    for (auto& e : s.entries) {
        if (same_name(e.key, key)) {
            e.value = value;
            return true;
        }
    }
    s.entries.push_back(entry{key, value});
    return true;
}

void ini_store::write_integer(const std::string& section, const std::string& key, int value)
{
    write_string(section, key, std::to_string(value));
}

void ini_store::write_bool(const std::string& section, const std::string& key, bool value)
{
    write_string(section, key, value ? "1" : "0");
}

void ini_store::write_float(const std::string& section, const std::string& key, double value)
{
    // The shortest text that reads back as the same double, in the file
    // form whatever the locale, so that a settings file written under one
    // locale reads the same under every other.
    write_string(section, key, format_file_real_exact(value));
}

std::vector<std::string> ini_store::section_names() const
{
    std::vector<std::string> out;
    out.reserve(sections_.size());
    for (const auto& s : sections_) out.push_back(s.name);
    return out;
}

std::vector<std::string> ini_store::key_names(const std::string& section) const
{
    std::vector<std::string> out;
    if (const section_block* s = find_section(section))
        for (const auto& e : s->entries) out.push_back(e.key);
    return out;
}

void ini_store::erase_section(const std::string& section)
{
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (same_name(it->name, section)) {
            sections_.erase(it);
            return;
        }
    }
}

// Leaves the section in place even when its last key goes; to_text then writes the bare header.
void ini_store::delete_key(const std::string& section, const std::string& key)
{
    section_block* s = find_section(section);
    if (!s) return;
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (same_name(it->key, key)) {
            s->entries.erase(it);
            return;
        }
    }
}

// saved_ is left alone, so a following save_merged treats the keys known there as deleted and
// removes them from the file.
void ini_store::clear() { sections_.clear(); }
