#pragma once
// The group object (kind 1): its children are the objects of its node's
// child nodes, in tree order.
#include "viewer/scene/scene_object.h"

class T3DGroup : public T3DBase {
public:
    T3DGroup(scene_node* node, std::string name);

    // Draws the object of every checked child node with the same
    // arguments; the children test the pass themselves.
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    // False without attributes; else Name (and the node text) and Enabled.
    bool ReadXML(_xmlNode* element) override;
    // GROUP with Name and Enabled, then every child object's element.
    void WriteXML(_xmlNode* parent) override;
    // Gives every child object the group's Transparency, down through
    // the child groups.
    void SetChildrenTransparency();
};
