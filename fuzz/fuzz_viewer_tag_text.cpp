// Fuzz target of the tag-text scene reader: the bytes are a .v3d file,
// loaded into a scene (reference block, record heads, field and item
// lines, groups). Whatever the input, the load must end with a result and
// never crash, and the scene it leaves, saved as tag text, must load again
// into a tree of the same size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/message_box.h"
#include "fuzz/fuzz_scratch.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/tag_text_reader.h"

namespace {

const std::string& input_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_v3d_in") + ".v3d";
    return name;
}

const std::string& saved_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_v3d_out") + ".v3d";
    return name;
}

int count_nodes(const scene_node& node)
{
    int n = 0;
    for (const auto& child : node.children) n += 1 + count_nodes(*child);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Made before the exit handler is registered, so they outlive it.
    input_file();
    saved_file();
    std::atexit([] {
        std::remove(input_file().c_str());
        std::remove(saved_file().c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs only repeat lines.
    if (size > 64 * 1024) return 0;
    {
        std::ofstream out(input_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    message_scope scope;
    // Every question answered No: the load goes on to the end.
    scope.answer = dialog_result::no;
    scene_document scene;
    TV3DFile(scene).Load(input_file(), 0);
    if (TV3DFile(scene).Save(saved_file())) __builtin_trap();
    scene_document again;
    if (TV3DFile(again).Load(saved_file(), 0)) __builtin_trap();
    if (count_nodes(again.tree.data_node()) != count_nodes(scene.tree.data_node())) __builtin_trap();
    if (count_nodes(again.tree.legends_node()) != count_nodes(scene.tree.legends_node())) __builtin_trap();
    return 0;
}
