// Replaying a plot file: every record read into the writer's payload
// block of its kind, its blob into the list or stream of its kind, and
// handed to the kind's sink.
#include <string>

#include "core/globals.h"
#include "core/number_text.h"
#include "core/status.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_writer.h"

// Draws while it reads, so when damage ends the loop with bad_format the records before it have
// already reached their sinks. An abort gives back an empty error, just as reaching the end does.
io_error g_primal_object::replay()
{
    status_message("Scaling Graphic ...");
    status_message("File = " + file_name);
    status_progress(0);
    if (io_error failure = open_plot(file_name)) return failure;
    if (abort_requested) return {};

    double reported = 0;
    plot_record_view record;
    std::string error;
    // The tests for abort and end of file sit at the bottom, so the first read is always tried and
    // a file without records is left to read_plot_record to recognise.
    for (;;) {
        const plot_read_result r = read_plot_record(*this, record, error);
        if (r == plot_read_result::end) break;
        if (r == plot_read_result::damaged) return {io_error_code::bad_format, error};
        replay_record(record);
        // Asked before the progress is shown: showing it puts the status
        // line back into its running state.
        const bool aborted = status_aborted();
        // The position is already past the record just drawn. A size of 0 counts as finished,
        // which avoids a division by zero.
        const double fraction = size() > 0 ? static_cast<double>(position()) / static_cast<double>(size()) : 1.0;
        // Records ending at 8, 15, 24 and 27 per cent of the file cause two reports, at 15 and at
        // 27, since 24 is not yet a tenth beyond 15.
        if (fraction > reported + 0.1) {
            status_progress(fraction);
            reported = fraction;
        }
        if (aborted || at_end()) break;
    }
    return {};
}

