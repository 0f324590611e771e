// Shapefiles: what our writer writes is read back by pyshp and GDAL's
// ogrinfo (geometry, z, boxes, record and index lengths, attributes); the
// reader and the SHAPE2VSK conversion take fixtures written by pyshp and
// ogr2ogr, and the plots they write are read back by the outside plot
// decoder (tests/plotfile/decode_plot.py); damaged files give errors that
// name the file and the record.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "platform/dbase_table.h"
#include "plotwindow/shapefile_reader.h"
#include "core/shapefile_writer.h"
#include "tests/plotwindow/plotwindow_test_support.h"
#include "tests/support/test_env.h"
#include "tests/support/file_size_limit.h"

namespace fs = std::filesystem;

namespace {

using plotwindow_test::test_folder;
using test_env::source_root;

// Parses whatever the command prints as one JSON object. EXPECT is used because the function
// returns a value. When the output is not an object, the test is marked failed with the command
// and its output shown, and the caller goes on with an empty object whose lookups give 0 or empty
// arrays.
QJsonObject run_json(const std::string& command)
{
    const std::string json = test_env::command_output(command);
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    EXPECT_TRUE(doc.isObject()) << command << "\n" << json;
    return doc.object();
}

// The paths stand in single quotes because the test folder's name has a space in it; a path with a
// single quote inside would end the argument early.
QJsonObject pyshp_dump(const std::string& shp)
{
    return run_json("/usr/bin/python3 '" + (test_folder / "shapefile_tools.py").string() + "' dump '" + shp + "'");
}

// Keeps the plot records of types 36, 41 and 44 in file order, so a test can count converted
// shapes without knowing which other records the plot holds. The tests below expect 41 for points
// and 36 for polygon rings.
std::vector<QJsonObject> shape_records(const std::string& plot)
{
    const QJsonObject doc =
        run_json("/usr/bin/python3 '" + (test_folder.parent_path() / "plotfile/decode_plot.py").string() + "' '" +
                 plot + "'");
    // A missing key is undefined in Qt, not null, so this also fails when the decoder printed no
    // JSON object at all.
    EXPECT_TRUE(doc["error"].isNull()) << plot;
    std::vector<QJsonObject> records;
    for (const auto& r : doc["records"].toArray()) {
        const int type = r.toObject()["type"].toInt();
        if (type == 36 || type == 41 || type == 44) records.push_back(r.toObject());
    }
    return records;
}

// A value that is not an array gives an empty vector, and an entry that is not a number reads as
// 0, so a size or a full comparison shows more than a single element does.
std::vector<double> numbers(const QJsonValue& array)
{
    std::vector<double> out;
    for (const auto& v : array.toArray()) out.push_back(v.toDouble());
    return out;
}
// The inner lengths are kept as they come. Thus an extra coordinate per point makes a comparison
// with two-number entries fail instead of being dropped.
std::vector<std::vector<double>> pairs(const QJsonValue& array)
{
    std::vector<std::vector<double>> out;
    for (const auto& v : array.toArray()) out.push_back(numbers(v));
    return out;
}

// Gives each test its own settings and an output folder. The base of the reading and conversion
// fixtures further down, whose SetUp must call this one first because they write into the folder
// and the settings made here.
struct Shapefiles : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        program_folder = source_root();
        test_env::fresh_user_folder();
        open_settings();
        // The tests append file names directly, so the folder must come back with its closing
        // slash. The space in the name puts the quoting of each command line to use.
        folder = test_env::make_folder("Shape Files");
    }
    void TearDown() override
    {
        // Undoes the comma locale one test sets. TearDown also runs after a failed ASSERT, so the
        // separators do not leak into the next test.
        set_locale_separators({".", ","});
        settings_store.reset();
    }
};

// The first argument says whether the field is included. Four fields are added and three reach the
// table, so each AddShape call passes three values, in the order of the included fields, with none
// for "Skipped". The 3 decimals on the character field are there to be dropped.
TShapeDBFHeader panel_fields()
{
    TShapeDBFHeader fields;
    fields.AddField(1, "Panel_Name", 'C', 20, 3);
    fields.AddField(0, "Skipped", 'C', 5, 0);
    fields.AddField(1, "Value", 'N', 10, 2);
    fields.AddField(1, "Count", 'N', 6, 0);
    return fields;
}

// ------------------------------------------------------------ writer

