/*
 * Locates the checkout's System/ folder from the test data folder, copies the dictionary files and
 * their DTD out of it, overwriting what is there, and quotes text for shell commands.
 */
#include "tests/boreholedb/dictionary_test_support.h"

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include "boreholedb/data_dictionary.h"
#include "core/globals.h"
#include "tests/support/test_env.h"

namespace dictionary_test {

std::string system_folder()
{
    return std::filesystem::weakly_canonical(test_env::data_folder() + "/../../System").string() + "/";
}

void install_dictionary_files(const std::string& folder)
{
    const std::string target = folder.empty() ? user_folder : folder;
    std::filesystem::create_directories(target);
    for (const char* name : dictionary_file_names)
        std::filesystem::copy_file(system_folder() + name, target + name,
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(system_folder() + "datapacket.dtd", target + "datapacket.dtd",
                               std::filesystem::copy_options::overwrite_existing);
}

std::string run_command(const std::string& command, int* status) { return test_env::command_output(command, status); }

std::string shell_quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        // Nothing can be escaped inside single quotes, so each one closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

} // namespace dictionary_test
