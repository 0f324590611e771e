/*
 * Picks the folder for text reports, opens a finished report through the gridding hook if one is
 * set, and deletes files without raising errors.
 */
#include "gridtools/report_files.h"

#include <filesystem>
#include <system_error>

#include "core/globals.h"
#include "core/global_obj.h"
#include "gridding/grid_dimensions.h"

std::string project_report_folder()
{
    const std::string folder = project_folder();
    if (folder.empty()) return user_folder;
    return folder.back() == '/' ? folder : folder + "/";
}

void open_report(const std::string& file)
{
    if (gridding_hooks().open_document) gridding_hooks().open_document(file);
}

void remove_file_quietly(const std::string& file)
{
    // With an error_code argument, remove() reports a failure there instead of throwing.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}
