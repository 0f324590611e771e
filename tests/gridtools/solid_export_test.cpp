// SOLID_EXPORT on small hand-made models: the ASCII XYZG lines and
// header, the NOeSYS order, filter and template, the Slicer float32 file
// and its metadata, the Voxel Analyst refusal, a model that does not
// load, the launches and the command through its settings.
#include "gridtools/solid_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "gridtools/routine_ids.h"
#include "tests/gridtools/export_test_support.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

using grid_nulls::null_voxel;

// The messages holding the text (the model's constructor adds its own
// about the modelling options missing from the test settings).
int count_messages(const message_scope& scope, const std::string& text)
{
    int n = 0;
    // The comparison adds 0 or 1, so a message counts once even if it holds the text several
    // times.
    for (const auto& m : scope.messages) n += m.second.find(text) != std::string::npos;
    return n;
}

// The fixture swaps the global settings store for an empty one, points the exporter at a fresh
// folder and saves a twelve-voxel model there. The expected files in the tests follow from that
// model's voxel formula, so changing the formula or the spacings changes nearly all of them.
class SolidExport : public ::testing::Test {
protected:
    std::unique_ptr<ini_store> saved;
    std::string folder;
    // The context must stay declared before the exporter, because members are constructed in
    // declaration order and the exporter is given the context.
    collecting_run_context context;
    model_export_object exporter{context};
    std::string model_file, output;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        // The template and metadata files of the launch formats go here, next to the output, which
        // is where the tests look for OV.IMP and SlicrMDF.GM.
        exporter.side_file_folder = folder;
        output = folder + "out.dat";
        // x 0, 10; y 100, 120; z -5, -4, -3. Voxel (i, j, k) = 100 k + 10 j + i,
        // with (1, 1, 2) null.
        model_file = save_model(2, 2, 3, [](int i, int j, int k) {
            return i == 1 && j == 1 && k == 2 ? null_voxel : float(100 * k + 10 * j + i);
        });
    }
    void TearDown() override
    {
        // The original store is put back after every test, so keys written by one test do not
        // reach the next.
        settings_store = std::move(saved);
        clear_registered_routines();
        test_env::reset_services();
    }
    template <class F>
    std::string save_model(int nx, int ny, int nz, F value, const std::string& name = "in.mod")
    {
        message_scope quiet;  // the modelling options are not in the settings here
        solid_model_object m;
        m.nx = nx, m.ny = ny, m.nz = nz;
        // Maxima are node positions, so an axis spans count - 1 spacings: two columns reach x 10,
        // two rows reach y 120 and three layers reach z -3.
        m.x_min = 0, m.x_spacing = 10, m.x_max = 10.0 * (nx - 1);
        m.y_min = 100, m.y_spacing = 20, m.y_max = 100 + 20.0 * (ny - 1);
        m.z_min = -5, m.z_spacing = 1, m.z_max = -5.0 + (nz - 1);
        // Calls like this yield something that is true on failure, hence EXPECT_FALSE for success.
        // EXPECT is used rather than ASSERT because ASSERT can only return from functions without
        // a result.
        EXPECT_FALSE(m.initialize(0));
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j)
                for (int k = 0; k < nz; ++k) m.set_node(i, j, k, value(i, j, k));
        EXPECT_FALSE(m.save_to_file(folder + name));
        return folder + name;
    }
};

TEST_F(SolidExport, AsciiLayerOuterColumnInnerWithTheDelimiter)
{
    // A quarter is exact in single precision, so each value is a true tie at one decimal. The
    // expected lines show it going to the even digit: 0.25 becomes 0.2 and 111.25 becomes 111.2.
    const std::string two = save_model(2, 2, 2, [](int i, int j, int k) { return float(100 * k + 10 * j + i) + 0.25f; },
                                       "two.mod");
    {
        message_scope quiet;
        // The value's decimals come before the coordinates' decimals: 1 and 0 give 0.2 beside
        // whole coordinates. The last argument is the delimiter's character code, 44 for a comma
        // and 9 for a tab in the next test.
        ASSERT_FALSE(exporter.export_ascii_xyzg(two, output, false, 1, 0, 44));
    }
    const std::vector<std::string> want = {"0,100,-5,0.2",    "10,100,-5,1.2",   "0,120,-5,10.2",  "10,120,-5,11.2",
                                           "0,100,-4,100.2", "10,100,-4,101.2", "0,120,-4,110.2", "10,120,-4,111.2"};
    EXPECT_EQ(lines_of(read_bytes(output)), want);
}

