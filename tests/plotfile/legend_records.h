#pragma once
// A legend record from its layer, corners, title and border, and field
// groups, for tests that write or draw legends.
#include <string>

#include "plotfile/plot_format.h"

// The text table fields a legend uses.
struct legend_frame {
    bool PlotBorder = true;
    TLineTypeRec BorderLtype;
    bool PlotTitle = true;
    std::string Title;
};

template <class P, class... F>
P legend_record(int32_t layer, double x_min, double y_min, double x_max, double y_max, const legend_frame& frame,
                const F&... fields)
{
    P r = record_with<P>(fields...);
    r.layer = layer;
    r.x_min = x_min;
    r.y_min = y_min;
    r.x_max = x_max;
    r.y_max = y_max;
    r.PlotBorder = frame.PlotBorder;
    r.BorderLtype = frame.BorderLtype;
    r.PlotTitle = frame.PlotTitle;
    r.Title = frame.Title;
    return r;
}
