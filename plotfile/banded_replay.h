#pragma once
// A plot replayed onto a picture in horizontal bands, one thread a band.
//
// Each band has its own canvas renderer, set up as a single renderer on
// the whole picture would be, and its own painter on the picture clipped
// to the band's rows: every band replays the whole plot in the plot's
// order, so a later drawing covers an earlier one within a band just as
// it does in one replay, and the pixels are those one replay would paint.
// A band thread clears its own rows to the background before it draws, so
// the pages of a fresh picture are first touched by the thread that fills
// them, side by side.
//
// The band on the calling thread keeps the status line (its messages,
// progress and Cancel); the other bands report nothing and stop when
// that band has seen a Cancel.
#include <functional>
#include <optional>
#include <string>

#include <QFont>
#include <QImage>

#include "core/io_error.h"

class vsk2can_object;

struct banded_replay_job {
    std::string pattern_file;
    std::string symbol_file;
    // Sets up one band's renderer (file, window, scales, options) before
    // its replay; called on the calling thread, once a band. The clip
    // rectangle, when left to come from the canvas, becomes the whole
    // picture (what an unclipped painter on it gives).
    std::function<void(vsk2can_object&)> prepare;
    // The painters' font, when the replay wants one set beforehand.
    std::optional<QFont> font;
    // The colour the picture is cleared to before the replay; none keeps
    // the pixels it holds, and the plot is then replayed as one band.
    std::optional<QRgb> background;
    // 0 takes the cores this process may run on; never more than those.
    int threads = 0;
    // 0 makes one band a thread; more bands than threads are taken by the
    // threads in turn, top band first.
    int bands = 0;
    // Bands are never made lower than this: a low band saves less fill
    // work than its own replay of the plot costs.
    int min_band_rows = 512;
};

// The number of bands a picture of this height is cut into, and the
// threads that replay them.
int replay_band_count(int height, const banded_replay_job& job);
int replay_thread_count(int height, const banded_replay_job& job);

// How a banded replay went.
struct banded_replay_outcome {
    int bands = 0;
    // A band met a drawing whose pixels a clip at its edge could change,
    // and the plot was replayed once more onto the whole picture.
    bool replayed_whole = false;
};

// Replays the plot onto the picture (any format a QPainter paints on) as
// the job says. The first band's error in band order is returned; a file
// that cannot be read raises std::runtime_error as a single replay does.
// One band is one replay, its painter clipped to the whole picture (the
// painter's fills then skip work an unclipped painter does, and paint
// the same pixels).
io_error replay_in_bands(QImage& picture, const banded_replay_job& job, banded_replay_outcome* outcome = nullptr);
