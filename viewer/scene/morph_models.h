#pragma once
// The morphing model: an isosurface whose lattice moves frame by frame
// from one model file to the next through a list of steps, each with its
// number of in-between frames.
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/scene/isosurfaces.h"

struct TMorphStep {
    std::string FileName;
    int32_t Frames = 0;   // in-between frames from this model to the next
};
using TMorphStepArray = std::vector<TMorphStep>;

class T3DMorphModel : public T3DIsoSurface {
public:
    T3DMorphModel(scene_node* node, std::string name);

    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void AddInfoLines(std::vector<std::string>& lines) override;
    // The isosurface's loading, null nodes given NullValue, the increments
    // sized like the lattice.
    void LoadData() override;

    // The first model again, the increments towards the second; the
    // surface is not rebuilt (the callers do).
    void Rewind();
    // Reads the file of step `to` and sets one frame's increments towards
    // it; false when the file is missing, unreadable or of other
    // dimensions (reported; the increments stay as they were).
    bool LoadIncrements(int from, int to);
    // One frame on; with repeat the end rewinds. False when it did not
    // move: at the end without repeat, or when the next model cannot be
    // read (the animation stops at the frame shown).
    bool NextFrame(bool repeat);
    // One frame back; false at the first frame or when the earlier model
    // cannot be read.
    bool PrevFrame();

    TMorphStepArray Steps;
    int32_t StepCount = 0;
    TNxMxLArray Increments;
    int32_t CurrentStep = 0;
    int32_t FrameInStep = 0;
    int32_t TotalFrames = 0;
    double StartColorMin = 0, StartColorMax = 0;
    int32_t FrameNumber = 1;

protected:
    void ReadKindChild(_xmlNode* child) override;

private:
    void AddIncrements(double sign);
};

bool complete_morph_model(T3DBase& object, _xmlNode* element);