TEST_F(Shapefiles, APolygonZFileReadsBackInPyshpAndOgrinfo)
{
    const std::string name = folder + "panels.shp";
    {
        TShapeFile out(name, panel_fields());
        ASSERT_FALSE(out.creation_error().failed()) << out.creation_error().text;
        // The argument is the writer's own kind, not the shapefile type: kind 5 gives a file of
        // type 15, while AddShape takes 15 itself.
        out.WriteHeader(5);
        // Each ring repeats its first point at the end, and the z list has one entry per point,
        // the repeated one included; the number after it is the point count.
        out.AddShape(15, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {1, 2, 3, 4, 1}, 5,
                     {"Panel & <1>", "x", "7"});
        out.AddShape(15, {{20, 5}, {25, 12}, {30, 5}, {20, 5}}, {-6, 9.5, 0, -6}, 4, {"Second", "12.25", "3"});
        // Finish puts the files in place, and the block ends before the outside readers open them.
        EXPECT_FALSE(out.Finish().failed());
    }
    const QJsonObject d = pyshp_dump(name);
    EXPECT_EQ(d["shapeType"].toInt(), 15);
    const QJsonArray shapes = d["shapes"].toArray();
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_EQ(pairs(shapes[0].toObject()["points"]), (std::vector<std::vector<double>>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    EXPECT_EQ(numbers(shapes[0].toObject()["z"]), (std::vector<double>{1, 2, 3, 4, 1}));
    EXPECT_EQ(numbers(shapes[1].toObject()["z"]), (std::vector<double>{-6, 9.5, 0, -6}));
    // Boxes read x min, y min, x max, y max. The second shape spans x 20 to 30 and y 5 to 12;
    // joined with the first, 0 to 10 both ways, the file's box becomes 0, 0, 30, 12.
    EXPECT_EQ(numbers(shapes[1].toObject()["bbox"]), (std::vector<double>{20, 5, 30, 12}));
    EXPECT_EQ(numbers(d["bbox"]), (std::vector<double>{0, 0, 30, 12}));

    const QJsonObject raw = d["raw"].toObject();
    EXPECT_EQ(raw["code"].toInt(), 9994);
    EXPECT_EQ(raw["version"].toInt(), 1000);
    // Lengths count 16-bit words, header included. Here that is 50 for the header, 4 + 120 for the
    // first record and 4 + 104 for the second, 282 words or 564 bytes.
    EXPECT_EQ(raw["length_words"].toInt(), raw["file_words"].toInt());
    // The index has the same 50-word header and then 4 words per record, an offset and a length:
    // 50 + 2 × 4 = 58.
    EXPECT_EQ(raw["shx_length_words"].toInt(), 58);
    EXPECT_EQ(raw["shx_file_words"].toInt(), 58);
    // The z range, and the measure range left at 0.
    const std::vector<double> box = numbers(raw["box"]);
    // The first four numbers of the box are x and y, already checked above. The lowest z, -6, and
    // the highest, 9.5, both come from the second shape.
    EXPECT_EQ(std::vector<double>(box.begin() + 4, box.end()), (std::vector<double>{-6, 9.5, 0, 0}));
    // 5 points: 80 + 32 × 5 bytes = 120 words, in the record header and
    // in the index; the second record starts after 50 + 4 + 120 words.
    const QJsonArray records = raw["records"].toArray();
    ASSERT_EQ(records.size(), 2);
    // The 80 fixed bytes are the type (4), the box (32), the part and point counts (8), one part
    // start (4) and the z and measure ranges (16 each). A point adds 16 bytes of x and y, 8 of z
    // and 8 of measure. The second shape's 4 points give 80 + 128 = 208 bytes, 104 words.
    EXPECT_EQ(records[0].toObject()["words"].toInt(), 120);
    EXPECT_EQ(records[1].toObject()["words"].toInt(), 104);
    EXPECT_EQ(records[1].toObject()["number"].toInt(), 2);
    EXPECT_EQ(pairs(raw["index"]), (std::vector<std::vector<double>>{{50, 120}, {174, 104}}));

    // The included fields only; "x" in a numeric field is 0.
    const QJsonArray fields = d["fields"].toArray();
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0].toArray()[0].toString(), "Panel_Name");
    EXPECT_EQ(fields[0].toArray()[3].toInt(), 0) << "character fields have no decimals";
    EXPECT_EQ(fields[1].toArray()[1].toString(), "N");
    const QJsonArray values = d["records"].toArray();
    EXPECT_EQ(values[0].toArray()[0].toString(), "Panel & <1>");
    EXPECT_EQ(values[0].toArray()[1].toDouble(), 0.0);
    EXPECT_EQ(values[0].toArray()[2].toInt(), 7);
    EXPECT_EQ(values[1].toArray()[1].toDouble(), 12.25);

    // The error stream is joined to the output so that a failure of ogrinfo itself shows in the
    // test's message.
    const std::string ogr = test_env::command_output("ogrinfo -al -q '" + name + "' 2>&1");
    EXPECT_NE(ogr.find("Panel_Name (String) = Panel & <1>"), std::string::npos) << ogr;
    EXPECT_NE(ogr.find("Value (Real) = 12.25"), std::string::npos) << ogr;
    // GDAL reads the measures too (all 0).
    EXPECT_NE(ogr.find("POLYGON ZM ((20 5 -6 0,25 12 9.5 0,30 5 0 0,20 5 -6 0))"), std::string::npos) << ogr;
}

