/*
 * Builds a zip archive with libzip and puts it in place of the target in one step. Entries are
 * queued on an archive opened under a temporary name, closing it does the compressing, and only
 * then does the commit rename it. Each failure returns early, before the commit.
 */
#include "viewer/window/ui/scene_zip.h"
#include "platform/safe_file_write.h"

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
    // Written under a temporary name beside the archive (libzip truncates
    // the empty temporary) and renamed over it once complete.
    file_replacement replacement(zip_file);
    if (!replacement.ready()) return {io_error_code::cannot_write, zip_file + ": " + replacement.failure()};
    const std::string& temp = replacement.temporary();
    int code = 0;
    zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // The message belongs to the error object, so it is copied into the result before
        // zip_error_fini.
        io_error result(io_error_code::cannot_write, zip_file + ": " + zip_error_strerror(&error));
        zip_error_fini(&error);
        return result;
    }
    for (const auto& entry : entries) {
        zip_source_t* source = zip_source_file(archive, entry.second.c_str(), 0, -1);
        // A successful add hands the source to the archive; after a failed one, such as a
        // duplicate name, it must be freed here.
        zip_int64_t index = source != nullptr ? zip_file_add(archive, entry.first.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            std::string text = entry.second + ": " + zip_error_text(archive);
            if (source != nullptr) zip_source_free(source);
            zip_discard(archive);
            return {io_error_code::cannot_read, text};
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    // The queued files are read now, so one that cannot be read fails here as cannot_write. A
    // failed close leaves the archive open for zip_discard.
    if (zip_close(archive) != 0) {
        std::string text = zip_file + ": " + zip_error_text(archive);
        zip_discard(archive);
        return {io_error_code::cannot_write, text};
    }
    if (const std::string failure = replacement.commit(); !failure.empty())
        return {io_error_code::cannot_write, zip_file + ": " + failure};
    return {};
}
