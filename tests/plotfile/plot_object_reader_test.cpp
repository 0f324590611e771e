// Loading plot files into object lists and saving them again: every
// record kind the writer makes comes back as the same record, and damaged
// or odd files are read as far as they are sound.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/services.h"
#include "plotfile/fill_objects.h"
#include "plotfile/line_objects.h"
#include "plotfile/plot_object_reader.h"
#include "plotfile/shape_objects.h"
#include "plotfile/table_objects.h"
#include "plotfile/text_object.h"
#include "tests/plotfile/plot_objects_test_support.h"

using namespace plot_objects_test;
namespace fs = std::filesystem;

namespace {

// Writes plot files, sound, odd or damaged, loads them into object lists and compares objects,
// layers, extents and errors with what was written. Files come from the plot writer, from raw
// records passed through it, or from bytes patched by hand. Most loads go through the list's
// LoadFromFile, which returns the damage as an io_error and keeps the objects read before it.
// Round trips are compared record by record and also through a separate Python decoder. The
// fixture points the global program folder at the source tree before each test and supplies a
// folder for the files.
struct ObjectReader : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        program_folder = source_root();  // the error table of the source tree
        folder = test_env::make_folder("object_plots");
    }
    std::string path(const std::string& name) const { return folder + name; }
};

// A plot with the writer's start and then the given raw records.
struct raw_record {
    uint16_t type;
    // Must stay within 65535 bytes, because the writer is given its length as a 16-bit number.
    std::string payload;
    // Written straight after the payload. Nothing here copies its length into the payload, so
    // whoever builds the record must set the blob size to match.
    std::string blob;
};

// The records are passed on unchecked, which lets a test store kinds and contents that the object
// classes would not write themselves. The writer still supplies a valid start, so a load gets as
// far as these records.
void write_raw_plot(const std::string& file, const std::vector<raw_record>& records)
{
    g_primal_object w(pattern_file(), symbol_file());
    w.begin_plot(file);
    for (const raw_record& r : records) {
        w.write_record(r.type, r.payload.data(), static_cast<uint16_t>(r.payload.size()));
        // The blob has to follow its own record directly, as the reader looks for it right behind
        // the payload.
        if (!r.blob.empty()) w.write_stream(r.blob);
    }
    w.finish();
}

template <typename P>
std::string bytes_of(const P& p)
{
    return encode_payload(p);
}

// Copies the points as they lie in memory, 16 bytes each, so two points give a 32-byte blob. This
// relies on xy_point being two doubles with no padding.
std::string points_blob(const std::vector<xy_point>& points)
{
    return std::string(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(xy_point));
}

// Sets just the two ends; the layer and the other fields keep the payload's defaults unless the
// caller changes them afterwards.
plot_line_payload a_line(double x1, double y1, double x2, double y2)
{
    plot_line_payload p;
    p.x1 = x1;
    p.y1 = y1;
    p.x2 = x2;
    p.y2 = y2;
    return p;
}

// The record types of a file as the outside decoder (decode_plot.py,
// written from the format's tables) reads them; fails on its error.
std::vector<uint16_t> types_by_outside_decoder(const std::string& plot)
{
    QProcess python;
    const std::string script = source_root() + "tests/plotfile/decode_plot.py";
    // The arguments go as a list and not as one command line, so paths with spaces need no
    // quoting.
    python.start("python3", {QString::fromStdString(script), QString::fromStdString(plot)});
    std::vector<uint16_t> types;
    // Covers a python3 that does not start, a run over 60 seconds and a non-zero exit. The empty
    // result then fails the caller's comparison as well.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "decode_plot.py failed: " << python.readAllStandardError().toStdString();
        return types;
    }
    const QJsonObject decoded = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // Does not stop the function, so the records decoded before the error are still returned and
    // show how far it got.
    EXPECT_TRUE(decoded["error"].isNull()) << decoded["error"].toString().toStdString();
    for (const QJsonValue& r : decoded["records"].toArray()) types.push_back(static_cast<uint16_t>(r["type"].toInt()));
    return types;
}

} // namespace