// Covers the two-dimensional kinds: kind 0 gives type 1 and kind 1 gives type 3. AddShape still
// wants a z list, but these types have no room for it.
TEST_F(Shapefiles, PointAndPolyLineFilesReadBack)
{
    TShapeDBFHeader fields;
    fields.AddField(1, "Name", 'C', 8, 0);
    {
        TShapeFile points(folder + "wells.shp", fields);
        points.WriteHeader(0);
        points.AddShape(1, {{3.5, -2}}, {0}, 1, {"W1"});
        points.AddShape(1, {{7, 8}}, {0}, 1, {"W2"});
        ASSERT_FALSE(points.Finish().failed());
        TShapeFile lines(folder + "traces.shp", fields);
        lines.WriteHeader(1);
        lines.AddShape(3, {{0, 0}, {5, 1}, {9, -4}}, {0, 0, 0}, 3, {"T1"});
        ASSERT_FALSE(lines.Finish().failed());
    }
    const QJsonObject p = pyshp_dump(folder + "wells.shp");
    EXPECT_EQ(p["shapeType"].toInt(), 1);
    const QJsonArray wells = p["shapes"].toArray();
    ASSERT_EQ(wells.size(), 2);
    EXPECT_EQ(pairs(wells[0].toObject()["points"]), (std::vector<std::vector<double>>{{3.5, -2}}));
    EXPECT_EQ(pairs(wells[1].toObject()["points"]), (std::vector<std::vector<double>>{{7, 8}}));
    const QJsonObject l = pyshp_dump(folder + "traces.shp");
    EXPECT_EQ(l["shapeType"].toInt(), 3);
    EXPECT_EQ(pairs(l["shapes"].toArray()[0].toObject()["points"]), (std::vector<std::vector<double>>{{0, 0}, {5, 1}, {9, -4}}));
    EXPECT_EQ(l["records"].toArray()[0].toArray()[0].toString(), "T1");
    const std::string ogr = test_env::command_output("ogrinfo -al -q '" + folder + "traces.shp' 2>&1");
    // Plain LINESTRING, without the Z or ZM that the polygon file shows, proves that the zeros
    // passed as z were not stored.
    EXPECT_NE(ogr.find("LINESTRING (0 0,5 1,9 -4)"), std::string::npos) << ogr;
}

TEST_F(Shapefiles, AnEmptyFileHasTheBareHeader)
{
    {
        TShapeFile out(folder + "empty.shp", panel_fields());
        out.WriteHeader(5);
        ASSERT_FALSE(out.Finish().failed());
    }
    const QJsonObject raw = pyshp_dump(folder + "empty.shp")["raw"].toObject();
    // 50 words are the 100 bytes of the header alone, in the main file and in the index alike.
    EXPECT_EQ(raw["length_words"].toInt(), 50);
    EXPECT_EQ(raw["shx_length_words"].toInt(), 50);
    EXPECT_EQ(raw["type"].toInt(), 15);
    // With no shape added the box stays inside out, each minimum at 1.7e308 and each maximum at
    // -1.7e308, in x, y and z. Only the measure range is 0. A reader must not take this box for a
    // real extent.
    EXPECT_EQ(numbers(raw["box"]), (std::vector<double>{1.7e308, 1.7e308, -1.7e308, -1.7e308, 1.7e308, -1.7e308, 0, 0}));
    dbase_reader table;
    ASSERT_EQ(table.open(folder + "empty.dbf"), "");
    EXPECT_EQ(table.record_count(), 0u);
    EXPECT_EQ(table.fields().size(), 3u);
}

TEST_F(Shapefiles, ReCreatingReplacesTheOldFilesUnderTheLowerCasedName)
{
    const std::string sub = folder + "Fences/";
    fs::create_directories(sub);
    // The last name differs from the first only in case. On a case-sensitive file system it is a
    // file of its own, and it too must be gone afterwards.
    for (const char* old : {"fence.shp", "fence.shx", "fence.dbf", "Fence.SHP"}) test_env::write_file(sub + old, "old");
    {
        TShapeFile out(sub + "Fence.SHP", panel_fields());
        // Only the file name is lower-cased; the folder part keeps its capitals, as "Fences/"
        // shows.
        EXPECT_EQ(out.shp_name(), sub + "fence.shp");
        out.WriteHeader(5);
        out.AddShape(15, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {0, 0, 0, 0}, 4, {"A", "1", "1"});
        ASSERT_FALSE(out.Finish().failed());
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(sub)) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fence.dbf", "fence.shp", "fence.shx"}));
    EXPECT_EQ(pyshp_dump(sub + "fence.shp")["shapes"].toArray().size(), 1);
}

