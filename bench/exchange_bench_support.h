#pragma once
// What the benchmarks of the exchange module share: an empty project
// database (a user folder with the dictionary files under the scratch
// folder and the database the dictionary makes, "Empty.sqlite" in that
// folder), and sqlite3's .import of a CSV file into its Point table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>

#include "boreholedb/commands.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "platform/database.h"
#include "bench/peak_memory.h"

// A file name in the benchmark's scratch folder, made under /tmp from the
// stem on first use.
inline std::string bench_scratch_file(std::string& scratch_root, const char* stem, const std::string& name)
{
    if (scratch_root.empty()) {
        std::string folder = std::string("/tmp/") + stem + ".XXXXXX";
        if (!::mkdtemp(folder.data())) throw std::runtime_error("no scratch folder");
        scratch_root = folder;
    }
    return scratch_root + "/" + name;
}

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

// The data module dm on a new project in the folder, in batch mode: the
// dictionary files in the scratch folder's user folder and the settings
// naming the folder as the project folder.
inline void start_bench_data_module(const std::string& scratch_root, const std::string& folder)
{
    make_empty_project(scratch_root);
    std::filesystem::create_directories(folder);
    {
        ini_store seed(user_folder + "MenuSettings.ini");
        seed.write_string("GENERAL", "PROJECT_FOLDER", folder);
        if (!seed.save()) throw std::runtime_error("no settings file");
    }
    batch_mode = true;
    register_data_module_services();
    dm = std::make_unique<Tdm>();
    if (!dm->connection().is_open()) throw std::runtime_error("the project database did not open");
}

// Times sqlite3's .import of the CSV file into the database's Point table
// and counts the rows it holds afterwards; sqlite3's own peak resident
// memory is the counter peer_peak_mb.
inline void time_sqlite3_point_import(benchmark::State& state, const std::string& database, const std::string& csv)
{
    namespace fs = std::filesystem;
    const bench_memory::measured_run measured(database + ".peak");
    const std::string command =
        measured.command_prefix() + "sqlite3 '" + database + "' '.mode csv' '.import " + csv + " Point'";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 .import failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["peer_peak_mb"] = measured.peak_mb();
    db_connection db;
    if (db.open(database, db_connection::open_mode::existing)) {
        db_statement count = db.prepare("SELECT count(*) FROM Point");
        if (count.next_row()) state.counters["rows"] = static_cast<double>(count.integer(0));
    }
    db.close();
}
