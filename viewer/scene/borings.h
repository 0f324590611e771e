#pragma once
// A borehole path drawn as an open tube through its stations, with value
// panels beside it. The kind exists only in the tag-text format (record
// BORING); scene XML has no element for it.
#include <vector>

#include "viewer/scene/scene_object.h"

struct boring_station {
    TColor4f color{1, 1, 1, 1};
    TVertex3d first, second;
    double value1 = 0;  // the left panel's width
    double value2 = 0;  // the right panel's width
    double radius = 0;
};

class T3DBoring : public T3DBase {
public:
    T3DBoring(scene_node* node, std::string name);
    double TubeRadius = 0;
    int Sides = 12;
    bool LeftPanel = false, RightPanel = false;
    TColor4f LeftColor{1, 1, 1, 1}, RightColor{1, 1, 1, 1};
    std::vector<boring_station> Stations;
    // One tube segment between each pair of consecutive stations.
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
    // colour, X, Y, Z, left value, right value.
    void AddRecord(const std::string& line, int item_index) override;
};
