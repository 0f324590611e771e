// Fuzz target of the APPEND_3D join: the bytes are two scene documents
// separated by the first NUL byte (the whole input is both when there is
// none). Whatever they hold, the join ends with a document or an error and
// never crashes; a joined document parses again and joins with itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "diagramprograms/scene_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = bytes.find('\0');
    const std::string_view first = nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
    const std::string_view second = nul == std::string_view::npos ? bytes : bytes.substr(nul + 1);
    const io_result<std::string> joined = scene_files::join_scene_documents(first, "first.xml", second, "second.xml");
    if (joined.error) return 0;
    const io_result<std::string> again =
        scene_files::join_scene_documents(joined.value, "joined.xml", joined.value, "joined.xml");
    if (again.error) std::abort();
    return 0;
}