// The three files are replaced together: a writer that fails part way
// (files may grow no further than 4096 bytes), or one dropped without
// Finish, leaves the older set byte for byte and no temporary beside it,
// and the failure names the file.
TEST_F(Shapefiles, AFailedOrUnfinishedSetKeepsTheOlderSetWhole)
{
    const std::string sub = folder + "Kept/";
    fs::create_directories(sub);
    {
        TShapeFile out(sub + "set.shp", panel_fields());
        out.WriteHeader(5);
        out.AddShape(15, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {0, 0, 0, 0}, 4, {"Old", "1", "1"});
        ASSERT_FALSE(out.Finish().failed());
    }
    // Reads all three files afresh at each call, so the same lambda gives the state before and
    // after each attempt.
    const auto set_bytes = [&] {
        std::vector<std::string> bytes;
        for (const char* e : {".shp", ".shx", ".dbf"}) bytes.push_back(test_env::read_file(sub + "set" + e));
        return bytes;
    };
    const std::vector<std::string> old = set_bytes();
    // Enough data to break the limit used below: a four-point record takes 8 + 208 = 216 bytes, so
    // 200 of them need 43,200 bytes in the .shp file against 4096 allowed. The index would fit,
    // with 100 + 200 × 8 = 1700 bytes, so the set fails with one of its files still within bounds.
    const auto many_shapes = [](TShapeFile& out) {
        out.WriteHeader(5);
        for (int i = 0; i < 200; ++i)
            out.AddShape(15, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {0, 0, 0, 0}, 4, {"New", "2", "2"});
    };
    {
        // The block makes the destructor run before the bytes are compared, since dropping the
        // writer is the very step under test.
        TShapeFile out(sub + "set.shp", panel_fields());
        many_shapes(out);
    }
    EXPECT_EQ(set_bytes(), old) << "a writer without Finish changes nothing";

    // Declared outside the block so that the error can be examined after the writer is gone and
    // the limit lifted.
    io_error e;
    {
        TShapeFile out(sub + "set.shp", panel_fields());
        // Set after the writer is constructed, so that creating the files succeeds and the failure
        // comes while data is written. It is lifted before the block ends, so the writer's
        // destructor and the checks below run without it.
        file_size_limit limit(4096);
        many_shapes(out);
        e = out.Finish();
        limit.lift();
    }
    EXPECT_EQ(e.code, io_error_code::cannot_write);
    EXPECT_NE(e.text.find("\"" + sub + "set.shp\""), std::string::npos) << e.text;
    EXPECT_EQ(set_bytes(), old);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(sub)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"set.dbf", "set.shp", "set.shx"}));
    EXPECT_EQ(pyshp_dump(sub + "set.shp")["shapes"].toArray().size(), 1) << "the older set still reads";
}

TEST_F(Shapefiles, NumbersAreWrittenWithAPointInACommaLocale)
{
    // The first separator is the decimal one. The input text "1,5" is therefore read as 1.5, yet
    // the table must hold "1.50", with a point and the field's two decimals, whatever the locale.
    set_locale_separators({",", "."});
    {
        TShapeFile out(folder + "comma.shp", panel_fields());
        out.WriteHeader(5);
        out.AddShape(15, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {0, 0, 0, 0}, 4, {"A", "1,5", "99999999"});
        ASSERT_FALSE(out.Finish().failed());
    }
    dbase_reader table;
    ASSERT_EQ(table.open(folder + "comma.dbf"), "");
    EXPECT_EQ(table.text(0, 1), "1.50");
    // A number wider than its field fills it with stars.
    EXPECT_EQ(table.text(0, 2), "******");
    EXPECT_EQ(pyshp_dump(folder + "comma.shp")["records"].toArray()[0].toArray()[1].toDouble(), 1.5);
}

TEST_F(Shapefiles, TheViewersWriterTakesNineDecimalsAndTheKindsLowBits)
{
    TShapeDBFHeader fields;
    fields.AddField(1, "Surface", 'C', 20, 0);
    fields.AddField(1, "Level", 'N', 16, 2);
    fields.AddField(1, "Index", 'N', 12, 0);
    TShapeFile out(folder + "iso.shp", fields, TShapeFile::flavour::viewer);
    EXPECT_EQ(out.kind(), 6) << "no header written yet";
    // The kind is 128 + 5 = 133 and kind() gives it back whole, while the file's type follows the
    // low bits alone: 5, which makes type 15 as in the tests above.
    out.WriteHeader(128 + 5);
    EXPECT_EQ(out.kind(), 133);
    out.AddShape(15, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {0, 0, 0, 0}, 4, {"A", "0.123456789", "2"});
    // The writer is still alive when the files are read below, so Finish alone must leave them
    // complete.
    ASSERT_FALSE(out.Finish().failed());
    EXPECT_EQ(pyshp_dump(folder + "iso.shp")["shapeType"].toInt(), 15);
    dbase_reader table;
    ASSERT_EQ(table.open(folder + "iso.dbf"), "");
    // The fields asked for 2 and 0 decimals; this flavour gives both numeric fields 9, the
    // integer-like Index included.
    EXPECT_EQ(table.fields()[1].decimals, 9);
    EXPECT_EQ(table.fields()[2].decimals, 9);
    EXPECT_EQ(table.text(0, 1), "0.123456789");
}

