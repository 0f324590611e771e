// The LZW TIFF writer on a 2000 x 1500 RGB picture of a shaded surface
// with a little grain (as a scanned map or an aerial photograph has),
// beside ImageMagick's convert writing the same picture with -compress LZW
// as an outside process in the same run. Each reports its file size and
// its size as a share of the uncompressed pixels; the ImageMagick case
// also reads both files back through our reader and counts the pixels in
// which they differ from the picture.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/raster/raster.h"
#include "core/raster/codecs.h"

namespace {

constexpr int width = 2000, height = 1500;

const QImage& picture()
{
    static const QImage image = [] {
        QImage p(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(p.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const double relief = std::sin(x / 97.0) * std::cos(y / 61.0) + 0.3 * std::sin((x + 2 * y) / 23.0);
                const int grain = static_cast<int>((uint32_t(x) * 2246822519u ^ uint32_t(y) * 3266489917u) >> 30);
                row[x] = qRgb(std::clamp(static_cast<int>(128 + 80 * relief) + grain, 0, 255),
                              std::clamp(static_cast<int>(100 + 60 * relief) + grain, 0, 255),
                              60 + x * 120 / width);
            }
        }
        return p;
    }();
    return image;
}

double uncompressed_bytes() { return 3.0 * width * height; }

std::string scratch(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// ImageMagick's own program: the Debian package's, then any on the path.
QString convert_program()
{
    const QString installed = QStandardPaths::findExecutable("convert", {"/usr/bin"});
    return installed.isEmpty() ? QStandardPaths::findExecutable("convert") : installed;
}

int64_t differing_pixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return static_cast<int64_t>(width) * height;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int64_t n = 0;
    for (int row = 0; row < height; ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < width; ++col) n += (p[col] & 0xFFFFFF) != (q[col] & 0xFFFFFF);
    }
    return n;
}

void BM_tiff_lzw_ours(benchmark::State& state)
{
    const QImage& p = picture();
    std::string bytes;
    for (auto _ : state) {
        bytes = encode_tiff(p, tc_lzw, if_true_colour, 96);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["share_of_raw"] = static_cast<double>(bytes.size()) / uncompressed_bytes();
    state.counters["differing_pixels"] = static_cast<double>(differing_pixels(decode_tiff(bytes), p));
}
BENCHMARK(BM_tiff_lzw_ours)->Unit(benchmark::kMillisecond)->Iterations(5);

// The picture goes to ImageMagick as an uncompressed TIFF of ours; the
// time is the whole outside run (start, read, compress, write).
void BM_tiff_lzw_imagemagick(benchmark::State& state)
{
    const QString program = convert_program();
    if (program.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    const std::string input = scratch("raster_tiff_bench_in.tif");
    const std::string output = scratch("raster_tiff_bench_magick.tif");
    {
        const std::string raw = encode_tiff(picture(), tc_none, if_true_colour, 96);
        std::ofstream(input, std::ios::binary).write(raw.data(), static_cast<std::streamsize>(raw.size()));
    }
    for (auto _ : state) {
        QProcess convert;
        convert.start(program, {QString::fromStdString(input), "-compress", "LZW",
                                QString::fromStdString("tiff:" + output)});
        if (!convert.waitForFinished(120000) || convert.exitCode() != 0) {
            state.SkipWithError("convert failed");
            break;
        }
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(output, ec);
    if (!ec) {
        state.counters["bytes"] = static_cast<double>(size);
        state.counters["share_of_raw"] = static_cast<double>(size) / uncompressed_bytes();
        state.counters["differing_pixels"] =
            static_cast<double>(differing_pixels(load_picture_file(output).value, picture()));
        const std::string ours = encode_tiff(picture(), tc_lzw, if_true_colour, 96);
        state.counters["ours_to_theirs"] = static_cast<double>(ours.size()) / static_cast<double>(size);
    }
    std::filesystem::remove(input, ec);
    std::filesystem::remove(output, ec);
}
BENCHMARK(BM_tiff_lzw_imagemagick)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
