#include "viewer/window/ui/scene_zip.h"

#include <zip.h>

#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

std::string zip_error_text(zip_t* archive)
{
    const char* text = zip_strerror(archive);
    return text != nullptr ? text : "unknown error";
}

} // namespace

io_error write_zip_archive(const std::string& zip_file,
                           const std::vector<std::pair<std::string, std::string>>& entries)
{
    const fs::path target(zip_file);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device seed;
    std::string temp;
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = (folder / ("." + target.filename().string() + "." + std::to_string(seed() % 1000000) + ".tmp")).string();
        if (!fs::exists(temp, ec)) break;
    }
    int code = 0;
    zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        io_error result(io_error_code::cannot_write, zip_file + ": " + zip_error_strerror(&error));
        zip_error_fini(&error);
        return result;
    }
    for (const auto& entry : entries) {
        zip_source_t* source = zip_source_file(archive, entry.second.c_str(), 0, -1);
        zip_int64_t index = source != nullptr ? zip_file_add(archive, entry.first.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            std::string text = entry.second + ": " + zip_error_text(archive);
            if (source != nullptr) zip_source_free(source);
            zip_discard(archive);
            fs::remove(temp, ec);
            return {io_error_code::cannot_read, text};
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(archive) != 0) {
        std::string text = zip_file + ": " + zip_error_text(archive);
        zip_discard(archive);
        fs::remove(temp, ec);
        return {io_error_code::cannot_write, text};
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return {io_error_code::cannot_write, zip_file + ": " + ec.message()};
    }
    return {};
}
