#pragma once
// The solid shapes of a scene, drawn with the tessellated primitives:
// tube segments (RBORING, also read as CYLINDERS), vertical and
// horizontal tanks, lists of cones, spheres, spheroids and oriented disks,
// and the arrow. Colours are packed RGB in the documents and TColor4f
// with alpha 1 here; angles are degrees in the documents and radians here
// (the azimuth and the angle from the vertical, 90 minus the plunge).
#include <vector>

#include "viewer/scene/scene_object.h"

// The vertical exaggeration of the view (the world box's scale).
double view_exaggeration();

struct shape_segment {
    TColor4f color;
    TVertex3d start, end;
    double radius = 0;
};

class T3DRadiusBoring : public T3DBase {
public:
    T3DRadiusBoring(scene_node* node, std::string name);
    int Sides = 12;
    bool Capped = true;
    std::vector<shape_segment> Segments;
    // With the screen back-end the passes apply; any other back-end (an
    // export) gets every segment in every pass.
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
    void AddRecord(const std::string& line, int item_index) override;
};

class T3DVTank : public T3DBase {
public:
    T3DVTank(scene_node* node, std::string name, T3DObjectKind kind = scene_kind::vertical_tank);
    TColor4f Color{1, 1, 1, 1};
    double Radius = 1;
    int Sides = 12;
    double Height = 1;
    TVertex3d Base;
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
};

class T3DHTank : public T3DVTank {
public:
    T3DHTank(scene_node* node, std::string name);
    TVertex3d End1, End2;
    // Both axis ends by the radius in elevation: down with the flag, else up.
    void ShiftEnds(bool down);
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
};

struct shape_cone {
    TColor4f color;
    TVertex3d base, apex;
};

class T3DCones : public T3DBase {
public:
    T3DCones(scene_node* node, std::string name);
    bool Filled = true;
    double Radius = 1;
    int Sides = 12;
    std::vector<shape_cone> Cones;
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
    void AddRecord(const std::string& line, int item_index) override;
};

struct shape_sphere {
    TColor4f color;
    TVertex3d centre;
    double radius = 0;           // horizontal
    double vertical_radius = 0;
};

class T3DSpheres : public T3DBase {
public:
    T3DSpheres(scene_node* node, std::string name, T3DObjectKind kind = scene_kind::spheres);
    int FillType = 1;  // ftSolid; only ftWire draws as wire frame
    std::vector<shape_sphere> Items;
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
    void AddRecord(const std::string& line, int item_index) override;
};

class T3DOblates : public T3DSpheres {
public:
    T3DOblates(scene_node* node, std::string name);
};

struct shape_disk {
    TColor4f color;
    TVertex3d centre;
    double azimuth = 0;              // radians
    double angle_from_vertical = 0;  // radians
    double radius = 0;
    double thickness = 0;
};

class T3DDisks : public T3DBase {
public:
    T3DDisks(scene_node* node, std::string name);
    int Sides = 12;
    std::vector<shape_disk> Disks;
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void WriteText(std::ostream& file, int level, bool enabled) override;
    void AddRecord(const std::string& line, int item_index) override;
};

class T3DArrow : public T3DBase {
public:
    T3DArrow(scene_node* node, std::string name);
    double ShaftRadius = 0.5;
    double HeadLength = 0;
    TVertex3d ShaftVector, HeadVector;  // internal order
    TVertex3d Start;
    double Azimuth = 0;              // radians
    double AngleFromVertical = 0;    // radians
    double Length = 1;
    TColor4f Color{1, 1, 1, 1};
    bool Filled = true;
    double Radius = 1;               // the head's base
    int Sides = 12;
    // Shaft radius, head length and the two vectors from the rest.
    void Derive();
    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
};