// ------------------------------------------------------------ reader

struct ShapefileReading : Shapefiles {
    void SetUp() override
    {
        Shapefiles::SetUp();
        // The script's output is not looked at, so a failure here first shows as a fixture that
        // cannot be opened.
        test_env::command_output("/usr/bin/python3 '" + (test_folder / "shapefile_tools.py").string() + "' make '" +
                                 folder + "'");
    }
    // Returns null only when the file cannot be opened. When reading the records fails, the test
    // is marked failed and the reader is still handed over with the blocks it has.
    std::unique_ptr<TShapeReader> read(const std::string& name)
    {
        auto reader = TShapeReader::Create(folder + name);
        EXPECT_TRUE(reader.ok()) << reader.error.text;
        if (!reader.ok()) return nullptr;
        const io_result<int32_t> n = reader.value->ReadShapes();
        EXPECT_TRUE(n.ok()) << n.error.text;
        return std::move(reader.value);
    }
};

// The blocks as a short text: kind letters, with each part's or
// multipoint's point count.
std::string block_summary(const TShapeReader& r)
{
    // The blocks are one flat list in which each head comes before its own points. "P3 ...P2 ..P2
    // .." is a record with parts of 3 and 2 points followed by a record with one part of 2; the
    // text does not show where a record ends.
    std::string s;
    for (const shape_block& b : r.blocks()) {
        switch (b.kind) {
        case shape_block_kind::point: s += "p "; break;
        case shape_block_kind::point_z: s += "pz "; break;
        case shape_block_kind::multipoint: s += "M" + std::to_string(b.point_count) + " "; break;
        case shape_block_kind::part: s += "P" + std::to_string(b.point_count) + " "; break;
        case shape_block_kind::xy: s += "."; break;
        case shape_block_kind::xyz: s += ":"; break;
        }
    }
    return s;
}

TEST_F(ShapefileReading, EveryKindGivesItsBlocks)
{
    struct row {
        const char* file;
        int type;
        int records;
        const char* blocks;
    };
    // Columns are the file's type, its record count and the expected blocks. The measured
    // polyline, type 23, gives plain xy points, and the polygon with a hole is one record with two
    // parts.
    const row rows[] = {
        {"point.shp", 1, 3, "p p p "},
        {"pointz.shp", 11, 2, "pz pz "},
        {"multipoint.shp", 8, 1, "M3 ..."},
        {"multipointz.shp", 18, 1, "M2 ::"},
        {"polyline.shp", 3, 2, "P3 ...P2 ..P2 .."},
        {"polylinez.shp", 13, 1, "P3 :::"},
        {"polylinem.shp", 23, 1, "P2 .."},
        {"polygon_hole.shp", 5, 1, "P5 .....P5 ....."},
        {"empty.shp", 5, 0, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        // A fresh scope per row, so that a message raised by one fixture is not counted against
        // the next.
        message_scope messages;
        const auto reader = read(r.file);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->shape_type(), r.type);
        EXPECT_EQ(reader->record_count(), r.records);
        EXPECT_EQ(block_summary(*reader), r.blocks);
        EXPECT_TRUE(reader->has_table());
        EXPECT_TRUE(messages.texts().empty());
    }
    const auto z = read("pointz.shp");
    EXPECT_EQ(z->blocks()[1].x, 13);
    EXPECT_EQ(z->blocks()[1].z, 7);
    EXPECT_EQ(z->z_min(), 5);
    // A file without z reports -1e27 as its lowest z, a marker and not a height.
    EXPECT_EQ(read("point.shp")->z_min(), -1e27);
    const auto line = read("polylinez.shp");
    EXPECT_EQ(line->blocks().back().z, 12.5);
    // head() leads from a part's block to the data of the record it belongs to. Entry 2 of its box
    // is the highest x.
    EXPECT_EQ(line->head(line->blocks()[0]).part_count, 1);
    EXPECT_EQ(line->head(line->blocks()[0]).box[2], 9);
    EXPECT_LT(z->head(z->blocks()[0]).m, -1e38) << "pyshp writes its no-data measure";
}

TEST_F(ShapefileReading, AnUnreadableTableOnlyWarns)
{
    // Replaces the good table the fixture made, leaving the geometry as it was. The reader must
    // still be created, say so once, and give all 3 points.
    test_env::write_file(folder + "point.dbf", "not a table");
    message_scope messages;
    auto reader = TShapeReader::Create(folder + "point.shp");
    ASSERT_TRUE(reader.ok());
    EXPECT_FALSE(reader.value->has_table());
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Error loading DBF [" + folder + "point.dbf]"}));
    EXPECT_EQ(reader.value->ReadShapes().value, 3);
}

