// Runs every file of the given corpus folders (or single files) through
// the named fuzz target's entry point, in the ordinary build without
// libFuzzer, so that the committed corpus is a regression test under any
// compiler. Files are taken in name order; a target that traps or crashes
// on one ends the run with that file's name on stderr.
//   fuzz_replay fuzz_<name> FOLDER_OR_FILE...   (fuzz_replay_viewer for the viewer's targets)
// Scratch files of the target go to a temporary folder of the run (TMPDIR).
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "fuzz/replay_targets.h"

namespace fs = std::filesystem;

namespace {

// The file being run, for the crash report; set before each input.
char current_input[4096];

void report_crash(int signal)
{
    const char* what = "replay: crashed on ";
    ssize_t ignored = ::write(STDERR_FILENO, what, std::strlen(what));
    ignored = ::write(STDERR_FILENO, current_input, std::strlen(current_input));
    ignored = ::write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool read_whole(const fs::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET FOLDER_OR_FILE...\n", argv[0]);
        return 2;
    }
    const replay_target* target = replay_targets;
    while (target->name && std::strcmp(target->name, argv[1]) != 0) ++target;
    if (!target->name) {
        std::fprintf(stderr, "replay: no fuzz target %s\n", argv[1]);
        return 2;
    }
    // The target sees the arguments as its own program would: its name,
    // then the inputs.
    argv[1] = argv[0];
    ++argv;
    --argc;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path given = argv[i];
        std::error_code error;
        if (fs::is_directory(given, error)) {
            std::vector<fs::path> files;
            for (const fs::directory_entry& e : fs::directory_iterator(given, error))
                if (e.is_regular_file()) files.push_back(e.path());
            if (error) {
                std::fprintf(stderr, "replay: cannot list %s: %s\n", argv[i], error.message().c_str());
                return 1;
            }
            if (files.empty()) {
                std::fprintf(stderr, "replay: %s holds no inputs\n", argv[i]);
                return 1;
            }
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(given, error)) {
            inputs.push_back(given);
        } else {
            std::fprintf(stderr, "replay: %s is neither a folder nor a file\n", argv[i]);
            return 1;
        }
    }

    // Targets that need a scratch file make it under TMPDIR: here a folder
    // of this run's own, removed at the end.
    std::string scratch = (fs::temp_directory_path() / "ov_fuzz_replay.XXXXXX").string();
    if (!::mkdtemp(scratch.data())) {
        std::fprintf(stderr, "replay: cannot make a scratch folder: %s\n", std::strerror(errno));
        return 1;
    }
    ::setenv("TMPDIR", scratch.c_str(), 1);
    struct remove_at_end {
        fs::path folder;
        ~remove_at_end()
        {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } scratch_folder{scratch};

    for (int s : {SIGSEGV, SIGILL, SIGABRT, SIGFPE, SIGBUS}) std::signal(s, report_crash);
    if (target->initialize) target->initialize(&argc, &argv);

    std::vector<uint8_t> bytes;
    for (const fs::path& input : inputs) {
        std::snprintf(current_input, sizeof current_input, "%s", input.c_str());
        if (!read_whole(input, bytes)) {
            std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
            return 1;
        }
        static const uint8_t no_bytes = 0;  // libFuzzer never passes a null pointer
        target->test_one_input(bytes.empty() ? &no_bytes : bytes.data(), bytes.size());
    }
    std::printf("replay: %zu inputs ran cleanly\n", inputs.size());
    return 0;
}
