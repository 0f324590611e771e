#include "plotfile/library_internal.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/number_text.h"
#include "platform/safe_file_write.h"

namespace {

std::string file_label(const std::string& file_name, const library_file_kind& kind)
{
    return std::string("The ") + kind.noun + " file " + quoted_file_name(file_name);
}

// Opens the file and gives its number of records after checking its size.
int open_and_count(std::ifstream& in, const std::string& file_name, const library_file_kind& kind)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_name, ec))
        throw std::runtime_error(file_label(file_name, kind) + " does not exist or is not a file");
    in.open(file_name, std::ios::binary);
    if (!in)
        throw std::runtime_error(file_label(file_name, kind) + " cannot be opened");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        throw std::runtime_error(file_label(file_name, kind) + " cannot be read");
    const auto record_size = static_cast<std::streamoff>(kind.record_size);
    if (size % record_size != 0)
        throw std::runtime_error(file_label(file_name, kind) + " is damaged: its " + int_to_text(size) +
                                 " bytes are not a whole number of " + int_to_text(record_size) +
                                 "-byte records");
    if (size / record_size > kind.max_records)
        throw std::runtime_error(file_label(file_name, kind) + " is too large: it holds " +
                                 int_to_text(size / record_size) + " records, at most " +
                                 int_to_text(kind.max_records) + " are allowed");
    return static_cast<int>(size / record_size);
}

} // namespace

std::string quoted_file_name(const std::string& file_name)
{
    return "\"" + file_name + "\"";
}

std::string read_library_bytes(const std::string& file_name, const library_file_kind& kind)
{
    std::ifstream in;
    const int count = open_and_count(in, file_name, kind);
    std::string bytes(static_cast<size_t>(count) * kind.record_size, '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error(file_label(file_name, kind) + " cannot be read");
    return bytes;
}

namespace {

// What identifies one state of a file: a change to it, or another file
// renamed over it, changes one of these.
struct file_stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const file_stamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

struct cached_file {
    file_stamp stamp;
    bool settled = false;  // modified long enough before the read to trust the stamp
    std::shared_ptr<const std::string> bytes;
};

// A changed file shows a new modification time only when the change falls
// in a later tick of the file system's clock; a second is far more than a
// tick.
constexpr int64_t settle_nanoseconds = 1000000000;

std::mutex cache_mutex;
std::map<std::pair<std::string, std::string>, cached_file> cache;  // by kind and file name
uint64_t file_reads = 0;
// A library per file the program uses; more than this means names that
// come and go, which are dropped together.
constexpr size_t cache_capacity = 32;

bool stamp_of(const std::string& file_name, file_stamp& stamp)
{
    struct stat s;
    if (::stat(file_name.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return false;
    stamp.device = s.st_dev;
    stamp.inode = s.st_ino;
    stamp.size = s.st_size;
    stamp.modified = s.st_mtim;
    return true;
}

int64_t nanoseconds_between(const timespec& from, const timespec& to)
{
    return (static_cast<int64_t>(to.tv_sec) - from.tv_sec) * 1000000000 + (to.tv_nsec - from.tv_nsec);
}

} // namespace

std::shared_ptr<const std::string> cached_library_bytes(const std::string& file_name, const library_file_kind& kind)
{
    const auto key = std::make_pair(std::string(kind.noun), file_name);
    file_stamp stamp;
    const bool stamped = stamp_of(file_name, stamp);
    {
        const std::lock_guard<std::mutex> lock(cache_mutex);
        const auto it = cache.find(key);
        if (it != cache.end()) {
            if (stamped && it->second.settled && it->second.stamp == stamp) return it->second.bytes;
            cache.erase(it);
        }
    }
    timespec read_at{};
    ::clock_gettime(CLOCK_REALTIME, &read_at);
    // Throws for a missing or damaged file, which then stays out of the cache.
    auto bytes = std::make_shared<const std::string>(read_library_bytes(file_name, kind));
    const std::lock_guard<std::mutex> lock(cache_mutex);
    ++file_reads;
    // A file replaced while it was read keeps no entry.
    file_stamp after;
    if (stamped && stamp_of(file_name, after) && after == stamp) {
        if (cache.size() >= cache_capacity) cache.clear();
        cache[key] = {stamp, nanoseconds_between(stamp.modified, read_at) > settle_nanoseconds, bytes};
    }
    return bytes;
}

uint64_t library_file_reads()
{
    const std::lock_guard<std::mutex> lock(cache_mutex);
    return file_reads;
}

bool read_library_record(const std::string& file_name, const library_file_kind& kind, int n, void* out)
{
    const std::shared_ptr<const std::string> bytes = cached_library_bytes(file_name, kind);
    const size_t count = bytes->size() / kind.record_size;
    if (n < 0 || static_cast<size_t>(n) >= count)
        return false;
    std::memcpy(out, bytes->data() + static_cast<size_t>(n) * kind.record_size, kind.record_size);
    return true;
}

void write_library_bytes(const std::string& file_name, const library_file_kind& kind, const std::string& bytes)
{
    const std::string why = write_file_safely(file_name, bytes);
    {
        const std::lock_guard<std::mutex> lock(cache_mutex);
        cache.erase(std::make_pair(std::string(kind.noun), file_name));
    }
    if (!why.empty())
        throw std::runtime_error(file_label(file_name, kind) + " cannot be written: " + why);
}

QColor colour_from_value(int32_t colour)
{
    const auto value = static_cast<uint32_t>(colour);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

int round_to_pixel(double value)
{
    // Far beyond any device; keeps the conversion defined for absurd
    // densities and NaN.
    constexpr double limit = 1 << 26;
    if (!(value > -limit)) return -static_cast<int>(limit);
    if (value > limit) return static_cast<int>(limit);
    return static_cast<int>(std::nearbyint(value));
}
