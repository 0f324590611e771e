// The group object.
#include "viewer/scene/scene_group.h"

#include "viewer/scene/scene_tree.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/xml_writer.h"

// Represents a group whose members are the objects on its tree node's children. Drawing, writing
// and transparency pass down through those children, and nested groups carry them further.
T3DGroup::T3DGroup(scene_node* node, std::string name) : T3DBase(scene_kind::group, node, std::move(name)) {}

void T3DGroup::Draw(TDrawBase* drawer, bool fast, int pass)
{
    if (Node == nullptr) return;
    // An unchecked child is skipped with its whole subtree, since a nested group draws only when
    // its own Draw is called.
    for (const auto& child : Node->children)
        if (child->checked && child->object) child->object->Draw(drawer, fast, pass);
}

bool T3DGroup::ReadXML(_xmlNode* element)
{
    if (xml_attribute_count(element) == 0) return false;
    Name = xml_read_attribute(element, "Name");
    if (Node != nullptr) {
        Node->text = Name;
        Node->checked = xml_read_enabled(element);
    }
    return true;
}

void T3DGroup::WriteXML(_xmlNode* parent)
{
    _xmlNode* e = xml_write_element(parent, "GROUP");
    xml_set_attribute(e, "Name", Name);
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    if (Node == nullptr) return;
    // Unlike Draw, this includes unchecked children, so hidden objects are still saved.
    for (const auto& child : Node->children)
        if (child->object) child->object->WriteXML(e);
}

void T3DGroup::SetChildrenTransparency()
{
    if (Node == nullptr) return;
    for (const auto& child : Node->children) {
        if (!child->object) continue;
        child->object->SetTransparency(Transparency);
        // Runs after SetTransparency because the nested group hands on its own Transparency, not
        // this group's.
        if (child->object->Kind == scene_kind::group) static_cast<T3DGroup&>(*child->object).SetChildrenTransparency();
    }
}
