// The factory table of the scene kinds built so far.
#include "viewer/scene/scene_kinds.h"

#include "viewer/scene/scene_group.h"

namespace {

std::unique_ptr<T3DBase> create_group(scene_node* node) { return std::make_unique<T3DGroup>(node, std::string()); }

} // namespace

const scene_kind_entry* scene_kind_factory(T3DObjectKind kind)
{
    // A group's children are read by the group reader itself.
    static const scene_kind_entry group{create_group, nullptr};
    switch (kind) {
    case scene_kind::group: return &group;
    default: return nullptr;
    }
}
