// Morphing models: the step list, the per-node increments of a frame,
// stepping forward and back, the information lines and the element.
#include "viewer/scene/morph_models.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>

#include "core/message_box.h"
#include "viewer/scene/model_file_reader.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/xml_items.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/xml_writer.h"
#include "viewer/window/viewer_text.h"

// Plays a morph by keeping the current lattice in Nodes and one frame's change per node in
// Increments. Rewind loads the first model and prepares the way to the second; NextFrame and
// PrevFrame then add or subtract the increments and recolour, calling LoadIncrements when they
// cross into another transition. CurrentStep is the lower model of the transition in progress and
// FrameInStep the increments applied since that model. ReadXML must have filled Steps and
// StepCount before any of this runs.
T3DMorphModel::T3DMorphModel(scene_node* node, std::string name)
    : T3DIsoSurface(node, std::move(name), scene_kind::morph_model)
{
}

void T3DMorphModel::LoadData()
{
    T3DIsoSurface::LoadData();
    if (!Loaded) return;
    // LoadIncrements makes the same replacement in the target model, so a node that is null in
    // both gets a zero increment.
    for (TGridNode& n : Nodes.all())
        if (is_null_node(n.Value)) n.Value = NullValue;
    Increments.resize(Nodes.columns(), Nodes.rows(), Nodes.levels());
}

void T3DMorphModel::Rewind()
{
    if (Steps.empty()) return;
    DataFile = Steps[0].FileName;
    // The lattice must be loaded before LoadIncrements, which takes differences from Nodes, and
    // CurrentStep must be 0 by then because it selects the frame count.
    LoadData();
    CurrentStep = 0;
    LoadIncrements(0, 1);
    FrameNumber = 1;
    // Brings back the colour range that ReadXML saved, in place of whatever range is in force
    // after loading.
    DataMin = StartColorMin;
    DataMax = StartColorMax;
    DataRange = DataMax - DataMin;
}

bool T3DMorphModel::LoadIncrements(int from, int to)
{
    if (to < 0 || to >= StepCount || !Loaded) return false;
    std::string& file = Steps[static_cast<size_t>(to)].FileName;
    if (!locate_linked_file(file, "*.mod")) return false;
    auto read = read_model_file(file);
    if (read.error) {
        if (read.error.code == io_error_code::cannot_open) message_box(dialog_kind::error, read.error.text);
        else message_box(dialog_kind::error, read.error.text + " - Unable to load model " + file + " in object " + Name);
        return false;
    }
    const model_file_data& m = read.value;
    // Both sides are highest node indexes, not node counts, so they compare directly.
    if (m.x.count != NX || m.y.count != NY || m.z.count != NZ) {
        char text[1024];
        std::snprintf(text, sizeof text, "The dimensions of the model [%s] doesn't match the initial model size.",
                      file.c_str());
        message_box(dialog_kind::error, text);
        return false;
    }
    // Increments point from the lower to the higher step in either direction. With Frames = 3,
    // going from 10 to 18 gives (18 - 10) * 1 / 4 = 2; coming back from 18 to 10 gives (10 - 18) *
    // -1 / 4 = 2, which PrevFrame subtracts.
    const double sign = from < to ? 1 : -1;
    // Read from CurrentStep, not from the arguments, so callers set CurrentStep to the lower step
    // first. The + 1 is the move that lands on the target model itself.
    const double n = Steps[static_cast<size_t>(CurrentStep)].Frames + 1.0;
    for (int k = 0; k <= NZ; ++k)
        for (int j = 0; j <= NY; ++j)
            for (int i = 0; i <= NX; ++i) {
                double v = m.values[m.index(i, j, k)];
                if (is_null_node(v)) v = NullValue;
                Increments.at(i, j, k).Value = (v - Nodes.at(i, j, k).Value) * sign / n;
            }
    // Reached only on success; every failure above leaves the frame position and the increments
    // alone.
    FrameInStep = 0;
    return true;
}

void T3DMorphModel::AddIncrements(double sign)
{
    std::vector<TGridNode>& nodes = Nodes.all();
    const std::vector<TGridNode>& steps = Increments.all();
    for (size_t n = 0; n < nodes.size() && n < steps.size(); ++n) nodes[n].Value += sign * steps[n].Value;
}