// Payload blocks and lists are members, so the next record of the same kind overwrites them. A
// record whose box is not visible is still decoded and its list still cleared; only the sink call
// is skipped. Triangle fills, quad fills and layers are passed on without that test.
void g_primal_object::replay_record(const plot_record_view& record)
{
    const std::string_view blob = record.blob;
    // Generic because each list has its own type; they share an assign that takes a signed byte
    // count.
    auto blob_into = [&](auto& list) { list.assign(blob.data(), static_cast<int64_t>(blob.size())); };

    switch (record.type) {
    // Extents draw nothing; the case keeps them from being reported as undefined below.
    case plot_extents_type:
        break;
    case plot_triangle_fill_type: {
        plot_triangle_fill_payload& r = triangle_fill_rec;
        decode_payload(record, r);
        draw_triangle_fill(r.colour, r.layer, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3);
        break;
    }
    case plot_quad_fill_type: {
        plot_quad_fill_payload& r = quad_fill_rec;
        decode_payload(record, r);
        draw_quad_fill(r.colour, r.layer, r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4);
        break;
    }
    case plot_polyfill_type: {
        plot_polyfill_payload& r = polyfill_rec;
        decode_payload(record, r);
        blob_into(points);
        if (r.box.visible)
            draw_polyfill(r.layer, r.LineType, r);
        points.Clear();
        break;
    }
    case plot_polyline_type: {
        plot_polyline_payload& r = polyline_rec;
        decode_payload(record, r);
        // The vertices must be in points before the call, because draw_polyline takes them from
        // there and not from its arguments. It also writes the smoothed line with its caption
        // breaks back into points, so the list no longer matches the record when it is cleared.
        blob_into(points);
        if (r.box.visible) draw_polyline(r.layer, r.LineType, r);
        points.Clear();
        break;
    }
    case plot_pattern_legend_type: {
        plot_pattern_legend_payload& r = pattern_legend_rec;
        decode_payload(record, r);
        blob_into(legend_entries);
        if (r.box.visible)
            draw_pattern_legend(r);
        legend_entries.Clear();
        break;
    }
    case plot_text_table_type: {
        plot_text_table_payload& r = text_table_rec;
        decode_payload(record, r);
        // With no rows draw_text_table returns before it divides the height by the row count, so
        // not even the border appears.
        blob_into(table_rows);
        if (r.box.visible)
            draw_text_table(r.layer, r.x_min, r.y_min, r.x_max, r.y_max, r);
        table_rows.Clear();
        break;
    }
    case plot_color_fill_type: {
        plot_color_fill_payload& r = color_fill_rec;
        decode_payload(record, r);
        blob_into(triangles);
        if (r.box.visible)
            draw_color_fill(r.layer, r);
        triangles.Clear();
        break;
    }
    case plot_raster_type: {
        plot_raster_payload& r = raster_rec;
        decode_payload(record, r);
        // The stream takes an unsigned byte count, so it is filled directly and not through
        // blob_into.
        raster_stream.assign(blob.data(), blob.size());
        if (r.box.visible)
            draw_raster(r.layer, r.x_min, r.y_min, r.x_max, r.y_max, r);
        raster_stream.clear();
        break;
    }
    case plot_text_type: {
        plot_text_payload& r = text_rec;
        decode_payload(record, r);
        if (r.box.visible)
            draw_text(r.layer, r.HAlign, r.x, r.y, r.TextHeight, r.Angle, r.VAlign, r.Foreground, r.Opaque,
                      r.Background, r.Text);
        break;
    }
    case plot_circle_type: {
        plot_circle_payload& r = circle_rec;
        decode_payload(record, r);
        if (r.box.visible)
            draw_circle(r.layer, {r.x, r.y}, r, r.fill_colour);
        break;
    }
    case plot_scalebar_type: {
        plot_scalebar_payload& r = scalebar_rec;
        decode_payload(record, r);
        // The ends go in as recorded. When Value1 exceeds Value2, say 10 and 0, draw_scalebar
        // swaps its own copies and measures from the recorded end point; the payload stays as it
        // was.
        if (r.box.visible) draw_scalebar(r.layer, {r.start_x, r.start_y}, {r.end_x, r.end_y}, r);
        break;
    }
    case plot_symbol_type: {
        plot_symbol_payload& r = symbol_rec;
        decode_payload(record, r);
        if (r.box.visible) draw_symbol(r.layer, r.Line, r.x, r.y, r.Index, r.Width, r.Height, r.Angle, true);
        break;
    }
    case plot_line_type: {
        plot_line_payload& r = line_rec;
        decode_payload(record, r);
        if (r.box.visible) draw_line(r.layer, r.LineType, r.x1, r.y1, r.x2, r.y2);
        break;
    }
    case plot_grid_type: {
        plot_grid_payload& r = grid_rec;
        decode_payload(record, r);
        // The grid takes its range axis by axis, while rectangles, rasters and tables take two
        // corners. All four are doubles, so a mixed-up order would still compile.
        if (r.box.visible)
            draw_grid(r.layer, r.x_min, r.x_max, r.y_min, r.y_max, r);
        break;
    }
    case plot_color_legend_type: {
        plot_color_legend_payload& r = color_legend_rec;
        decode_payload(record, r);
        // There is no blob to load: the sink builds the colour column in the triangles list itself
        // and restores the former contents afterwards.
        if (r.box.visible)
            draw_color_legend(r);
        break;
    }
    case plot_rectangle_type: {
        plot_rectangle_payload& r = rectangle_rec;
        decode_payload(record, r);
        if (r.box.visible)
            draw_rectangle(r.layer, r.x_min, r.y_min, r.x_max, r.y_max, r);
        break;
    }
    case plot_layer_type: {
        plot_layer_payload& r = layer_rec;
        decode_payload(record, r);
        // Called for hidden layers too, with the visible value passed along for the sink to act
        // on.
        draw_layer(r.name.str(), r.visible, r.reserved, r.id);
        break;
    }
    default:
        status_message("Undefined record = " + int_to_text_grouped(record.type));
        break;
    }
}