TEST_F(ObjectReader, EveryRecordKindSavesAsTheRecordItWasReadFrom)
{
    const std::string original = path("every_kind.vs6");
    const std::string saved = path("every_kind_saved.vs6");
    const sample_layers layers = write_every_kind(original);

    list_with_tree l;
    // The false asks for a fresh load; true would append to what the list holds.
    ASSERT_FALSE(l.list.LoadFromFile(original, false).failed());
    ASSERT_TRUE(l.list.SaveToFile(saved));

    // Not const, because the loop below changes these records into the form that saving is
    // expected to give.
    std::vector<stored_record> before = walk(original);
    const std::vector<stored_record> after = walk(saved);

    // Every kind but the signature is in the sample.
    std::map<uint16_t, int> kinds;
    for (const stored_record& r : before) ++kinds[r.type];
    // Goes through the table of known kinds, so a kind added there without a sample makes this
    // test fail. The signature is left out because the walk does not return it.
    for (const plot_record_kind& k : plot_record_kinds) {
        if (k.type != plot_signature_type) {
            // Indexing the map gives 0 for a kind that was not met, so a missing kind fails the
            // comparison rather than the lookup.
            EXPECT_GT(kinds[k.type], 0) << k.name << " is missing from the sample";
        }
    }

    // What saving normalises: a layer's reserved byte is written as 0,
    // and a polygon drops a closing vertex equal to its first.
    int normalised = 0;
    for (stored_record& r : before) {
        // Counts a layer only if its reserved byte is not already 0, so the sample must hold one
        // for the total below to come out.
        if (r.type == plot_layer_type && r.payload[offsetof(plot_layer_payload, reserved)] != 0) {
            r.payload[offsetof(plot_layer_payload, reserved)] = 0;
            ++normalised;
        }
        if (r.type == plot_polyfill_type) {
            uint64_t blob_size = 0;
            std::memcpy(&blob_size, r.payload.data() + payload_offset<plot_polyfill_payload>(&plot_polyfill_payload::blob_size), sizeof blob_size);
            // The field must say 80 bytes, five points, before the offsets 0 and 64 below can
            // stand for the first and last vertex.
            ASSERT_EQ(blob_size, 5 * sizeof(xy_point));
            EXPECT_EQ(r.blob.substr(0, 16), r.blob.substr(64, 16)) << "the sample's polygon is closed";
            // Takes off one point, 80 to 64 bytes. The size in the payload and the blob itself
            // must shrink together, as both are compared later.
            blob_size -= sizeof(xy_point);
            std::memcpy(r.payload.data() + payload_offset<plot_polyfill_payload>(&plot_polyfill_payload::blob_size), &blob_size, sizeof blob_size);
            r.blob.resize(blob_size);
            ++normalised;
        }
    }
    // One layer and one polygon. Fewer would mean that the sample no longer exercises these two
    // changes.
    EXPECT_EQ(normalised, 2);

    // Stops the test on a mismatch, since the loop indexes both vectors with one counter.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // Gives null for a type that is not in the table, hence the "?" in the label.
        const plot_record_kind* k = find_plot_record_kind(before[i].type);
        const std::string what = std::string("record ") + std::to_string(i) + " (" + (k ? k->name : "?") + ")";
        EXPECT_EQ(after[i].type, before[i].type) << what;
        EXPECT_EQ(after[i].payload, before[i].payload) << what;
        EXPECT_EQ(after[i].blob, before[i].blob) << what;
    }

    // The outside decoder reads the saved file whole, record by record.
    std::vector<uint16_t> types{plot_signature_type};
    // The decoder lists the signature as a record and the walk does not, so it is put in front by
    // hand.
    for (const stored_record& r : after) types.push_back(r.type);
    EXPECT_EQ(types_by_outside_decoder(saved), types);

    // The layers in the tree, "Default" first, with their check marks.
    ASSERT_EQ(l.tree.count(), 3);
    EXPECT_EQ(l.tree.node(0).name, "Default");
    EXPECT_EQ(l.tree.node(1).id, layers.geology);
    EXPECT_TRUE(l.tree.node(1).checked);
    EXPECT_EQ(l.tree.node(2).name, "Hidden layer");
    EXPECT_FALSE(l.tree.node(2).checked);
    // Loading leaves the first node selected, not the layer read last.
    EXPECT_EQ(l.tree.selected(), 0);
}

