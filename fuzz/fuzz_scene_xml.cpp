// Fuzz target of the scene-XML reader with the installed DTD: the bytes
// are a scene document, loaded into a scene (validation, sections, groups,
// tables). Whatever the input, the load must end with a result and never
// crash, and the scene it leaves, saved, must load again without a
// failure into the same tree and tables.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/message_box.h"
#include "fuzz/fuzz_scratch.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/xml_scene_reader.h"
#include "viewer/scene/xml_scene_writer.h"

namespace {

const std::string& input_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_scene_in") + ".xml";
    return name;
}

const std::string& saved_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_scene_out") + ".xml";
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
    scene_hooks().dtd_file = OV_SOURCE_DIR "/app/vistrex3d2006/Vistrex3D2006.dtd";
    std::atexit([] {
        std::remove(input_file().c_str());
        std::remove(saved_file().c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(input_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    message_scope scope;
    scene_document scene;
    scene_xml_reader(scene).LoadXMLScene(input_file(), false);
    if (save_xml_scene(scene, saved_file())) __builtin_trap();
    scene_document again;
    if (scene_xml_reader(again).LoadXMLScene(saved_file(), false)) __builtin_trap();
    if (count_nodes(again.tree.data_node()) != count_nodes(scene.tree.data_node())) __builtin_trap();
    for (int type = 0; type < 4; ++type)
        if (again.pattern_list(type).Count() != scene.pattern_list(type).Count()) __builtin_trap();
    return 0;
}
