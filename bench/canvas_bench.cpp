// The canvas renderer on a plot of 1,000,002 polygon vertices replayed
// onto a 10,000 x 10,000 pixel image (file load included): a comb of
// 5,000 one-pixel teeth (20,002 vertices, filled through TiPolyToTri)
// and 1,000 flowers of 980 vertices (one polygon call each), all at
// whole pixel positions.
//
// Ours: the picture made fresh and replayed in bands on threads
// (replay_in_bands, each band cleared by the thread that fills it), on 1,
// 2 and 4 threads; beside it the single replay of before (the picture
// cleared whole, then one replay on one thread), and the banded replay
// onto a picture whose pages the kernel maps in beforehand (MAP_POPULATE)
// to compare the two ways of taking fresh memory.
//
// Beside them gdal_rasterize burns the same polygons from a shapefile
// (written by ogr2ogr from GeoJSON beforehand) into a raw byte raster of
// the same size, with GDAL_NUM_THREADS=1; its extents put its pixel
// centres where ours fall, and it burns every pixel a polygon touches
// (-at), as our fills paint their one-pixel outline in the fill colour.
// The gdal case reports the share of pixels that differ between the two
// pictures, and the pixels in which the banded picture differs from the
// single replay's. Without gdal_rasterize and ogr2ogr (gdal-bin) it is
// skipped.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <sys/mman.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "plotfile/banded_replay.h"
#include "plotfile/plot_canvas.h"
#include "plotfile/plot_writer.h"

namespace {

constexpr int image_size = 10000;

std::string scratch(const std::string& name) { return (std::filesystem::temp_directory_path() / name).string(); }
std::string system_file(const char* name) { return std::string(OV_SOURCE_DIR) + "/System/" + name; }

using ring = std::vector<xy_point>;

const std::vector<ring>& polygons()
{
    static const std::vector<ring> all = [] {
        std::vector<ring> result;
        std::mt19937_64 generator(1000000);
        // The comb: teeth one pixel wide and apart, of random heights, on
        // a bar along the bottom.
        std::uniform_int_distribution<int> tooth(500, 2000);
        ring comb;
        for (int k = 0; k < 5000; ++k) {
            const double x = 2 * k, h = 300 + tooth(generator);
            comb.insert(comb.end(), {{x, 300}, {x, h}, {x + 1, h}, {x + 1, 300}});
        }
        comb.push_back({9999, 100});
        comb.push_back({0, 100});
        result.push_back(comb);
        // The flowers, 40 across and 25 up above it: six-petalled rings
        // of 980 points rounded to whole units.
        std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 40; ++column) {
                const double cx = 125 + column * 250, cy = 2700 + row * 290, turn = phase(generator);
                ring flower;
                for (int i = 0; i < 980; ++i) {
                    const double a = 2 * std::numbers::pi * i / 980, r = 95 * (1 + 0.25 * std::sin(6 * a + turn));
                    flower.push_back({std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a))});
                }
                result.push_back(flower);
            }
        return result;
    }();
    return all;
}

const std::string& plot_file()
{
    static const std::string file = [] {
        const std::string name = scratch("canvas_bench.vs6");
        g_primal_object writer(system_file("ov_pat.pat"), system_file("ov_sym.sym"));
        writer.begin_plot(name);
        for (const ring& r : polygons()) {
            for (const xy_point& p : r) writer.points.Add(p);
            writer.write_polyfill(0, TLineTypeRec{}, polyfill_fields{.FillBackground = true, .BackgroundColour = 0,
                                                                     .Border = false}, true);
        }
        writer.finish();
        return name;
    }();
    return file;
}

void set_up_renderer(vsk2can_object& renderer)
{
    renderer.file_name = plot_file();
    renderer.keep_extents = true;
    renderer.extents.x_min = renderer.extents.y_min = 0;
    renderer.extents.x_max = renderer.extents.y_max = image_size;
    renderer.horizontal_scale = renderer.vertical_scale = 100;  // 100 units an inch, 100 pixels an inch
    renderer.pixels_per_inch = 100;
    renderer.clip_rect = {0, 0, image_size, image_size};
}