TEST_F(ObjectReader, ObjectsKeepTheirKindsFlagsAndLayers)
{
    const std::string plot = path("kinds.vs6");
    const sample_layers layers = write_every_kind(plot);
    list_with_tree l;
    l.list.LoadFromFile(plot, false);
    std::vector<std::string> names;
    for (int i = 0; i < l.list.Count(); ++i) names.push_back(l.list.GetItem(i)->ClassName());
    // In file order, which the numbered lookups below depend on: index 9 is the second scale bar,
    // 14 the text table. A change to the sample's order has to be followed in both places.
    const std::vector<std::string> expected = {
        "TVSTriangleFill", "TVSQuadFill",  "TVSPolyfill",  "TVsText",    "TVsText",
        "TVsText",         "TVSCircle",    "TVSPatternLegend", "TVSScalebar", "TVSScalebar",
        "TVSSymbol",       "TVSRaster",    "TVSLine",      "TVSPolyline", "TVSTextTable",
        "TVSGrid",         "TVSColorFill", "TVSColorLegend", "TVSRectangle"};
    EXPECT_EQ(names, expected);

    EXPECT_EQ(l.list.GetItem(0)->Layer, layers.geology) << "a triangle fill keeps its layer";
    // The file stores five vertices and the object keeps four.
    EXPECT_EQ(l.list.GetItem(2)->Count, 4) << "the polygon without its closing vertex";
    EXPECT_FALSE(l.list.GetItem(5)->Visible) << "the hidden text";
    EXPECT_FALSE(l.list.GetItem(9)->Visible) << "a hidden scale bar stays hidden";
    EXPECT_TRUE(l.list.GetItem(8)->Visible);
    EXPECT_EQ(l.list.GetItem(13)->Layer, layers.geology);
    EXPECT_EQ(l.list.GetItem(15)->Layer, layers.hidden);
    auto* table = dynamic_cast<TVSTextTable*>(l.list.GetItem(14));
    // The cast gives null if another kind stands at this index, and the test stops before using
    // it.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Rows->Count(), 2);
    auto* raster = dynamic_cast<TVSRaster*>(l.list.GetItem(11));
    ASSERT_NE(raster, nullptr);
    // A PNG file starts with the byte 0x89 and then these three letters, so the check begins at
    // position 1.
    EXPECT_EQ(raster->Image.substr(1, 3), "PNG");
    auto* fill = dynamic_cast<TVSColorFill*>(l.list.GetItem(16));
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->TriangleCount, 2);
    EXPECT_EQ(fill->Bounds, (world_rect{70, 140, 120, 110}));
}

TEST_F(ObjectReader, LoadingLeavesTheFileAsItWas)
{
    const std::string plot = path("untouched.vs6");
    write_every_kind(plot);
    const std::string bytes = test_env::read_file(plot);
    // Sets the time back an hour, so a rewrite would show even where the file system keeps coarse
    // times or the bytes came out the same.
    const auto old_time = fs::last_write_time(plot) - std::chrono::hours(1);
    fs::last_write_time(plot, old_time);
    {
        // The list is destroyed at the end of this block, so a write made while it is torn down
        // would be caught too.
        list_with_tree l;
        l.list.LoadFromFile(plot, false);
    }
    EXPECT_EQ(test_env::read_file(plot), bytes);
    EXPECT_EQ(fs::last_write_time(plot), old_time);
}

