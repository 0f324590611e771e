#pragma once
// A paint device that records what a QPainter draws on it as a Windows
// metafile: an enhanced metafile (EMF) or a placeable Windows metafile
// (WMF). Its paint engine turns paths, polygons, lines, rectangles,
// ellipses, points, texts and images, with the pen, brush, font and clip
// of the moment, into the records of the chosen format, so any drawing
// code that paints on a QPainter writes a metafile unchanged.
//
// Device units are pixels of a reference device of 96 pixels an inch
// (1920 x 1440 pixels on 508 x 381 millimetres), so the frame of a picture
// w x h pixels is w and h hundredths of an inch times 25.4. Coordinates
// are written as 32-bit values in EMF and as 16-bit values (clamped) in
// WMF; text is UTF-16 in EMF and Windows-1252 in WMF.
#include <cstdint>
#include <memory>
#include <string>

#include <QPaintDevice>

#include "core/io_error.h"

enum class metafile_kind { wmf, emf };

// The reference device of the metafiles: pixels and millimetres.
inline constexpr int metafile_reference_dpi = 96;
inline constexpr int metafile_reference_width = 1920;
inline constexpr int metafile_reference_height = 1440;
inline constexpr int metafile_reference_width_mm = 508;
inline constexpr int metafile_reference_height_mm = 381;

// A device point (pixels of the reference device) in hundredths of a
// millimetre: (size in mm * v * 100 + resolution / 2) div resolution.
int32_t metafile_hundredths_mm_x(int32_t x);
int32_t metafile_hundredths_mm_y(int32_t y);

namespace metafile_records {
class paint_engine;
}

class metafile_device : public QPaintDevice {
public:
    // A picture of width x height device pixels (each at least 1).
    metafile_device(metafile_kind kind, int width, int height);
    ~metafile_device() override;
    metafile_device(const metafile_device&) = delete;
    metafile_device& operator=(const metafile_device&) = delete;

    metafile_kind kind() const { return kind_; }
    int width_pixels() const { return width_; }
    int height_pixels() const { return height_; }

    QPaintEngine* paintEngine() const override;

    // The whole file as it stands: header, the records painted so far and
    // the end record. Call it after the painter has ended.
    std::string bytes() const;
    // bytes() written to a temporary name beside the file and renamed
    // over it; the error names the file.
    io_error save(const std::string& file_name) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    metafile_kind kind_;
    int width_;
    int height_;
    std::unique_ptr<metafile_records::paint_engine> engine_;
};
