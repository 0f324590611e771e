// The stored reals and counts of the project information table: the file
// form of numbers in every locale, a count that is no number refused with
// the text named.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "boreholedb/borehole_queries.h"
#include "core/number_text.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"

namespace {

class ProjectInfoNumbers : public ::testing::Test {
protected:
    void TearDown() override { test_env::reset_services(); }
    // Stored numbers are read under the comma locale.
    test_locales::german_numbers german_;
};

TEST_F(ProjectInfoNumbers, CountsReadOrNameTheText)
{
    EXPECT_EQ(project_info_integer("", 9), 9);
    struct row {
        const char* text;
        int32_t value;
    };
    for (const row& r : {row{"12", 12}, row{"  12 ", 12}, row{"+5", 5}, row{"-2147483648", INT32_MIN},
                         row{"2147483647", INT32_MAX}}) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(project_info_integer(r.text, 9), r.value);
    }
    for (const char* bad : {" ", "+", "++5", "+-5", "+ 5", "3.5", "3,5", "1.000", "2147483648", "12 rows", "0x1F"}) {
        SCOPED_TRACE(bad);
        try {
            project_info_integer(bad, 9);
            ADD_FAILURE() << "no error";
        } catch (const conversion_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

TEST_F(ProjectInfoNumbers, RealsKeepThePointAndFallBackToTheDefault)
{
    EXPECT_EQ(project_info_real(" 1.00000000000000E+0002", -1), 100.0);
    EXPECT_EQ(project_info_real("100.5", -1), 100.5);
    EXPECT_EQ(project_info_real("100,5", -1), -1);  // never 1005 nor 100.5
    EXPECT_EQ(project_info_real("", -1), -1);
}

} // namespace