TEST_F(ObjectReader, AFileOfOnlyTheStartIsAnEmptyListWithTheFilesExtents)
{
    const std::string plot = path("empty.vs6");
    {
        g_primal_object w(pattern_file(), symbol_file());
        w.begin_plot(plot);
        // Assigned after begin_plot and still found in the file, so the writer takes up the
        // extents no earlier than this. The order is minimum then maximum for X, Y and Z.
        w.extents = {-5, 50, -7, 70, 1, 2, {}};
        w.finish();
    }
    list_with_tree l;
    // Set up before the load so that its texts are captured; "Emptying" is the one that a plain
    // Clear leaves out.
    status_capture status;
    l.list.LoadFromFile(plot, false);
    EXPECT_EQ(l.list.Count(), 0);
    EXPECT_EQ(l.list.XMin, -5);
    EXPECT_EQ(l.list.XMax, 50);
    EXPECT_EQ(l.list.YMin, -7);
    EXPECT_EQ(l.list.YMax, 70);
    EXPECT_EQ(l.list.ZMin, 1);
    EXPECT_EQ(l.list.ZMax, 2);
    EXPECT_TRUE(status.panel.saw("Scaling Graphic ..."));
    EXPECT_TRUE(status.panel.saw("File = " + plot));
    EXPECT_TRUE(status.panel.saw("Emptying the graphics buffer..."));
}

TEST_F(ObjectReader, RecordsThatMakeNoObjectAreSkippedAndTheNextIsRead)
{
    plot_polyline_payload polyline;
    // Room for a single point, too few to make a polyline.
    polyline.blob_size = 16;
    plot_polyfill_payload polygon;
    // 55 bytes in all. Dividing by 16 gives three whole points, and the other 7 must be passed
    // over so that the next record starts in the right place.
    polygon.blob_size = 3 * 16 + 7;  // three points and seven stray bytes
    plot_pattern_legend_payload legend;  // blob 0
    plot_text_table_payload table;
    plot_raster_payload raster;
    plot_color_fill_payload colour_fill;
    plot_triangle_fill_payload flat;  // two equal consecutive corners
    flat.x1 = 1;
    flat.y1 = 1;
    flat.x2 = 1;
    flat.y2 = 1;
    flat.x3 = 5;
    flat.y3 = 9;
    // Lines stand between the records that make nothing. A reader that stepped too far or not far
    // enough over one of them would lose the next line. Raster, colour fill and triangle come in a
    // row, so several skips in succession are covered too.
    std::vector<raw_record> records = {
        {plot_polyline_type, bytes_of(polyline), points_blob({{1, 1}})},
        {plot_line_type, bytes_of(a_line(0, 0, 1, 1)), ""},
        {plot_polyfill_type, bytes_of(polygon), points_blob({{0, 0}, {4, 0}, {0, 3}}) + "1234567"},
        {plot_pattern_legend_type, bytes_of(legend), ""},
        {plot_line_type, bytes_of(a_line(0, 0, 2, 2)), ""},
        {plot_text_table_type, bytes_of(table), ""},
        {plot_line_type, bytes_of(a_line(0, 0, 3, 3)), ""},
        {plot_raster_type, bytes_of(raster), ""},
        {plot_color_fill_type, bytes_of(colour_fill), ""},
        {plot_triangle_fill_type, bytes_of(flat), ""},
        {plot_line_type, bytes_of(a_line(0, 0, 4, 4)), ""},
    };
    const std::string plot = path("skips.vs6");
    write_raw_plot(plot, records);
    list_with_tree l;
    l.list.LoadFromFile(plot, false);
    std::vector<std::string> kinds;
    for (int i = 0; i < l.list.Count(); ++i) kinds.push_back(l.list.GetItem(i)->ClassName());
    EXPECT_EQ(kinds, (std::vector<std::string>{"TVSLine", "TVSPolyfill", "TVSLine", "TVSLine", "TVSLine"}));
    ASSERT_EQ(l.list.Count(), 5);
    EXPECT_EQ(l.list.GetItem(1)->Count, 3) << "the stray bytes are no point";
    // The lines end at x = 1, 2, 3 and 4, so this identifies the last object as the last line of
    // the file.
    EXPECT_EQ(l.list.GetItem(4)->GetPoint(1).x, 4);
}

