#pragma once
// The unit converters: one grid of every unit of a category
// (TConversionTableFrame) inside each category's frame.
#include <QWidget>
#include <string>

#include "toolbox/unit_conversions.h"

class QTableWidget;

class TConversionTableFrame : public QWidget {
public:
    explicit TConversionTableFrame(QWidget* parent = nullptr);
    // Reads the category with that header from the installed table; a
    // missing table leaves the grid empty (the toolbox reports it once).
    void load(const std::string& header);
    void load(const conversion_category& category);
    // The grid's text change of a cell (row 0 is the title row).
    void GridSetEditText(int column, int row, const std::string& text);
    QTableWidget* grid() const { return grid_; }
    const conversion_table_model& model() const { return model_; }

private:
    void show_cells();
    QTableWidget* grid_ = nullptr;
    conversion_table_model model_;
    bool showing_ = false;
};

// A category's frame: one group box holding ConversionTableFrame1.
class conversion_category_frame : public QWidget {
public:
    conversion_category_frame(const char* header, const char* caption, QWidget* parent);
    TConversionTableFrame* table() const { return table_; }

private:
    TConversionTableFrame* table_ = nullptr;
};

#define OV_CONVERSION_FRAME(name, header, caption)                                                  \
    class name : public conversion_category_frame {                                                  \
    public:                                                                                          \
        explicit name(QWidget* parent = nullptr) : conversion_category_frame(header, caption, parent) {} \
    };
OV_CONVERSION_FRAME(TAngleCalcFrame, "ANGLE:", "Angle Converter")
OV_CONVERSION_FRAME(TAngularVelocityFrame, "ANGULAR VELOCITY:", "Angular Velocity Converter")
OV_CONVERSION_FRAME(TAreaCalcFrame, "AREA:", "Area Converter")
OV_CONVERSION_FRAME(TDensityCalcFrame, "DENSITY:", "Density Converter")
OV_CONVERSION_FRAME(TEnergyCalcFrame, "ENERGY:", "Energy Converter")
OV_CONVERSION_FRAME(TFlowCalcFrame, "FLOW:", "Flow Converter")
OV_CONVERSION_FRAME(TForceCalcFrame, "FORCE:", "Force Converter")
OV_CONVERSION_FRAME(TLengthCalcFrame, "LENGTH:", "Length Converter")
OV_CONVERSION_FRAME(TMassCalcFrame, "MASS:", "Mass Converter")
OV_CONVERSION_FRAME(TPowerCalcFrame, "POWER:", "Power Converter")
OV_CONVERSION_FRAME(TPressureCalcFrame, "PRESSURE:", "Pressure Converter")
OV_CONVERSION_FRAME(TTimeCalcFrame, "TIME:", "Time Converter")
OV_CONVERSION_FRAME(TVelocityCalcFrame, "VELOCITY:", "Velocity Converter")
OV_CONVERSION_FRAME(TVolumeCalcFrame, "VOLUME:", "Volume Converter")
#undef OV_CONVERSION_FRAME