// The single replay: the picture cleared whole, then drawn on one thread.
QImage render_plain()
{
    QImage image(image_size, image_size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    vsk2can_object renderer(system_file("ov_pat.pat"), system_file("ov_sym.sym"));
    renderer.set_canvas(&painter);
    set_up_renderer(renderer);
    renderer.replay();
    renderer.set_canvas(nullptr);
    painter.end();
    return image;
}

banded_replay_job band_job(int threads)
{
    banded_replay_job job;
    job.pattern_file = system_file("ov_pat.pat");
    job.symbol_file = system_file("ov_sym.sym");
    job.prepare = set_up_renderer;
    job.background = qRgb(255, 255, 255);
    job.threads = threads;
    return job;
}

QImage render_ours(int threads)
{
    QImage image(image_size, image_size, QImage::Format_RGB32);
    replay_in_bands(image, band_job(threads));
    return image;
}

// A picture on memory the kernel has mapped in whole before the first
// write.
QImage populated_image()
{
    const size_t bytes = size_t(image_size) * image_size * 4;
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (memory == MAP_FAILED) return {};
    auto release = [](void* info) { munmap(info, size_t(image_size) * image_size * 4); };
    return QImage(static_cast<uchar*>(memory), image_size, image_size, image_size * 4, QImage::Format_RGB32, release,
                  memory);
}

void run_ours(benchmark::State& state, int threads)
{
    plot_file();
    render_ours(threads);  // libraries, fonts and threads warmed up, as for the later cases
    double peak = 0;
    for (auto _ : state) {
        bench_memory::reset_peak();
        QImage image = render_ours(threads);
        benchmark::DoNotOptimize(image.constBits());
        peak = std::max(peak, bench_memory::peak_mb());
    }
    state.counters["vertices"] = 1000002;
    state.counters["bands"] = replay_band_count(image_size, band_job(threads));
    state.counters["ours_peak_mb"] = peak;
}

// Four threads, the cores the paired run pins it to.
void BM_canvas_ours(benchmark::State& state) { run_ours(state, 4); }
BENCHMARK(BM_canvas_ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// 1, 2, 4 and 8 threads asked for; never more bands than usable cores.
void BM_canvas_threads(benchmark::State& state) { run_ours(state, int(state.range(0))); }
BENCHMARK(BM_canvas_threads)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_canvas_ours_populated(benchmark::State& state)
{
    plot_file();
    for (auto _ : state) {
        QImage image = populated_image();
        replay_in_bands(image, band_job(4));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_canvas_ours_populated)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_canvas_plain_one_thread(benchmark::State& state)
{
    plot_file();
    double peak = 0;
    for (auto _ : state) {
        bench_memory::reset_peak();
        QImage image = render_plain();
        benchmark::DoNotOptimize(image.constBits());
        peak = std::max(peak, bench_memory::peak_mb());
    }
    state.counters["ours_peak_mb"] = peak;
}
BENCHMARK(BM_canvas_plain_one_thread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

QString gdal_program(const char* name)
{
    const QString installed = QStandardPaths::findExecutable(name, {"/usr/bin"});
    return installed.isEmpty() ? QStandardPaths::findExecutable(name) : installed;
}

void BM_canvas_gdal_rasterize(benchmark::State& state)
{
    const QString rasterize = gdal_program("gdal_rasterize"), ogr2ogr = gdal_program("ogr2ogr");
    if (rasterize.isEmpty() || ogr2ogr.isEmpty()) {
        state.SkipWithError("gdal_rasterize or ogr2ogr (gdal-bin) is not installed");
        return;
    }
    const std::string json = scratch("canvas_bench.geojson"), shape = scratch("canvas_bench.shp");
    const std::string raw = scratch("canvas_bench_gdal.bin");
    {
        std::ofstream out(json);
        out << "{\"type\":\"FeatureCollection\",\"features\":[";
        bool first_feature = true;
        for (const ring& r : polygons()) {
            out << (first_feature ? "" : ",") << "{\"type\":\"Feature\",\"properties\":{},\"geometry\":"
                << "{\"type\":\"Polygon\",\"coordinates\":[[";
            first_feature = false;
            for (const xy_point& p : r) out << "[" << p.x << "," << p.y << "],";
            out << "[" << r.front().x << "," << r.front().y << "]]]}}";
        }
        out << "]}";
    }
    for (const char* ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) std::filesystem::remove(scratch(std::string("canvas_bench") + ext));
    QProcess convert;
    convert.start(ogr2ogr, {"-f", "ESRI Shapefile", QString::fromStdString(shape), QString::fromStdString(json)});
    if (!convert.waitForFinished(600000) || convert.exitCode() != 0) {
        state.SkipWithError("ogr2ogr failed");
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("GDAL_NUM_THREADS", "1");
    const QStringList burn_arguments = {"-q", "-at", "-burn", "255", "-init", "0", "-ot", "Byte", "-of", "ENVI",
                                        "-ts", "10000", "10000", "-te", "-1", "-1", "9999", "9999",
                                        QString::fromStdString(shape), QString::fromStdString(raw)};
    for (auto _ : state) {
        QProcess burn;
        burn.setProcessEnvironment(environment);
        burn.start(rasterize, burn_arguments);
        if (!burn.waitForFinished(600000) || burn.exitCode() != 0) {
            state.SkipWithError(("gdal_rasterize failed: " + burn.readAllStandardError().toStdString()).c_str());
            return;
        }
    }
    // gdal_rasterize's own peak, from one more run under GNU time.
    double peer_peak = 0;
    {
        const bench_memory::measured_run measured(scratch("canvas_bench_peak.txt"));
        QProcess timed;
        timed.setProcessEnvironment(environment);
        timed.start(measured.time_program(), measured.argument_list<QStringList>() << rasterize << burn_arguments);
        if (timed.waitForFinished(600000) && timed.exitCode() == 0) peer_peak = measured.peak_mb();
    }
    std::ifstream in(raw, std::ios::binary);
    std::vector<unsigned char> theirs(size_t(image_size) * image_size);
    in.read(reinterpret_cast<char*>(theirs.data()), std::streamsize(theirs.size()));
    const QImage ours = render_ours(4);
    const QImage plain = render_plain();
    // The comb lies below world y 2400 (device rows from 7599 down).
    int64_t differing = 0, burnt = 0, in_comb = 0, banded_differing = 0;
    for (int y = 0; y < image_size; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
        const auto* plain_line = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
        for (int x = 0; x < image_size; ++x) {
            banded_differing += line[x] != plain_line[x];
            const bool filled_ours = qRed(line[x]) == 0;
            const bool filled_theirs = theirs[size_t(y) * image_size + x] != 0;
            burnt += filled_theirs;
            differing += filled_ours != filled_theirs;
            if (y >= image_size - 1 - 2400) in_comb += filled_ours != filled_theirs;
        }
    }
    state.counters["burnt_pixels"] = double(burnt);
    state.counters["differing_pixels"] = double(differing);
    state.counters["differing_in_comb"] = double(in_comb);
    state.counters["banded_differing_from_single"] = double(banded_differing);
    state.counters["peer_peak_mb"] = peer_peak;
    state.counters["differing_share"] = double(differing) / (double(image_size) * image_size);
    for (const std::string& f : {json, raw, raw.substr(0, raw.size() - 4) + ".hdr"}) std::filesystem::remove(f);
}
BENCHMARK(BM_canvas_gdal_rasterize)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