TEST_F(ObjectReader, UnknownRecordKindsAreNamedAndSkipped)
{
    std::vector<raw_record> records;
    // Includes both ends of the 16-bit range, 0 and 65535.
    const std::vector<uint16_t> unknown = {0, 5, 10, 12, 33, 50, 399, 401, 65535};
    for (uint16_t t : unknown) {
        // The contents mean nothing; the reader has just the record's length to find the next one
        // by.
        records.push_back({t, std::string(9, 'x'), ""});
        records.push_back({plot_line_type, bytes_of(a_line(0, 0, t + 1.0, 1)), ""});
    }
    const std::string plot = path("unknown.vs6");
    write_raw_plot(plot, records);
    list_with_tree l;
    status_capture status;
    l.list.LoadFromFile(plot, false);
    ASSERT_EQ(l.list.Count(), static_cast<int>(unknown.size())) << "every line after an unknown record is read";
    for (uint16_t t : unknown) EXPECT_TRUE(status.panel.saw("Undefined record = " + std::to_string(t))) << t;
}

TEST_F(ObjectReader, RepeatedLayersAreAddedOnce)
{
    plot_layer_payload a;
    a.id = 77;
    a.name.set("Wells");
    // Starts as a copy and differs in the case of its name alone, so it counts as the same layer.
    plot_layer_payload same_other_case = a;
    same_other_case.name.set("WELLS");
    plot_layer_payload other_id = a;
    // Same name but another id, which makes it a layer of its own.
    other_id.id = 78;
    const std::string plot = path("layers.vs6");
    plot_line_payload on_wells = a_line(0, 0, 1, 1);
    on_wells.layer = 77;
    write_raw_plot(plot, {{plot_layer_type, bytes_of(a), ""},
                          {plot_layer_type, bytes_of(same_other_case), ""},
                          {plot_layer_type, bytes_of(other_id), ""},
                          {plot_line_type, bytes_of(on_wells), ""}});
    list_with_tree l;
    l.list.LoadFromFile(plot, false);
    // "Default" from the writer's start, then 77 and 78; the copy in capitals added no node.
    ASSERT_EQ(l.tree.count(), 3);
    EXPECT_EQ(l.tree.node(1).id, 77);
    EXPECT_EQ(l.tree.node(2).id, 78);
    ASSERT_EQ(l.list.Count(), 1);
    EXPECT_EQ(l.list.GetItem(0)->Layer, 77);

    // Appending the same file adds its objects to the layers that exist.
    l.list.LoadFromFile(plot, true);
    // The objects double from one to two while the tree stays at three, because each layer in the
    // file is matched with one already there.
    EXPECT_EQ(l.tree.count(), 3);
    EXPECT_EQ(l.list.Count(), 2);
}