TEST_F(SolidExport, AsciiHeaderNineLabelledLinesAndNullsAsTheyAre)
{
    {
        message_scope quiet;
        ASSERT_FALSE(exporter.export_ascii_xyzg(model_file, output, true, 0, 2, 9));
    }
    const auto lines = lines_of(read_bytes(output));
    // Nine header lines are followed by one line per node, 2 x 2 x 3 = 12, so node lines have the
    // indexes 9 to 20.
    ASSERT_EQ(lines.size(), 9u + 12u);
    const std::vector<std::string> header = {
        "0.00 <--- Xmin (western border)",   "10.00 <--- Xmax (eastern border)",
        "100.00 <--- Ymin (southern border)", "120.00 <--- Ymax (northern border)",
        "-5.00 <--- Zmin (lower border)",    "-3.00 <--- Zmax (upper border)",
        "10.00 <--- X (East/West) node spacing", "20.00 <--- Y (North/South) node spacing",
        "1.00 <--- Z (Vertical) node spacing"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), header);
    EXPECT_EQ(lines[9], "0.00\t100.00\t-5.00\t0");
    // The last node is column 1, row 1, layer 2, the null one. Its three coordinates with their
    // tabs take 6 + 7 + 6 = 19 characters, and the value starts after them.
    EXPECT_EQ(lines[20].substr(0, 19), "10.00\t120.00\t-3.00\t");
    EXPECT_EQ(lines[20].substr(19, 4), "-999");  // the null voxel's own value, -1e27 in single precision
}

TEST_F(SolidExport, NoesysColumnOuterLayerInnerFilterAndTemplate)
{
    // The filter's numbers are low limit, its replacement, high limit, its replacement. Below 0
    // becomes 5 and above 100 becomes 50, while values equal to a limit stay.
    solid_value_filter f{true, 0, 5, 100, 50};
    {
        message_scope quiet;
        ASSERT_FALSE(exporter.export_noesys(model_file, output, "", false, f));
    }
    const auto lines = lines_of(read_bytes(output));
    ASSERT_EQ(lines.size(), 12u);
    // Column 0, row 0, layers 0..2: 0 -> 5 (below 0? no: 0 stays), 100, 200 -> 50.
    const std::vector<std::string> first = {" 0.00000000000000E+0000", " 1.00000000000000E+0002",
                                            " 5.00000000000000E+0001"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), first);
    // A null is -1e27 and gets no special treatment from the filter: it is simply below the low
    // limit and takes that replacement.
    EXPECT_EQ(lines[11], " 5.00000000000000E+0000");  // the null, below 0
    for (const auto& l : lines) {
        const double v = std::stod(l);
        EXPECT_TRUE(v >= 0 && v <= 100) << l;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "OV.IMP")) << "no template without the launch";

    message_scope messages;
    // The program does not exist, yet the export still succeeds. A failed launch is only reported
    // in a message, and both the data file and the template remain.
    ASSERT_FALSE(exporter.export_noesys(model_file, output, folder + "no-noesys", true, f));
    // Nx is 3, the number of layers, because layers run fastest in the data; columns run slowest
    // and end up as Nz. Min and Max are 0 and 100, although the model itself holds values above
    // 200.
    EXPECT_EQ(lines_of(read_bytes(folder + "OV.IMP")),
              (std::vector<std::string>{":", "; T3D Template File", "; Created by Quenmark Export command.", ";", "",
                                        "Name = " + output, "Nx = 3", "Ny = 2", "Nz = 2", "Signed = True", "Min = 0",
                                        "Max = 100", "Type = Ascii", "ByteSwap = False", "Offset = 0"}));
    EXPECT_EQ(count_messages(messages, "Unabled to execute " + folder + "no-noesys."), 1);
    EXPECT_TRUE(std::filesystem::exists(output));
}

