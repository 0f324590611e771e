#include "plotfile/banded_replay.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "core/status.h"
#include "platform/thread_policy.h"
#include "plotfile/plot_canvas.h"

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
        const int width = picture.width(), bytes_per_line = static_cast<int>(picture.bytesPerLine());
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

} // namespace

io_error replay_in_bands(QImage& picture, const banded_replay_job& job, banded_replay_outcome* outcome)
{
    if (outcome) *outcome = {};
    if (picture.isNull()) return {};
    const int height = picture.height();
    // A picture that keeps its pixels could not be drawn again from them
    // if a band needed the whole replay: it gets the whole replay alone.
    const int count = job.background ? replay_band_count(height, job) : 1;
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
        }
        return band;
    };
    std::vector<replay_band> bands;
    bands.reserve(static_cast<size_t>(count));
    for (int b = 0; b < count; ++b)
        bands.push_back(make_band(static_cast<int>(int64_t(height) * b / count),
                                  static_cast<int>(int64_t(height) * (b + 1) / count), count > 1));
    uchar* const rows = picture.bits();  // detached here, once, before the threads share it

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
