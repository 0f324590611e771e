// The thread policy: the usable cores follow the affinity mask, and a
// program started without OMP_WAIT_POLICY starts itself again with it set
// to PASSIVE (the restarted process is this test program, running the
// helper case below that reports what it sees in its exit status).
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/thread_policy.h"
#include "tests/support/test_env.h"

namespace {

TEST(ThreadPolicy, UsableCoresFollowTheAffinityMask)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(usable_cores(), CPU_COUNT(&all));
    // This thread alone on its first allowed core, then as it was.
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int alone = usable_cores();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(alone, 1);
    test_env::reset_services();
}

// Run only as the restarted process: exit status 0 when the restart set
// the passive policy and kept the arguments.
TEST(ThreadPolicy, RestartedProcessReports)
{
    const char* marker = std::getenv("OV_THREAD_POLICY_RESTART");
    if (!marker) GTEST_SKIP() << "only run by RestartSetsPassiveWaits";
    const char* policy = std::getenv("OMP_WAIT_POLICY");
    // exit, not _Exit: the restarted program made a temporary home of its
    // own, which its exit handlers remove.
    std::exit(policy && std::strcmp(policy, "PASSIVE") == 0 ? 0 : 3);
}

TEST(ThreadPolicy, RestartSetsPassiveWaitsAndAnExistingSettingStays)
{
    for (const bool preset : {false, true}) {
        SCOPED_TRACE(preset);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("OV_THREAD_POLICY_RESTART", "1", 1);
            std::string filter = "--gtest_filter=ThreadPolicy.RestartedProcessReports";
            char* argv[] = {const_cast<char*>("platform_tests"), filter.data(), nullptr};
            if (preset) {
                // Already set: no restart, the call returns.
                setenv("OMP_WAIT_POLICY", "ACTIVE", 1);
                restart_with_passive_thread_waits(argv);
                std::_Exit(std::strcmp(std::getenv("OMP_WAIT_POLICY"), "ACTIVE") == 0 ? 5 : 6);
            }
            unsetenv("OMP_WAIT_POLICY");
            restart_with_passive_thread_waits(argv);
            std::_Exit(4);  // the restart did not happen
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), preset ? 5 : 0);
    }
    test_env::reset_services();
}

} // namespace
