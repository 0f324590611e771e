#include "plotfile/banded_replay.h"

#include <QPainter>


#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "core/status.h"
#include "platform/system_info.h"
#include "platform/thread_policy.h"
#include "plotfile/plot_canvas.h"
#include "plotfile/plot_format.h"
#include "plotfile/text_metrics.h"

int replay_thread_count(int height, const banded_replay_job& job)
{
    const int cores = usable_cores();
    const int threads = job.threads > 0 ? std::min(job.threads, cores) : cores;
    return std::min(threads, replay_band_count(height, job));
}

int replay_band_count(int height, const banded_replay_job& job)
{
    const int by_rows = std::max(height / std::max(job.min_band_rows, 1), 1);
    const int wanted = job.bands > 0 ? job.bands : job.threads > 0 ? std::min(job.threads, usable_cores()) : usable_cores();
    return std::clamp(std::min(wanted, by_rows), 1, std::max(height, 1));
}

namespace {

struct replay_band {
    int top = 0;
    int bottom = 0;
    std::unique_ptr<vsk2can_object> renderer;
    io_error result;
    std::exception_ptr failure;
};

// rows: the picture's pixels, taken once on the calling thread (bits()
// detaches, which no two threads may do at once).
void replay_one_band(const QImage& picture, uchar* rows, const banded_replay_job& job, replay_band& band)
{
    try {
        const int width = picture.width();
        const qsizetype bytes_per_line = picture.bytesPerLine();
        if (job.background) {
            // The band's rows alone, through a picture over them.
            QImage own(rows + static_cast<qsizetype>(band.top) * bytes_per_line, width, band.bottom - band.top,
                       bytes_per_line, picture.format());
            own.fill(QColor::fromRgba(*job.background));
        }
        // A painter on the whole picture clipped to the band: its world is
        // the one a single painter has, so every drawing lands on the same
        // pixels.
        QImage whole(rows, width, picture.height(), bytes_per_line, picture.format());
        QPainter painter(&whole);
        painter.setClipRect(QRect(0, band.top, width, band.bottom - band.top));
        if (job.font) painter.setFont(*job.font);
        band.renderer->set_canvas(&painter);
        band.result = band.renderer->replay();
        band.renderer->set_canvas(nullptr);
    } catch (...) {
        band.failure = std::current_exception();
    }
}

// The first row of each band and, last, the picture's height: rows of
// equal estimated work. A row costs its clearing, one unit a pixel, and
// each polygon edge that crosses it, which the fill's scan conversion
// and spans pay for (a comb of many teeth costs far more a row than the
// open rows beside it). A solid fill drawn triangle by triangle is cut
// here, into the bands' shared triangles, and each triangle's edges are
// counted, a flat edge also by the pixels its outline paints in a row.
// Equal heights when the plot cannot be read here: the bands' own
// replays then report why.
std::vector<int> band_edges(vsk2can_object& scan, int width, int height, int count)
{
    std::vector<int> edges(static_cast<size_t>(count) + 1);
    for (int b = 0; b <= count; ++b) edges[static_cast<size_t>(b)] = static_cast<int>(int64_t(height) * b / count);
    if (count <= 1) return edges;
    constexpr double edge_cost = 5;  // pixels cleared for one edge crossing a row (measured)
    constexpr double outline_pixel_cost = 2;  // pixels cleared for one pixel of a triangle's outline (measured)
    std::vector<double> crossings(static_cast<size_t>(height) + 1, 0.0);
    const auto add_edge = [&](const device_point& a, const device_point& b, double per_row) {
        const int32_t top = std::clamp(std::min(a.y, b.y), 0, height);
        const int32_t bottom = std::clamp(std::max(a.y, b.y) + 1, 0, height);
        crossings[static_cast<size_t>(top)] += per_row;
        crossings[static_cast<size_t>(bottom)] -= per_row;
    };
    try {
        if (scan.open_plot(scan.file_name)) return edges;
        plot_record_view record;
        plot_polyfill_payload fill;
        std::string error;
        std::vector<device_point> device;
        TiTriList triangles;
        while (read_plot_record(scan, record, error) == plot_read_result::record) {
            if (record.type != plot_polyfill_type) continue;
            const size_t n = record.blob.size() / 16;
            if (n < 3) continue;
            decode_payload(record, fill);
            const bool cut = int64_t(n) > vsk2can_object::largest_polygon_call && fill.box.visible &&
                             fill.FillBackground && !scan.outline_only;
            device.resize(n);
            bool on_picture = false;
            for (size_t i = 0; i < n; ++i) {
                double xy[2];
                std::memcpy(xy, record.blob.data() + 16 * i, sizeof xy);
                device[i] = {cut ? scan.x_to_device(xy[0]) : 0, scan.y_to_device(xy[1])};
                on_picture = on_picture || (device[i].x >= 0 && device[i].x < width && device[i].y >= 0 && device[i].y < height);
            }
            // A fill with no corner on the picture may still cross it: it
            // is then cut by the bands that draw it.
            if (cut && on_picture && scan.large_fill_triangles(device, triangles)) {
                for (size_t t = 0; t + 2 < triangles.size(); t += 3)
                    for (size_t e = 0; e < 3; ++e) {
                        const device_point& a = triangles[t + e];
                        const device_point& b = triangles[t + (e + 1) % 3];
                        const double run = std::fabs(double(a.x) - b.x) / (std::fabs(double(a.y) - b.y) + 1);
                        add_edge(a, b, edge_cost + outline_pixel_cost * run);
                    }
                continue;
            }
            for (size_t i = 0; i < n; ++i) add_edge(device[(i + n - 1) % n], device[i], edge_cost);
        }
    } catch (const std::exception&) {
        return edges;
    }
    std::vector<double> work(static_cast<size_t>(height));
    double running = 0, total = 0;
    for (int y = 0; y < height; ++y) {
        running += crossings[static_cast<size_t>(y)];
        work[static_cast<size_t>(y)] = width + std::max(running, 0.0);
        total += work[static_cast<size_t>(y)];
    }
    double done = 0;
    int b = 1;
    for (int y = 0; y < height && b < count; ++y) {
        done += work[static_cast<size_t>(y)];
        while (b < count && done >= total * b / count) edges[static_cast<size_t>(b++)] = y + 1;
    }
    // Every band at least a row.
    for (int k = 1; k < count; ++k)
        edges[static_cast<size_t>(k)] = std::clamp(edges[static_cast<size_t>(k)], edges[static_cast<size_t>(k) - 1] + 1,
                                                   height - (count - k));
    return edges;
}

} // namespace

