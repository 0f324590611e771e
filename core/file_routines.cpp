#include "core/file_routines.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/error_report.h"
#include "core/number_text.h"

void delete_file(const std::string& file)
{
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
        return;
    if (std::remove(file.c_str()) == 0)
        return;
    const int io_error = errno;
    show_error_screen(-1, "Warning: Unable to delete \"" + file + "\" file (I/O Error #" +
                              int_to_text_grouped(io_error) + ")." +
                              "\rIf this is a \".tmp\" file, this condition has occured because a "
                              "subroutine aborted prematurely." +
                              "\rIf this is the case, the temporary file will be properly erased the "
                              "next time this program is terminated.");
}
