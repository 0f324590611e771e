#pragma once
// The area and volume calculator frames of the toolbox, thin views over
// toolbox/geometry_calculators.h.
#include "toolbox/ui/calculator_frames.h"

class QTableWidget;

#define OV_GEOMETRY_FRAME(name)                     \
    class name : public calculator_frame {          \
    public:                                         \
        explicit name(QWidget* parent = nullptr);   \
    };
OV_GEOMETRY_FRAME(TBoxCubeCalcFrame)
OV_GEOMETRY_FRAME(TCircleCalcFrame)
OV_GEOMETRY_FRAME(TConeCalcFrame)
OV_GEOMETRY_FRAME(TCylinderCalcFrame)
OV_GEOMETRY_FRAME(TEllipseCalcFrame)
OV_GEOMETRY_FRAME(TPyramidCalcFrame)
OV_GEOMETRY_FRAME(TRectangleCalcFrame)
OV_GEOMETRY_FRAME(TSphereCalcFrame)
OV_GEOMETRY_FRAME(TToroidCalcFrame)
#undef OV_GEOMETRY_FRAME

// The side-length edit and the display-only table of the ten polygons.
class TPolygonCalcFrame : public calculator_frame {
public:
    explicit TPolygonCalcFrame(QWidget* parent = nullptr);
    QTableWidget* PolygonGrid = nullptr;

private:
    void show_table();
};