TEST_F(ObjectReader, DamagedFilesAreReadAsFarAsTheyAreSound)
{
    const std::string good = path("good.vs6");
    write_every_kind(good);
    const std::string bytes = test_env::read_file(good);

    // The offset of the polyline record (it has a blob).
    file_object f;
    // Walks the file with the low-level reader to find the offset, so the damage below lands in
    // the right record even if those before it change in number or size.
    f.file_name = good;
    f.load();
    // The records are read from behind the signature, so the walk has to step over it first.
    skip_plot_signature(f);
    plot_record_view view;
    std::string error;
    uint64_t polyline_at = 0;
    int before_polyline = 0;  // objects before it
    while (read_plot_record(f, view, error) == plot_read_result::record) {
        if (view.type == plot_polyline_type) {
            polyline_at = view.offset;
            break;
        }
        // Layers and extents make no list object; the other records before the polyline make one
        // each, so this is the count expected to survive.
        if (view.type != plot_layer_type && view.type != plot_extents_type) ++before_polyline;
    }
    // The signature stands at the start of the file, so 0 can only mean that no polyline was
    // found.
    ASSERT_GT(polyline_at, 0u);

    // Holds a whole damaged file and the words its message must contain, so a refusal for a
    // different reason fails the case.
    struct damage_case {
        std::string name;
        std::string bytes;
        std::string message_part;
    };
    std::string oversized = bytes;
    // 2^40 bytes, far more than the file holds but still positive as a signed number, unlike the
    // next case.
    const uint64_t huge = 1ull << 40;
    std::memcpy(oversized.data() + polyline_at + plot_record_header_size + 330, &huge, sizeof huge);
    std::string negative = bytes;
    // All 64 bits set, which reads as 2^64 - 1 when taken as unsigned, above the limit of 2^63.
    const int64_t minus_one = -1;
    std::memcpy(negative.data() + polyline_at + plot_record_header_size + 330, &minus_one, sizeof minus_one);
    std::string short_payload = bytes;
    // The blob size takes bytes 330 to 337, so a payload of 100 bytes ends long before it.
    const uint16_t too_short = 100;  // the blob size lies at 330
    // The payload length follows the two-byte type in the record header, hence the offset of 2.
    std::memcpy(short_payload.data() + polyline_at + 2, &too_short, sizeof too_short);
    // The first cut keeps the header, 387 payload bytes and 20 bytes of the blob. The second
    // leaves three bytes of the header, the type and half of the length. The other three keep the
    // file's size and change one field each.
    const std::vector<damage_case> cases = {
        {"truncated in the polyline's blob", bytes.substr(0, polyline_at + plot_record_header_size + 387 + 20),
         "runs past the end"},
        {"truncated in the polyline's header", bytes.substr(0, polyline_at + 3), "cut short"},
        {"an oversized blob size", oversized, "runs past the end"},
        {"a blob size that is negative as a signed number", negative, "more than 2^63"},
        {"a payload too short for its blob size", short_payload, "too short to hold its blob size"},
    };
    for (const damage_case& c : cases) {
        const std::string file = path("damaged.vs6");
        test_env::write_file(file, c.bytes);
        message_scope messages;
        list_with_tree l;
        // Runs the reader by itself first, to show that the error is its own and that LoadFromFile
        // passes the same text on.
        TVskReader reader(pattern_file(), symbol_file());
        reader.file_name = file;
        // The reader fills a list it does not own, so what it added can still be counted after the
        // error.
        reader.Target = &l.list;
        const io_error damage = reader.Read();
        EXPECT_EQ(damage.code, io_error_code::bad_format) << c.name;
        EXPECT_NE(damage.text.find(c.message_part), std::string::npos) << c.name << ": " << damage.text;
        EXPECT_NE(damage.text.find(file), std::string::npos) << c.name << ": the message names the file";
        EXPECT_TRUE(messages.messages.empty()) << c.name << ": the reader shows nothing itself";
        // Loading the list, the damage comes back with that text and
        // nothing is shown.
        list_with_tree loaded;
        const io_error loaded_damage = loaded.list.LoadFromFile(file, false);
        EXPECT_EQ(loaded_damage.code, io_error_code::bad_format) << c.name;
        EXPECT_EQ(loaded_damage.text, damage.text) << c.name;
        EXPECT_TRUE(messages.messages.empty()) << c.name;
        // Damage ends the reading but does not empty the list: what came before the polyline is
        // kept.
        EXPECT_EQ(loaded.list.Count(), before_polyline) << c.name << ": the objects before the damage stay";
        EXPECT_EQ(l.list.Count(), before_polyline) << c.name << ": the objects before the damage stay";
    }
}

