// Fuzz target of the description builder's pick-list reader: any bytes
// give nodes of levels 1 to 9 whose parent is an earlier node one level
// up (or none), with fields free of TABs and of blanks at either end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "datasheet/descriptor_list.h"

namespace {
bool trimmed(const std::string& s)
{
    return s.empty() || (static_cast<unsigned char>(s.front()) > ' ' && static_cast<unsigned char>(s.back()) > ' ');
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const descriptor_list list = read_descriptor_text(text);
    for (std::size_t i = 0; i < list.nodes.size(); ++i) {
        const descriptor_node& n = list.nodes[i];
        if (n.level < 1 || n.level > descriptor_max_level) std::abort();
        if (n.parent >= int(i)) std::abort();
        if (n.parent >= 0 && list.nodes[std::size_t(n.parent)].level != n.level - 1) std::abort();
        if (n.level == 1 && n.parent != -1) std::abort();
        for (const std::string* f : {&n.caption, &n.phrase, &n.anchor})
            if (f->find('\t') != std::string::npos || !trimmed(*f)) std::abort();
    }
    std::string memo;
    for (const descriptor_node& n : list.nodes) tick_phrase(memo, n.phrase);
    for (const descriptor_node& n : list.nodes) untick_phrase(memo, n.phrase);
    return 0;
}