// A file header of the type and a record of the given content.
std::string shp_with_record(int32_t file_type, const std::string& content, int32_t words = -1)
{
    std::string b(100, '\0');
    // Writes the highest byte first, with shifts of 24, 16, 8 and 0: 9994 becomes 00 00 27 0A. The
    // format stores the file code and record headers this way, but the type at byte 32 and the
    // content lowest byte first.
    const auto put_be = [](std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    };
    put_be(b, 0, 9994);
    std::memcpy(&b[32], &file_type, 4);
    std::string header(8, '\0');
    put_be(header, 0, 1);
    put_be(header, 4, static_cast<uint32_t>(words >= 0 ? words : int32_t(content.size() / 2)));
    return b + header + content;
}
// Copies the values in the machine's own byte order, which matches the format's only on a
// little-endian machine; the same holds for doubles() below.
std::string ints(std::initializer_list<int32_t> values)
{
    std::string s;
    for (int32_t v : values) s.append(reinterpret_cast<const char*>(&v), 4);
    return s;
}
std::string doubles(std::initializer_list<double> values)
{
    std::string s;
    for (double v : values) s.append(reinterpret_cast<const char*>(&v), 8);
    return s;
}

TEST_F(Shapefiles, DamagedFilesGiveErrorsNamingTheFileAndRecord)
{
    // Both strings hold the same 32 bytes, once as a box and once as the points (0, 0) and (1, 1).
    // A polyline's content is the type, the box, the part and point counts, the part starts and
    // then the points.
    const std::string box = doubles({0, 0, 1, 1});
    const std::string two_points = doubles({0, 0, 1, 1});
    struct row {
        const char* what;
        std::string shp;
        const char* message;  // a part of the error text
    };
    // Each row breaks one thing. With two points a part may start at 0 or 1, so 3 is past the end;
    // starts of 1 and then 0 run backwards. A million points would need 16 MB where 32 bytes are
    // left. In the last row the first record is whole, and the 3 bytes after it are too few for an
    // 8-byte record header, so the error must name record 2.
    const row rows[] = {
        {"short header", std::string(60, '\0'), "shorter than its header"},
        {"header type", shp_with_record(31, ""), "Error: Invalid ShapeType 31"},
        {"content past the end", shp_with_record(3, ints({3}) + box, 5000), "record 1: its content length 5000"},
        {"negative parts", shp_with_record(3, ints({3}) + box + ints({-1, 2}) + two_points), "negative"},
        {"part past the points", shp_with_record(3, ints({3}) + box + ints({1, 2, 3}) + two_points), "part 1 starts at point 3"},
        {"parts overlap", shp_with_record(3, ints({3}) + box + ints({2, 2, 1, 0}) + two_points), "part 2 starts at point 0"},
        {"points beyond the record", shp_with_record(3, ints({3}) + box + ints({1, 1000000, 0}) + two_points), "do not fit"},
        {"multipoint count", shp_with_record(8, ints({8}) + box + ints({99}) + two_points), "99 points do not fit"},
        {"multipoint m", shp_with_record(28, ints({28}) + box + ints({0})), "ShapeType 28, is not handled by the ShapeFileReader"},
        {"cut record header", shp_with_record(1, ints({1}) + doubles({1, 2})) + "abc", "record 2: the record header is cut off"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        auto reader = TShapeReader::FromBytes(r.shp, "", "bad.shp");
        std::string error = reader.ok() ? std::string() : reader.error.text;
        // The error may come from opening, as for a short header, or from reading the records;
        // whichever comes first is the one checked.
        if (reader.ok()) {
            const io_result<int32_t> n = reader.value->ReadShapes();
            error = n.ok() ? std::string() : n.error.text;
        }
        EXPECT_NE(error.find(r.message), std::string::npos) << error;
        EXPECT_NE(error.find("\"bad.shp\""), std::string::npos) << error;
    }
    // A null shape in a polygon file gives nothing.
    auto null_shape = TShapeReader::FromBytes(shp_with_record(5, ints({0})), "", "null.shp");
    ASSERT_TRUE(null_shape.ok());
    // The result counts records, not shapes, so a null shape counts as 1 while adding no block.
    EXPECT_EQ(null_shape.value->ReadShapes().value, 1);
    EXPECT_TRUE(null_shape.value->blocks().empty());
}

TEST(DbaseTable, ATableThatClaimsMoreThanItHoldsIsRefused)
{
    const std::string path = test_env::make_folder("dbf") + "t.dbf";
    {
        dbase_writer w;
        ASSERT_EQ(w.create(path, {{"NAME", 'C', 4, 0}, {"N", 'N', 5, 1}}), "");
        // The setters take a field index and no row: they fill the record appended last, so this
        // call has to come first.
        w.append_record();
        w.set_text(0, "abcdef");
        w.set_number(1, -2.25);
        ASSERT_EQ(w.close(), "");
    }
    dbase_reader r;
    ASSERT_EQ(r.open(path), "");
    // Text longer than its field is cut to the field's width, 4 here.
    EXPECT_EQ(r.text(0, 0), "abcd");
    // 2.25 is exact in binary, so rounding to one decimal is a true tie and goes to the even
    // digit: -2.2, not -2.3.
    EXPECT_EQ(r.text(0, 1), "-2.2");
    std::string bytes = test_env::read_file(path);
    // Byte 4 is the lowest byte of the table's record count, so changing it alters the claim and
    // leaves the stored record alone.
    bytes[4] = 50;  // 50 records named
    EXPECT_NE(r.open_bytes(bytes, "t.dbf").find("names 50 records and holds 1"), std::string::npos);
    // A dBase header takes at least 32 bytes, so 20 cannot hold one.
    EXPECT_NE(r.open_bytes(bytes.substr(0, 20), "t.dbf").find("shorter than its header"), std::string::npos);
}

// ------------------------------------------------------------ SHAPE2VSK

struct ShapeToPlot : ShapefileReading {
    void SetUp() override
    {
        ShapefileReading::SetUp();
        // The user folder is new and empty, so the pattern, symbol and colour tables are taken
        // from the source tree.
        settings_store->write_string("TABLES", "PATTERN_TABLE", source_root() + "System/ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", source_root() + "System/ov_sym.sym");
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", source_root() + "System/color_names.tab");
        // The conversion takes its input from the settings rather than from arguments. These are
        // the defaults for the tests below, which override single entries before they convert.
        settings_store->write_integer("SHAPE2VSK", "SYMBOL_COLOR", 255);
        settings_store->write_integer("SHAPE2VSK", "SYMBOL_NUMBER", 14);
        write_setting_real("SHAPE2VSK", "SYMBOL_SIZE", 0.1);
        settings_store->write_string("SHAPE2VSK", "LINE_STYLE", "Dash/2/Blue");
        settings_store->write_integer("SHAPE2VSK", "POLY_BACKGROUND", 16777215);
        settings_store->write_integer("SHAPE2VSK", "POLY_FOREGROUND", 32768);
        settings_store->write_integer("SHAPE2VSK", "FILL_TYPE", 2);
        settings_store->write_integer("SHAPE2VSK", "FILL_PATTERN", 7);
        write_setting_real("SHAPE2VSK", "FILL_DENSITY", 4.5);
    }
    // Converts the fixture: the result and the plot's records.
    bool convert(const std::string& shp, std::vector<QJsonObject>& records)
    {
        // The plot is named after the shapefile, so "point.shp" gives "point.vs6" in the same
        // folder.
        const std::string plot = folder + fs::path(shp).stem().string() + ".vs6";
        settings_store->write_string("SHAPE2VSK", "SHP_NAME", folder + shp);
        settings_store->write_string("SHAPE2VSK", "2D_OUTPUT", plot);
        message_scope messages;
        const bool converted = shape_to_plot();
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
        records = fs::exists(plot) ? shape_records(plot) : std::vector<QJsonObject>{};
        return converted;
    }
    // A name such as "line_type.colour" is one flat key, not a path. A name the decoder does not
    // give reads as 0.
    static double field(const QJsonObject& r, const char* name) { return r["fields"].toObject()[name].toDouble(); }
};

TEST_F(ShapeToPlot, PointsBecomeSymbolsSizedByTheDiagonal)
{
    std::vector<QJsonObject> records;
    ASSERT_TRUE(convert("point.shp", records));
    ASSERT_EQ(records.size(), 3u);
    // The box runs from (-3, 0.5) to (4, 6).
    const double size = std::hypot(7.0, 5.5) * 0.1;
    const double xs[] = {1, 4, -3}, ys[] = {2, 6, 0.5};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i]["type"].toInt(), 41);
        EXPECT_EQ(field(records[i], "x"), xs[i]);
        EXPECT_EQ(field(records[i], "y"), ys[i]);
        EXPECT_NEAR(field(records[i], "width"), size, 1e-12);
        EXPECT_NEAR(field(records[i], "height"), size, 1e-12);
        EXPECT_EQ(field(records[i], "rotation"), 90);
        EXPECT_EQ(field(records[i], "number"), 14);
        EXPECT_EQ(field(records[i], "line_type.colour"), 255);
    }
    ASSERT_TRUE(convert("multipoint.shp", records));
    // One multipoint record with three points becomes three separate symbols.
    EXPECT_EQ(records.size(), 3u);
}