TEST_F(ObjectReader, AFileWithoutExtentsIsRefusedWithError1033)
{
    const std::string plot = path("no_extents.vs6");
    // The lengths are given because the bytes contain zeros, at which a string built from a bare
    // literal would end.
    std::string bytes = std::string("\0\0\x08\0", 4) + std::string("OV32F\0\0\0", 8);
    bytes += std::string("\x2b\0\x5e\0", 4) + bytes_of(a_line(0, 0, 1, 1));  // a line where the extents belong
    test_env::write_file(plot, bytes);
    message_scope messages;
    list_with_tree l;
    const io_error refused = l.list.LoadFromFile(plot, false);
    EXPECT_EQ(refused.code, io_error_code::bad_format);
    EXPECT_NE(refused.text.find(plot), std::string::npos);
    EXPECT_EQ(l.list.Count(), 0);
    EXPECT_TRUE(messages.messages.empty());
    // The flag must be cleared on the way out of a refused load too, or the list would go on
    // looking busy.
    EXPECT_FALSE(l.list.Loading);
}

TEST_F(ObjectReader, AMissingFileIsAnErrorNamingItAndClearsLoading)
{
    list_with_tree l;
    const io_error missing = l.list.LoadFromFile(path("nowhere.vs6"), false);
    // A file that cannot be opened has its own code, apart from the bad_format of damaged
    // contents.
    EXPECT_EQ(missing.code, io_error_code::cannot_read);
    EXPECT_NE(missing.text.find("nowhere.vs6"), std::string::npos);
    EXPECT_FALSE(l.list.Loading);
}

namespace {

// The window's event pump, where a click on Cancel arrives: it aborts as
// soon as the gauge has moved.
struct moving_gauge : status_gauge {
    // Keeps the last percentage set, which tells the event pump whether the load has made
    // progress.
    int shown = 0;
    int position() const override { return shown; }
    void set_position(int percent) override { shown = percent; }
    void repaint_now() override {}
};
// The pump function takes no arguments, so the gauge reaches it through this pointer. It must be
// cleared before the gauge goes out of scope.
moving_gauge* pumped_gauge = nullptr;
void cancel_when_moved()
{
    // Waits for progress above 0, so at least one record has been read before the abort. Both
    // pointers are tested because the pump may run with no gauge or monitor set.
    if (pumped_gauge && pumped_gauge->shown > 0 && current_status_monitor)
        current_status_monitor->SetState(TStatusState::aborted);
}

} // namespace

TEST_F(ObjectReader, AnAbortStopsAfterTheCurrentRecordAndKeepsWhatWasRead)
{
    std::vector<raw_record> records;
    // Line number n ends at x = n, so the last object read shows how many lines should be in the
    // list.
    for (int i = 0; i < 50; ++i) records.push_back({plot_line_type, bytes_of(a_line(0, 0, i + 1.0, 1)), ""});
    const std::string plot = path("abort.vs6");
    write_raw_plot(plot, records);
    status_capture status;
    moving_gauge gauge;
    // Attached before the load, as the pump watches this gauge to choose its moment.
    status.monitor.SetGauge(&gauge);
    pumped_gauge = &gauge;
    core_hooks().event_pump = cancel_when_moved;
    list_with_tree l;
    l.list.LoadFromFile(plot, false);
    // The hook is global, so it is taken out before the checks; left in place it would run during
    // later tests.
    core_hooks().event_pump = nullptr;
    pumped_gauge = nullptr;
    EXPECT_GT(l.list.Count(), 0);
    EXPECT_LT(l.list.Count(), 10) << "reading stopped at the first tenth";
    // Reading n lines in order without a gap leaves the last one ending at x = n, which is the
    // list's count.
    EXPECT_EQ(l.list.GetItem(l.list.Count() - 1)->GetPoint(1).x, l.list.Count()) << "in file order";
    EXPECT_FALSE(l.list.Loading);
}