TEST_F(SolidExport, SlicerFloat32NullsZeroAndMetadata)
{
    {
        message_scope quiet;
        ASSERT_FALSE(exporter.export_slicer(model_file, output, "Grade", "", false, {}));
    }
    const std::string bytes = read_bytes(output);
    // The file is bare data without any header: four bytes for each of the twelve voxels.
    ASSERT_EQ(bytes.size(), 4u * 2 * 2 * 3);
    std::vector<float> values(12);
    std::memcpy(values.data(), bytes.data(), bytes.size());
    // Here x runs fastest, then y, then the layer, unlike the NOeSYS order. The last entry is the
    // null voxel, written as 0.
    const std::vector<float> want = {0, 1, 10, 11, 100, 101, 110, 111, 200, 201, 210, 0};
    EXPECT_EQ(values, want);
    // The range line ends at 210, the largest real value, and starts at 0 rather than at the
    // null's -1e27. The axes are listed slowest first, Z, Y, X, to match the order of the data.
    EXPECT_EQ(lines_of(read_bytes(folder + "SlicrMDF.GM")),
              (std::vector<std::string>{"\"Slicer Dicer Generic Metadata File\"", "\"" + output + "\"", "\"Grade\"",
                                        "\"float\"", "0.000000 210.000000", "3", "\"Z\" 3 0 0", "\"Y\" 2 0 0",
                                        "\"X\" 2 0 0"}));

    // Filtered: below 5 becomes -1e27 (then 0), above 150 becomes 150.
    {
        message_scope quiet;
        // Replacing by the null value turns a low limit into a blanking rule: 0 and 1 are below 5,
        // become null and are then written as 0 like the original null.
        ASSERT_FALSE(exporter.export_slicer(model_file, output, "G", "", false, {true, 5, -1e27, 150, 150}));
    }
    std::memcpy(values.data(), read_bytes(output).data(), bytes.size());
    EXPECT_EQ(values, (std::vector<float>{0, 0, 10, 11, 100, 101, 110, 111, 150, 150, 150, 0}));
}

TEST_F(SolidExport, LaunchStartsTheProgramOnTheMetadataFileAndMinimises)
{
    int minimised = 0;
    solid_export_hooks().minimise_main_window = [&minimised] { ++minimised; };
    message_scope messages;
    // /bin/true exits at once with success, so the launch has no effect beyond the minimising that
    // is counted here.
    ASSERT_FALSE(exporter.export_slicer(model_file, output, "G", "/bin/true", true, {}));
    EXPECT_EQ(minimised, 1);
    // With a program that cannot start, the export again reports success but the main window is
    // left alone, so the count stays at 1.
    ASSERT_FALSE(exporter.export_slicer(model_file, output, "G", folder + "missing", true, {}));
    EXPECT_EQ(minimised, 1);
}

TEST_F(SolidExport, VoxelAnalystAndMissingModelsWriteNothing)
{
    message_scope quiet;
    io_error e = exporter.export_voxel_analyst(model_file, output, "", false);
    EXPECT_EQ(e.code, io_error_code::not_supported);
    e = exporter.export_ascii_xyzg(folder + "gone.mod", output, true, 1, 1, 44);
    EXPECT_EQ(e.text, "Error: " + folder + "gone.mod solid model does not exist.");
    e = exporter.export_slicer(folder + "gone.mod", output, "G", "", false, {});
    EXPECT_TRUE(e.failed());
    // Refusals have to come before the output is opened, since even an empty file left behind
    // would fail here.
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_FALSE(std::filesystem::exists(folder + "SlicrMDF.GM"));
}

TEST_F(SolidExport, CommandReadsItsSection)
{
    register_solid_export_routine();
    settings_store->write_string("SOLID_EXPORT", "SOLID_NAME", model_file);
    settings_store->write_string("SOLID_EXPORT", "OUTPUT_NAME", output);
    settings_store->write_integer("SOLID_EXPORT", "ASCII_DELIMITER", 44);
    settings_store->write_integer("SOLID_EXPORT", "ASCII_XYZ_DECIMALS", 1);
    settings_store->write_integer("SOLID_EXPORT", "ASCII_G_DECIMALS", 0);
    settings_store->write_bool("SOLID_EXPORT", "ASCII_HEADER", false);

    // Format 5 finishes without an error and without a file. It is run first because format 1
    // below creates the output, after which its absence could no longer be checked.
    settings_store->write_integer("SOLID_EXPORT", "OUTPUT_FORMAT", 5);
    // The options are read again on every call, so changing OUTPUT_FORMAT between calls is enough
    // to switch format. The routine must have been registered beforehand, as the result of the
    // lookup is dereferenced directly.
    const auto run = [] {
        message_scope quiet;  // the keys of the other formats are not in the settings here
        return (*find_routine(routine::solid_export))(read_solid_export_options(), program_run_context());
    };
    EXPECT_FALSE(run().failed());
    EXPECT_FALSE(std::filesystem::exists(output));

    settings_store->write_integer("SOLID_EXPORT", "OUTPUT_FORMAT", 1);
    EXPECT_FALSE(run().failed());
    const auto lines = lines_of(read_bytes(output));
    ASSERT_EQ(lines.size(), 12u);
    // Through the settings the two precisions are told apart by key: one decimal for the
    // coordinates and none for the value.
    EXPECT_EQ(lines[1], "10.0,100.0,-5.0,1");

    settings_store->write_integer("SOLID_EXPORT", "OUTPUT_FORMAT", 4);
    EXPECT_NE(run().text.find("The Voxel Analyst format cannot be exported"), std::string::npos);
}

} // namespace