TEST_F(ShapeToPlot, PolylinesKeepTheirVerticesAndTheLastZ)
{
    std::vector<QJsonObject> records;
    ASSERT_TRUE(convert("polyline.shp", records));
    ASSERT_EQ(records.size(), 3u);
    const QJsonArray shapes = pyshp_dump(folder + "polyline.shp")["shapes"].toArray();
    const std::vector<std::vector<double>> first = pairs(shapes[0].toObject()["points"]);
    // The first shape has two parts, which become two plot records split after its third vertex;
    // the second shape gives the third record. Nothing joins the parts.
    EXPECT_EQ(pairs(records[0]["blob"]), std::vector<std::vector<double>>(first.begin(), first.begin() + 3));
    EXPECT_EQ(pairs(records[1]["blob"]), std::vector<std::vector<double>>(first.begin() + 3, first.end()));
    EXPECT_EQ(pairs(records[2]["blob"]), pairs(shapes[1].toObject()["points"]));
    EXPECT_EQ(field(records[0], "elevation"), 0);
    EXPECT_EQ(field(records[0], "line_type.style"), 1);
    EXPECT_EQ(field(records[0], "caption_spacing"), 1000);

    ASSERT_TRUE(convert("polylinez.shp", records));
    ASSERT_EQ(records.size(), 1u);
    // A plot polyline has a single elevation, so the z of the last vertex stands for the whole
    // line.
    EXPECT_EQ(field(records[0], "elevation"), 12.5);
}

