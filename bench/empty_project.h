#pragma once
// An empty project database for the benchmarks of the exchange module:
// a user folder with the dictionary files under the scratch folder and
// the database the dictionary makes, "Empty.sqlite" in that folder.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "boreholedb/data_dictionary.h"
#include "core/globals.h"

inline std::string make_empty_project(const std::string& scratch_root)
{
    namespace fs = std::filesystem;
    user_folder = scratch_root + "/System/";
    fs::create_directories(user_folder);
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    for (const char* name : dictionary_file_names) fs::copy_file(system + name, user_folder + name);
    fs::copy_file(system + "datapacket.dtd", user_folder + "datapacket.dtd");
    const std::string made = scratch_root + "/Empty.sqlite";
    TdmDict::CreateDatabase(made);
    if (!fs::exists(made)) throw std::runtime_error("the project database was not made");
    return made;
}
