#pragma once
// A scratch file of a fuzz target: a new empty file named from the stem in
// TMPDIR when one is set (the corpus replay gives each run a folder of its
// own), else in memory when the system offers a RAM folder (the file is
// rewritten for every input), else in /tmp.
#include <cstdlib>
#include <string>
#include <unistd.h>

inline std::string fuzz_scratch_path(const char* stem)
{
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string folder = tmpdir && *tmpdir                  ? std::string(tmpdir)
                               : ::access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm")
                                                                 : std::string("/tmp");
    std::string path = folder + "/" + stem + "_XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) std::abort();
    ::close(fd);
    return path;
}
