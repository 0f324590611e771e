/*
 * Walks a plot file record by record and adds the resulting editable objects to the list in
 * Target. Read opens the file and runs the loop, handle chooses the class by record type, and
 * build serves the types that need only their payload. Types with a blob get their points, rows,
 * bytes or triangles in handle, before the list receives them. Target must be set before Read,
 * because handle uses it without a test. An object stays in a unique_ptr until it is released to
 * Add, so a rejected one is freed.
 */
#include "plotfile/plot_object_reader.h"

#include <cstring>
#include <memory>

#include "core/globals.h"
#include "core/status.h"
#include "plotfile/fill_objects.h"
#include "plotfile/line_objects.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_object_list.h"
#include "plotfile/shape_objects.h"
#include "plotfile/table_objects.h"
#include "plotfile/text_object.h"

namespace {

// Relies on the layer id being the first field of a payload. A payload shorter than four bytes
// gives layer 0; memcpy is used because the bytes may be unaligned.
int32_t leading_layer(std::string_view payload)
{
    int32_t layer = 0;
    if (payload.size() >= sizeof layer) std::memcpy(&layer, payload.data(), sizeof layer);
    return layer;
}

// The signed byte count of a record's blob.
int64_t blob_count(const plot_record_view& record) { return static_cast<int64_t>(record.blob.size()); }

} // namespace

TVskReader::TVskReader(const std::string& pattern_file, const std::string& symbol_file)
    : g_primal_object(pattern_file, symbol_file)
{
}

io_error TVskReader::Read()
{
    status_message("Scaling Graphic ...");
    status_message("File = " + file_name);
    status_progress(0);
    if (io_error failure = open_plot(file_name)) return failure;
    if (abort_requested) return {};
    double shown = 0;
    const double total = static_cast<double>(size());
    while (!status_aborted() && !at_end()) {
        plot_record_view record;
        std::string error;
        const plot_read_result result = read_plot_record(*this, record, error);
        if (result == plot_read_result::end) break;
        if (result == plot_read_result::damaged) return {io_error_code::bad_format, error};
        handle(record);
        const double fraction = total > 0 ? static_cast<double>(position()) / total : 1.0;
        // Shows progress only after more than a tenth of the file since the last report: in a file
        // of 1000 bytes, a record ending at byte 90 shows nothing, one ending at 130 shows 0.13.
        if (fraction - shown > 0.1) {
            status_progress(fraction);
            shown = fraction;
        }
    }
    // The file on disk is never written: loading cleared the output flag,
    // and the copy in memory goes with the reader.
    return {};
}

void TVskReader::build(TVSBase* object, const plot_record_view& record)
{
    std::unique_ptr<TVSBase> o(object);
    if (o->LoadFromRecord(record.payload)) Target->Add(o.release());
}

void TVskReader::handle(const plot_record_view& record)
{
    TVskList* t = Target;
    const int32_t layer = leading_layer(record.payload);
    switch (record.type) {
    case plot_extents_type: {
        decode_payload(record, extents);
        // The arguments are min and max pairs for each axis, whereas ComputeExtents takes both
        // minimums first.
        t->WidenExtents(extents.x_min, extents.x_max, extents.y_min, extents.y_max, extents.z_min, extents.z_max);
        break;
    }
    case plot_triangle_fill_type: build(new TVSTriangleFill(layer, t), record); break;
    case plot_quad_fill_type: build(new TVSQuadFill(layer, t), record); break;
    case plot_polyfill_type:
    case plot_polyline_type: {
        std::unique_ptr<TVSPolyline> o;
        if (record.type == plot_polyfill_type) o = std::make_unique<TVSPolyfill>(layer, t);
        else o = std::make_unique<TVSPolyline>(layer, t);
        if (!o->LoadFromRecord(record.payload)) break;
        // Counts whole points only; with points of 16 bytes, a blob of 40 gives 2 and the last 8
        // bytes are ignored.
        const size_t n = record.blob.size() / sizeof(xy_point);
        for (size_t i = 0; i < n; ++i) {
            xy_point p;
            std::memcpy(&p, record.blob.data() + i * sizeof p, sizeof p);
            o->AddPoint(p);
        }
        o->UpdateBounds(1.0);
        // An area needs three vertices and a line two; with fewer the object is freed here instead
        // of being added.
        const int needed = record.type == plot_polyfill_type ? 3 : 2;
        if (o->Count >= needed) t->Add(o.release());
        break;
    }
    case plot_text_type: build(new TVsText(layer, t), record); break;
    case plot_circle_type: build(new TVSCircle(layer, t), record); break;
    case plot_pattern_legend_type:
    case plot_text_table_type: {
        if (blob_count(record) <= 0) break;
        std::unique_ptr<TVSTextTable> o;
        if (record.type == plot_pattern_legend_type) o = std::make_unique<TVSPatternLegend>(layer, t);
        else o = std::make_unique<TVSTextTable>(layer, t);
        if (!o->LoadFromRecord(record.payload)) break;
        const int64_t element = o->Rows->record_size();
        // Rounds down to whole rows, dividing first: a blob of 250 bytes with rows of 100 gives
        // 200. The row size is asked of the object because legends and tables hold different
        // records.
        const int64_t whole = blob_count(record) / element * element;
        o->Rows->assign(record.blob.data(), whole);
        if (o->Rows->Count() > 0) t->Add(o.release());
        break;
    }
    case plot_scalebar_type: build(new TVSScalebar(layer, t), record); break;
    case plot_symbol_type: build(new TVSSymbol(layer, t), record); break;
    case plot_raster_type: {
        if (blob_count(record) <= 0) break;
        auto o = std::make_unique<TVSRaster>(layer, t);
        if (!o->LoadFromRecord(record.payload)) break;
        o->Image.assign(record.blob.data(), record.blob.size());
        t->Add(o.release());
        break;
    }
    case plot_line_type: build(new TVSLine(layer, t), record); break;
    case plot_grid_type: build(new TVSGrid(layer, t), record); break;
    case plot_color_fill_type: {
        if (blob_count(record) <= 0) break;
        auto o = std::make_unique<TVSColorFill>(layer, t);
        o->LoadFromRecord(record.payload);
        const size_t n = record.blob.size() / sizeof(TTriangleRec);
        for (size_t i = 0; i < n; ++i) {
            TTriangleRec tri;
            std::memcpy(&tri, record.blob.data() + i * sizeof tri, sizeof tri);
            o->AddTriangle(tri);
        }
        o->UpdateBounds(1.0);
        t->Add(o.release());
        break;
    }
    case plot_color_legend_type: build(new TVSColorLegend(layer, t), record); break;
    case plot_rectangle_type: build(new TVSRectangle(layer, t), record); break;
    case plot_layer_type: {
        decode_payload(record, layer_rec);
        // A layer already in the tree is not added again, so appending a plot with the same layers
        // makes no duplicates. The new layer is never selected.
        t->AddLayer(layer_rec.id, layer_rec.name.str(), false, layer_rec.visible != 0);
        break;
    }
    // The record has already been read past, so an unknown type costs only a message and the loop
    // goes on.
    default: status_message("Undefined record = " + std::to_string(record.type)); break;
    }
}