io_error replay_in_bands(QImage& picture, const banded_replay_job& job, banded_replay_outcome* outcome)
{
    if (outcome) *outcome = {};
    if (picture.isNull()) return {};
    const int height = picture.height();
    // A picture that keeps its pixels could not be drawn again from them
    // if a band needed the whole replay: it gets the whole replay alone.
    const int count = job.background ? replay_band_count(height, job) : 1;
    const auto triangles = std::make_shared<shared_fill_triangles>();
    const auto make_band = [&](int top, int bottom, bool banded) {
        replay_band band;
        band.top = top;
        band.bottom = bottom;
        // Made here: the renderer asks the screen for its pixels per inch.
        band.renderer = std::make_unique<vsk2can_object>(job.pattern_file, job.symbol_file);
        vsk2can_object& r = *band.renderer;
        if (job.prepare) job.prepare(r);
        if (r.clip_rect.top < 0) r.clip_rect = {0, 0, picture.width(), height};
        if (banded) {
            r.band_top = top;
            r.band_bottom = bottom;
            r.shared_triangles = triangles;
        }
        return band;
    };
    std::vector<int> edges;
    {
        replay_band scan = make_band(0, height, false);
        if (count > 1) scan.renderer->shared_triangles = triangles;
        edges = band_edges(*scan.renderer, picture.width(), height, count);
    }
    std::vector<replay_band> bands;
    bands.reserve(static_cast<size_t>(count));
    for (int b = 0; b < count; ++b)
        bands.push_back(make_band(edges[static_cast<size_t>(b)], edges[static_cast<size_t>(b) + 1], count > 1));
    uchar* const rows = picture.bits();  // detached here, once, before the threads share it
    // A fresh picture's pages asked of the kernel as huge pages: clearing
    // and filling 400 MB then takes 200 page faults in place of 100,000,
    // and letting it go as many unmappings. The pixels are the same.
    if (job.background) ask_huge_pages(rows, static_cast<std::size_t>(picture.sizeInBytes()));
    // The measuring font is loaded and its family registered here, on the
    // calling thread, before the bands' texts ask for them.
    if (count > 1) {
        const plot_measuring_font& measuring = plot_measuring_font::instance();
        if (measuring.ok()) measuring.family();
    }

    // The bands are taken in turn; the calling thread starts with the top.
    std::atomic<bool> aborted{status_aborted()};
    std::atomic<int> next_band{1};
    const auto take_bands = [&] {
        for (int b; (b = next_band.fetch_add(1)) < count;) replay_one_band(picture, rows, job, bands[static_cast<size_t>(b)]);
    };
    std::vector<std::thread> workers;
    const int threads = std::min(replay_thread_count(height, job), count);
    workers.reserve(static_cast<size_t>(std::max(threads - 1, 0)));
    for (int t = 1; t < threads; ++t)
        workers.emplace_back([&] {
            status_worker_scope quiet(&aborted);
            take_bands();
        });
    replay_one_band(picture, rows, job, bands.front());
    if (status_aborted()) aborted = true;
    {
        // The calling thread's later bands report nothing either: one
        // replay's messages, as a single replay gives.
        status_worker_scope quiet(&aborted);
        take_bands();
    }
    for (std::thread& w : workers) w.join();
    if (outcome) outcome->bands = count;

    bool whole_again = false;
    for (replay_band& band : bands) {
        if (band.failure) std::rethrow_exception(band.failure);
        if (band.result) return band.result;
        whole_again = whole_again || band.renderer->band_needs_whole_replay;
    }
    if (whole_again && !aborted) {
        replay_band whole = make_band(0, height, false);
        {
            status_worker_scope quiet(&aborted);
            replay_one_band(picture, rows, job, whole);
        }
        if (whole.failure) std::rethrow_exception(whole.failure);
        if (outcome) outcome->replayed_whole = true;
        return whole.result;
    }
    return {};
}
