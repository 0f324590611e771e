// The fuzz targets that the replay program of the ordinary build holds:
// each target's entry points under names of its own (fuzz/CMakeLists.txt
// compiles each target with LLVMFuzzerTestOneInput and LLVMFuzzerInitialize
// renamed after it and writes this table).
#pragma once

#include <cstddef>
#include <cstdint>

struct replay_target {
    const char* name;
    int (*test_one_input)(const uint8_t* data, size_t size);
    // Null when the target has none.
    int (*initialize)(int* argc, char*** argv);
};

// Ends with an entry whose name is null.
extern const replay_target replay_targets[];
