// Fuzz target of the plot-file reading path: the bytes are written to a
// file, loaded whole as a reader loads a plot, checked for a signature,
// and walked record by record: the extents record, every payload decoded
// into the block of its kind, every blob taken element by element. Any
// input must end in a clean end of file or a reported damage. The same
// file is then loaded into a plot object list, as the plot window opens
// a plot, and its objects are measured, hit and moved; it is replayed
// through the primitive sinks, as the plot window draws a plot; and it is
// replayed through the canvas renderer onto a small bitmap and onto the
// EMF and WMF metafile devices, as the image and metafile exports draw.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "fuzz/fuzz_scratch.h"
#include "plotfile/metafile_device.h"
#include "plotfile/plot_canvas.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_object_list.h"
#include "plotfile/plot_writer.h"
#include "plotfile/record_file.h"

namespace {

const std::string& scratch_file()
{
    // The name outlives the exit handler that removes its file.
    static const std::string& name = *new std::string(fuzz_scratch_path("ov_fuzz_plot"));
    static const bool removed_at_exit = [] { return std::atexit([] { std::remove(name.c_str()); }) == 0; }();
    (void)removed_at_exit;
    return name;
}

// A block that holds the payload of every kind, for the raw decoding
// (the object list and the replay below decode every kind by its fields).
constexpr size_t largest_payload = [] {
    size_t largest = 0;
    for (const plot_record_kind& k : plot_record_kinds) largest = std::max<size_t>(largest, k.payload_size);
    return largest;
}();

volatile uint64_t sink;

void touch_blob(const plot_record_view& record)
{
    const size_t element = record.kind->blob_element_size;
    uint64_t sum = 0;
    for (size_t at = 0; element > 0 && at + element <= record.blob.size(); at += element)
        sum += static_cast<unsigned char>(record.blob[at]) + static_cast<unsigned char>(record.blob[at + element - 1]);
    if (record.type == plot_text_table_type || record.type == plot_pattern_legend_type) {
        // Short strings inside the elements: their length byte may say
        // anything, the text never reaches beyond its 255 bytes.
        for (size_t at = 0; at + element <= record.blob.size(); at += element) {
            short_string255 s;
            std::memcpy(&s, record.blob.data() + at + (record.type == plot_text_table_type ? 256 : 36), sizeof s);
            sum += s.str().size();
        }
    }
    sink = sum;
}

// The canvas renderer over the scratch file onto the painter, one inch to
// ten plot units at 96 pixels an inch.
void replay_onto(QPainter& painter, int height)
{
    vsk2can_object renderer(OV_SOURCE_DIR "/System/ov_pat.pat", OV_SOURCE_DIR "/System/ov_sym.sym");
    renderer.set_canvas(&painter);
    renderer.file_name = scratch_file();
    renderer.horizontal_scale = renderer.vertical_scale = 10;
    renderer.device_height = height;
    renderer.replay();
}

} // namespace

// Texts are drawn with fonts: a GUI application on the offscreen platform,
// made once for the run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz_plot_file";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics may already be gone.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        sink = read_plot_signature(scratch_file()).size();
        file_object file;
        file.file_name = scratch_file();
        file.load();
        if (file.size() != size) __builtin_trap();
        plot_extents_payload extents;
        if (!read_plot_start(file, extents)) return 0;
        plot_record_view record;
        std::string error;
        uint64_t last = file.position();
        for (;;) {
            const plot_read_result result = read_plot_record(file, record, error);
            if (result != plot_read_result::record) break;
            if (file.position() <= last || file.position() > file.size()) __builtin_trap();  // always moves on
            last = file.position();
            if (record.kind == nullptr) continue;
            char block[largest_payload];
            decode_payload_bytes(record.payload, block, record.kind->payload_size);
            if (record.type == plot_text_type) {
                plot_text_payload text;
                decode_payload(record, text);
                sink = text.Text.size();
            }
            if (record.kind->blob_size_offset >= 0) touch_blob(record);
        }
    } catch (const std::runtime_error&) {
    }
    try {
        plot_layer_tree tree;
        TVskList list(true);
        list.LayerTree = &tree;
        list.pattern_file = OV_SOURCE_DIR "/System/ov_pat.pat";
        list.symbol_file = OV_SOURCE_DIR "/System/ov_sym.sym";
        list.LoadFromFile(scratch_file(), false);
        double x0, y0, x1, y1;
        list.ComputeExtents(x0, y0, x1, y1);
        for (int i = 0; i < list.Count(); ++i) {
            TVSBase* o = list.GetItem(i);
            sink = o->HitTest(x0, y0) + o->HitHandle(1, 1, x1, y1) + o->IsEmpty();
            o->EndMove(1, -1);
        }
    } catch (const std::runtime_error&) {
    }
    try {
        g_primal_object replayer(OV_SOURCE_DIR "/System/ov_pat.pat", OV_SOURCE_DIR "/System/ov_sym.sym");
        replayer.file_name = scratch_file();
        replayer.replay();
    } catch (const std::runtime_error&) {
    }
    try {
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(0xFFFFFFFFu);
        QPainter painter(&image);
        replay_onto(painter, image.height());
    } catch (const std::runtime_error&) {
    }
    for (const metafile_kind kind : {metafile_kind::emf, metafile_kind::wmf}) {
        try {
            metafile_device device(kind, 64, 48);
            {
                QPainter painter(&device);
                painter.setClipRect(0, 0, 64, 48);
                replay_onto(painter, 48);
            }
            sink = device.bytes().size();
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
