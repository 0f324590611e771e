#pragma once
// What the water-chemistry and hydrograph tests share: a settings store
// with the installed defaults and the libraries, a fresh user folder, and
// the plot records of one kind read back by the outside decoder.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "tests/support/test_env.h"

class hydrosurvey_fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        folder_ = test_env::fresh_user_folder();
        saved_program_folder_ = program_folder;
        program_folder = test_env::data_folder() + "/../../";
        {
            message_scope defaults;
            ASSERT_FALSE(create_default_settings());
        }
        const std::string system = test_env::data_folder() + "/../../System/";
        settings_store->write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", system + "color_names.tab");
    }
    void TearDown() override
    {
        settings_store = std::move(saved_);
        program_folder = saved_program_folder_;
        test_env::reset_services();
    }
    // One line per record of that kind in the plot: the fields asked for,
    // separated by blanks.
    static std::vector<std::string> decoded(const std::string& plot, const std::string& kind,
                                            const std::string& fields)
    {
        int status = 0;
        const std::string out = test_env::command_output(
            "/usr/bin/python3 -c \"import json,subprocess,sys; d=json.loads(subprocess.check_output(["
            "'/usr/bin/python3', sys.argv[1], sys.argv[2]])); [print(' '.join(str(r['fields'].get(f)) for f in "
            "sys.argv[4].split(','))) for r in d['records'] if r.get('kind') == sys.argv[3]]\" '" +
                test_env::data_folder() + "/../plotfile/decode_plot.py' '" + plot + "' " + kind + " " + fields,
            &status);
        EXPECT_EQ(status, 0) << out;
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::string folder_;

private:
    std::unique_ptr<ini_store> saved_;
    std::string saved_program_folder_;
};