bool T3DMorphModel::NextFrame(bool repeat)
{
    if (!Loaded) return false;
    // With Frames = 3 this passes for FrameInStep 0, 1, 2 and 3; the fourth move sets it to 4 and
    // the lattice stands on the next model.
    if (CurrentStep + 1 < StepCount && Steps[static_cast<size_t>(CurrentStep)].Frames >= FrameInStep &&
        FrameNumber < TotalFrames) {
        AddIncrements(1);
        ++FrameInStep;
        ++FrameNumber;
        ApplyColors();
        return true;
    }
    // The next transition needs the model after the next one.
    if (CurrentStep + 2 < StepCount && FrameNumber < TotalFrames) {
        const int32_t keep_step = CurrentStep, keep_frame = FrameInStep;
        // Advanced before the load because LoadIncrements divides by this step's frame count; put
        // back if the load fails.
        ++CurrentStep;
        if (!LoadIncrements(CurrentStep, CurrentStep + 1)) {
            CurrentStep = keep_step;
            FrameInStep = keep_frame;
            return false;
        }
        AddIncrements(1);
        FrameInStep = 1;
        ++FrameNumber;
        ApplyColors();
        return true;
    }
    if (!repeat) return false;
    Rewind();
    ApplyColors();
    return true;
}

bool T3DMorphModel::PrevFrame()
{
    if (!Loaded || (FrameInStep == 0 && CurrentStep == 0)) return false;
    // At 0 the lattice stands on the model of CurrentStep, so going further back needs the
    // transition before it.
    if (FrameInStep > 0) {
        AddIncrements(-1);
        --FrameInStep;
        --FrameNumber;
        ApplyColors();
        return true;
    }
    --CurrentStep;
    if (!LoadIncrements(CurrentStep + 1, CurrentStep)) {
        ++CurrentStep;
        return false;
    }
    --FrameNumber;
    // One move short of the higher model: with Frames = 3 that model is position 4, and the
    // subtraction below leads to position 3.
    FrameInStep = Steps[static_cast<size_t>(CurrentStep)].Frames;
    AddIncrements(-1);
    ApplyColors();
    return true;
}

void T3DMorphModel::AddInfoLines(std::vector<std::string>& lines)
{
    lines.push_back("Frame = " + std::to_string(FrameNumber));
    lines.push_back("Model = " + (CurrentStep >= 0 && CurrentStep < StepCount
                                      ? Steps[static_cast<size_t>(CurrentStep)].FileName
                                      : std::string()));
    lines.push_back("  Model Step = " + std::to_string(CurrentStep));
    lines.push_back("  X Nodes    = " + std::to_string(NX + 1));
    lines.push_back("  Y Nodes    = " + std::to_string(NY + 1));
    lines.push_back("  Z Nodes    = " + std::to_string(NZ + 1));
    // Starting from reversed extremes lets the first node replace both. Nodes holding NullValue
    // take part as well.
    double high = -1.7e308, low = 1.7e308;
    for (const TGridNode& n : Nodes.all()) {
        high = std::max(high, n.Value);
        low = std::min(low, n.Value);
    }
    if (Nodes.empty()) high = low = 0;
    lines.push_back("  Max Value  = " + float_to_text_magnitude(high));
    lines.push_back("  Min Value  = " + float_to_text_magnitude(low));
}

// ---- Scene XML ----

void T3DMorphModel::ReadKindChild(_xmlNode* c)
{
    if (xml_name(c) != "MODEL_STEP") {
        T3DIsoSurface::ReadKindChild(c);
        return;
    }
    scene_model_step step;
    if (!xml_read_model_step(c, step)) return;
    Steps.push_back({step.model_file, step.steps});
    // Steps of 3 and 0 frames give 4 + 1 = 5 frames: the first model, three in between and the
    // second model.
    TotalFrames += step.steps + 1;
}

bool T3DMorphModel::ReadXML(_xmlNode* element)
{
    // An element without children keeps the present step list; otherwise the new steps would be
    // appended to the old ones.
    if (xml_child_element_count(element) > 0) {
        Steps.clear();
        TotalFrames = 0;
    }
    T3DIsoSurface::ReadXML(element);
    // Saved after the base class has read the element, for Rewind to restore.
    StartColorMin = ColorMin;
    StartColorMax = ColorMax;
    Steps.shrink_to_fit();
    StepCount = static_cast<int32_t>(Steps.size());
    // A morph needs at least one transition, hence two models.
    return StepCount >= 2;
}

void T3DMorphModel::WriteXML(_xmlNode* parent)
{
    xmlNode* e = xml_write_element(parent, "MORPH_MODEL");
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    WriteSurfaceChildren(e);
    for (const TMorphStep& s : Steps) xml_write_model_step(e, scene_model_step{file_name_only(s.FileName), s.Frames});
}

bool complete_morph_model(T3DBase& object, _xmlNode*)
{
    auto& m = static_cast<T3DMorphModel&>(object);
    // Rewind does the loading, so Loaded and the extent mean something only after it.
    m.Rewind();
    if (!m.Loaded) return false;
    widen_load_extent_by_model(m);
    m.BuildColorTable();
    m.ApplyColors();
    return true;
}