TEST_F(ShapeToPlot, EveryRingOfAPolygonIsAPolyfillStyledByTheFillType)
{
    struct row {
        int fill_type;
        int background;
        int fill;
        int pattern;
    };
    // Type 2 hatches and also fills, unless the background is white; type 1 fills only; 0 and the
    // unlisted 5 do neither. The outline, colours and pattern settings are written in every case,
    // even where the flags leave them unused.
    const row rows[] = {
        {2, 16777215, 0, 1},  // hatching only on white
        {2, 65535, 1, 1},
        {1, 65535, 1, 0},
        {0, 65535, 0, 0},
        {5, 65535, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fill_type);
        // Settings last from one row to the next, so both are written each time.
        settings_store->write_integer("SHAPE2VSK", "FILL_TYPE", r.fill_type);
        settings_store->write_integer("SHAPE2VSK", "POLY_BACKGROUND", r.background);
        std::vector<QJsonObject> records;
        ASSERT_TRUE(convert("polygon_hole.shp", records));
        ASSERT_EQ(records.size(), 2u) << "the ring and its hole";
        for (const QJsonObject& rec : records) {
            EXPECT_EQ(rec["type"].toInt(), 36);
            EXPECT_EQ(field(rec, "fill"), r.fill);
            EXPECT_EQ(field(rec, "pattern"), r.pattern);
            EXPECT_EQ(field(rec, "outline"), 1);
            EXPECT_EQ(field(rec, "fill_colour"), r.background);
            EXPECT_EQ(field(rec, "pattern_number"), 7);
            EXPECT_EQ(field(rec, "pattern_density"), 4.5);
            EXPECT_EQ(field(rec, "pattern_type.colour"), 32768);
        }
        // The hole comes second, as a polyfill of its own with the same style as the outer ring.
        EXPECT_EQ(pairs(records[1]["blob"]),
                  (std::vector<std::vector<double>>{{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}));
    }
}

TEST_F(ShapeToPlot, AFileWithoutRecordsWritesNoPlot)
{
    std::vector<QJsonObject> records;
    // convert() also expects no message, so a file without records is turned down silently, by the
    // false result alone.
    EXPECT_FALSE(convert("empty.shp", records));
    EXPECT_FALSE(fs::exists(folder + "empty.vs6"));
}

TEST_F(ShapeToPlot, AnOgr2ogrPolygonKeepsTheVerticesPyshpReads)
{
    test_env::write_file(folder + "area.geojson",
                         R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"name":"a"},)"
                         R"("geometry":{"type":"Polygon","coordinates":[[[100,200],[160,200],[160,260],[100,200]]]}}]})");
    // The ring above runs counter-clockwise, while outer rings in a shapefile run clockwise. The
    // expected vertices are therefore taken from pyshp's reading of the file and not from the
    // text.
    test_env::command_output("ogr2ogr -f 'ESRI Shapefile' '" + folder + "area.shp' '" + folder + "area.geojson' 2>&1");
    ASSERT_TRUE(fs::exists(folder + "area.shp"));
    std::vector<QJsonObject> records;
    ASSERT_TRUE(convert("area.shp", records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(pairs(records[0]["blob"]), pairs(pyshp_dump(folder + "area.shp")["shapes"].toArray()[0].toObject()["points"]));
}

TEST_F(ShapeToPlot, AMissingShapefileIsReported)
{
    // Sets the names itself because convert() expects no messages, and here exactly one is wanted.
    settings_store->write_string("SHAPE2VSK", "SHP_NAME", folder + "missing.shp");
    settings_store->write_string("SHAPE2VSK", "2D_OUTPUT", folder + "missing.vs6");
    message_scope messages;
    EXPECT_FALSE(shape_to_plot());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("missing.shp"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder + "missing.vs6"));
}

} // namespace
