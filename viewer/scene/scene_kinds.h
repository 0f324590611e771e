#pragma once
// The factory table of the scene kinds: how the readers create an object
// of a kind and complete it after a good ReadXML. A kind enters the table
// when it is built; the readers skip the elements of a kind that is not
// in it, with a warning naming the element.
#include <memory>

#include "viewer/scene/scene_object.h"

struct scene_kind_entry {
    std::unique_ptr<T3DBase> (*create)(scene_node* node) = nullptr;
    // After a good ReadXML: loads the object's data and widens
    // g_load_extent; false when the data did not load (the object is then
    // dropped). Null: nothing to complete.
    bool (*complete)(T3DBase& object, _xmlNode* element) = nullptr;
};

// The kind's entry, or null when the kind is not built.
const scene_kind_entry* scene_kind_factory(T3DObjectKind kind);
