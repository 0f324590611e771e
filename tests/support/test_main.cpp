// Entry point of every test program: a temporary HOME and user folder,
// the English separators, a QCoreApplication when none exists yet (the ui
// test programs make their own QApplication first), and the "C" numbers
// of the C library that the programs set at start-up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <clocale>
#include <cstdlib>
#include <string>

#include "core/number_text.h"
#include "tests/support/test_env.h"

namespace test_env {
void init_home(bool death_test_child);
void remove_home();
void keep_start_state();
}

// Test programs that need widgets define this to create a QApplication.
QCoreApplication* make_test_application(int& argc, char** argv) __attribute__((weak));

int main(int argc, char** argv)
{
    bool death_test_child = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--gtest_internal_run_death_test", 0) == 0) death_test_child = true;
    ::testing::InitGoogleTest(&argc, argv);
    // Forms run without a display unless a test run asks for one.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    test_env::init_home(death_test_child);
    test_env::fresh_user_folder();
    set_locale_separators({".", ","});
    QCoreApplication* app = make_test_application ? make_test_application(argc, argv)
                                                  : new QCoreApplication(argc, argv);
    // The application object has set the C library's locale from the
    // environment; the programs set numbers back to "C" after it, and so do
    // the tests.
    std::setlocale(LC_NUMERIC, "C");
    test_env::keep_start_state();
    const int rc = RUN_ALL_TESTS();
    delete app;
    test_env::remove_home();
    return rc;
}
