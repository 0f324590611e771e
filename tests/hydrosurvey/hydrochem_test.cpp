// Water samples of the datasheet: the 392-byte records, the ion balance
// and TDS columns worked by hand, and the Piper diagram read back by the
// outside plot decoder with its points placed by a closed formula.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "core/datasheet_grid.h"
#include "core/run_context.h"
#include "hydrosurvey/hydrochem.h"
#include "tests/hydrosurvey/hydrosurvey_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Each test fills the grid through sample(), adjusts the stored options and then starts a command
// with run(). The options are read inside run(), so a setting has to be written before that call
// to count. The grid and the context last for one test, and several runs in one test share them.
class Hydrochem : public hydrosurvey_fixture {
protected:
    void SetUp() override
    {
        hydrosurvey_fixture::SetUp();
        const char* keys[] = {"ID_COLUMN", "SYMBOL_COLUMN", "NA_COLUMN", "K_COLUMN", "CA_COLUMN", "MG_COLUMN",
                              "CL_COLUMN", "HCO3_COLUMN", "CO3_COLUMN", "SO4_COLUMN"};
        // Columns 1 to 10 follow the order of keys, so SYMBOL_COLUMN is 2, NA_COLUMN is 3 and
        // SO4_COLUMN is 10. sample() writes by the same numbers, so a changed order here would put
        // concentrations under the wrong ion.
        for (int i = 0; i < 10; ++i) settings_store->write_integer("HYDROCHEM", keys[i], i + 1);
        // The results go to columns 13 and 14, clear of the inputs in 1 to 10 and of column 11,
        // which one test uses for an extra cation.
        settings_store->write_integer("IONBAL", "OUTPUT_COLUMN", 13);
        settings_store->write_integer("TDS", "OUTPUT_COLUMN", 14);
    }
    // A sample row: ID, symbol, then Na, K, Ca, Mg, Cl, HCO3, CO3, SO4.
    void sample(int row, const std::string& id, std::vector<std::string> ions)
    {
        grid.SetCell(1, row, id);
        grid.SetCell(2, row, "5/255");
        // The list may hold fewer than eight ions: {"100"} fills column 3 (Na) alone and leaves
        // the other cells as they were. A fifth entry has index 4 and lands in column 7, Cl.
        for (size_t i = 0; i < ions.size(); ++i) grid.SetCell(3 + static_cast<int>(i), row, ions[i]);
    }
    datasheet_grid grid{20, 10};
    collecting_run_context context;
    // A command's run with the options as it reads them when it starts.
    io_error run(io_error (*command)(const hydrochem_options&, datasheet_grid&, run_context&))
    {
        return command(read_hydrochem_options(), grid, context);
    }
};

// The diamond point worked out in closed form: the lines up-right from
// the cation point and up-left from the anion point (before its shift),
// both at 60 degrees, meet where their parameters agree.
// (The triangles' heights use 0.866; the directions are true 60 degrees.)
void closed_diamond(double cx, double cy, double ax, double ay, double& x, double& y)
{
    const double rise = std::sqrt(3.0) / 2;
    // The cation line is (cx + s/2, cy + rise*s), the anion line (ax + 1 - t/2, ay + rise*t).
    // Equal x gives s + t = 2(ax + 1 - cx), equal y gives s - t = (ay - cy)/rise, and half their
    // sum is s. For (0.3, 0.2) and (0.6, 0.1), s = 1.3 - 0.0577 = 1.2423.
    const double s = (ax + 1 - cx) + (ay - cy) / (2 * rise);
    // The lines are crossed with the anion triangle starting at x = 1, while the plot starts it at
    // 1.2. Half of that 0.2 gap is the 0.1 added here, which keeps the diamond centred between the
    // triangles.
    x = cx + s / 2 + 0.1;
    y = cy + rise * s + 0.175;
}

}  // namespace

TEST_F(Hydrochem, RecordsInTheirLayoutAndBalancesWorkedByHand)
{
    // The rows in use are 1, 3, 5 and 6, with gaps on purpose: a record has to carry its sheet
    // row, since its place in the file does not give it.
    sample(1, "Na only", {"100"});
    sample(3, std::string(45, 'x'), {"0", "0", "0", "0", "35.45"});
    grid.SetCell(4, 4, "  ");  // a row of blanks is no sample
    // Cation D is read from column 11 as well as the eight ions. Its 10 mg/L in row 5 counts in
    // TDS as it stands, 100 + 10 = 110, and in the balance as 10 * 0.05 = 0.5 meq/L.
    settings_store->write_bool("HYDROCHEM", "INCLUDE_CATION_D", true);
    settings_store->write_integer("HYDROCHEM", "CATION_D_COLUMN", 11);
    settings_store->write_float("HYDROCHEM", "CATION_D_FACTOR", 0.05);
    sample(5, "extra", {"100"});
    grid.SetCell(11, 5, "10");
    grid.SetCell(3, 6, "abc");  // no number: 0, but the row is a sample

    hydrochem_object chem(grid, read_hydrochem_options(), context);
    ASSERT_FALSE(chem.write_samples(1, grid.RowCount() - 1).failed());
    // Rows 1, 3, 5 and 6 make four records. The empty row 2 and the row of blanks would each add
    // 392 bytes if they were taken as samples.
    EXPECT_EQ(fs::file_size(chem.file_name()), 4u * 392);
    EXPECT_EQ(fs::path(chem.file_name()).filename().string().substr(0, 3), "Ion");
    const auto samples = chem.read_samples();
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_EQ(samples[0].row, 1);
    EXPECT_NEAR(samples[0].meq[0], 4.35, 1e-12);
    // With Na alone the cation sum equals the whole sum, so the quotient is exactly 1 and the
    // comparison needs no tolerance.
    EXPECT_EQ(samples[0].ion_balance, 100);
    EXPECT_EQ(samples[1].id_text(), std::string(40, 'x')) << "IDs are cut to 40 characters";
    EXPECT_EQ(samples[2].row, 5);
    EXPECT_NEAR(samples[2].extra_meq[3], 0.5, 1e-12) << "extra cation D at 10 mg/L and factor 0.05";
    EXPECT_NEAR(samples[2].tds, 110, 1e-12);
    EXPECT_EQ(samples[3].row, 6);
    // With both sums 0 the balance would be 0 / 0, so the record holds this marker. The column
    // command leaves the cell empty for such a sample, as the next test checks.
    EXPECT_EQ(samples[3].ion_balance, -1.7e308) << "no ions at all: undefined";
    // The raw bytes: row at 0, the ID's length byte at 4, TDS at 320.
    std::string bytes = test_env::read_file(chem.file_name());
    int32_t row = 0;
    double tds = 0;
    // Records are counted from 0, so row 5 is record 2 and begins at byte 784, with its TDS at
    // 1104. The values are copied out with memcpy because a string's bytes carry no alignment
    // promise for int32_t or double.
    std::memcpy(&row, bytes.data() + 2 * 392, 4);
    std::memcpy(&tds, bytes.data() + 2 * 392 + 320, 8);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(tds, 110);
    // Record 1 is the sample with 45 letters: the length byte holds the cut length 40, not the
    // length typed in the sheet.
    EXPECT_EQ(static_cast<unsigned char>(bytes[392 + 4]), 40u);
}

TEST_F(Hydrochem, IonBalanceAndTdsColumns)
{
    sample(1, "A", {"100"});
    sample(2, "B", {"23", "0", "0", "0", "35.45"});
    grid.SetCell(13, 4, "");
    // An ID alone makes the row a sample. Its two results differ: the balance has nothing to
    // divide by and stays empty, while the TDS is a plain sum and comes out as 0.0.
    grid.SetCell(1, 5, "none");
    ASSERT_FALSE(run(run_ion_balance).failed());
    ASSERT_FALSE(run(run_tds).failed());
    EXPECT_EQ(grid.Cell(13, 1), "100.0");
    // 23 mg/L Na = 1.0005 meq/L, 35.45 mg/L Cl = 1.00004 meq/L.
    const double c = 23 * 0.0435, a = 35.45 * 0.02821;
    EXPECT_EQ(grid.Cell(13, 2), format_real(1, (c - a) / (c + a) * 100));
    // TDS adds the mg/L as entered, without the factors: 23 + 35.45 = 58.45, shown with one
    // decimal.
    EXPECT_EQ(grid.Cell(14, 2), "58.5");
    EXPECT_EQ(grid.Cell(13, 4), "") << "a blank row is left alone";
    EXPECT_EQ(grid.Cell(13, 5), "") << "a sample without ions has no balance";
    EXPECT_EQ(grid.Cell(14, 5), "0.0");
    EXPECT_TRUE(fs::is_empty(folder_) || !fs::exists(folder_ + "Ion1.tmp")) << "the temporary file is deleted";
}

TEST(PiperGeometry, TernaryAndDiamondPoints)
{
    double x = 0, y = 0;
    ternary_point(0, 0, 0, 1, x, y);
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, 0.5) << "no cations at all: the middle";
    ternary_point(1, 0, 0, 1, x, y);
    EXPECT_EQ(x, 1);
    // The parts count by their share of the sum: 2 as the only part still gives the top corner at
    // 0.866, not twice that height.
    ternary_point(0, 0, 2, 1, x, y);
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(y, 0.866);
    // A sample at the Na+K and the HCO3+CO3 corners: the segments only touch.
    EXPECT_FALSE(piper_diamond_point(1, 0, 0, 0, x, y));
    ASSERT_TRUE(piper_diamond_point(0.3, 0.2, 0.6, 0.1, x, y));
    double cx = 0, cy = 0;
    closed_diamond(0.3, 0.2, 0.6, 0.1, cx, cy);
    // piper_diamond_point returns the crossing before the plot's shift, whereas closed_diamond
    // includes it, so 0.1 and 0.175 are added before comparing.
    EXPECT_NEAR(x + 0.1, cx, 1e-12);
    EXPECT_NEAR(y + 0.175, cy, 1e-12);
}

TEST_F(Hydrochem, PiperSymbolsWhereTheClosedFormulaPutsThem)
{
    settings_store->write_bool("PIPER", "PLOT_POINTS", true);
    settings_store->write_bool("PIPER", "PLOT_MAJORS", true);
    settings_store->write_float("PIPER", "MAJOR_SPACING", 20);
    settings_store->write_bool("PIPER", "PLOT_AXIS_TITLES", true);
    settings_store->write_bool("PIPER", "PLOT_AXIS_LABELS", true);
    settings_store->write_float("PIPER", "POINT_SIZE", 3);
    settings_store->write_float("PIPER", "CIRCLE_SCALER", 5000);
    sample(1, "S1", {"46", "3.9", "60", "24.3", "71", "122", "0", "96"});
    sample(2, "S2", {"115", "0", "20", "12", "177", "61", "30", "48"});
    sample(3, "corner", {"23", "0", "0", "0", "0", "61"});  // Na+K and HCO3+CO3 corners
    ASSERT_FALSE(run(run_piper).failed()) << "a sample whose segments do not cross is left out";
    // The error is reported through the context while the command itself succeeds, so one sample
    // that cannot be placed does not cost the whole diagram.
    ASSERT_EQ(context.texts(report_severity::error),
              std::vector<std::string>{"ERROR DURING LINE INTERSECTION CALCULATION."});
    const std::string plot = folder_ + "Pipe1.tmp";
    ASSERT_TRUE(fs::exists(plot));
    std::ostringstream out;
    for (const std::string& line : decoded(plot, "symbol", "x,y")) out << line << "\n";
    std::istringstream points(out.str());
    std::vector<std::pair<double, double>> symbols;
    for (double x = 0, y = 0; points >> x >> y;) symbols.emplace_back(x, y);
    // Two samples give 2 * 3 + 2 = 8 symbols. The corner sample appears neither in the triangles
    // nor in the index; a partly drawn one would raise the count and shift the positions used
    // below.
    ASSERT_EQ(symbols.size(), 8u) << "three points of each crossing sample, then the index:\n" << out.str();
    EXPECT_EQ(symbols[6], std::pair(1.9, 1.8)) << "the index starts at (1.9, 1.8)";
    EXPECT_NEAR(symbols[7].second, 1.8 - 0.03, 1e-12) << "one symbol size lower";
    // Factors in the order of the sample columns: Na, K, Ca, Mg, then Cl, HCO3, CO3, SO4. The sums
    // below rely on the cations being 0 to 3 and the anions 4 to 7.
    const double f[8] = {0.0435, 0.02558, 0.0499, 0.08229, 0.02821, 0.01639, 0.03333, 0.02082};
    const double ions[2][8] = {{46, 3.9, 60, 24.3, 71, 122, 0, 96}, {115, 0, 20, 12, 177, 61, 30, 48}};
    for (int s = 0; s < 2; ++s) {
        double m[8];
        for (int i = 0; i < 8; ++i) m[i] = ions[s][i] * f[i];
        // Barycentric: Ca at (0, 0), Na+K at (1, 0), Mg at (0.5, 0.866); HCO3+CO3, Cl, SO4 likewise from 1.2.
        const double tc = m[0] + m[1] + m[2] + m[3], ta = m[4] + m[5] + m[6] + m[7];
        // For S1 the cations are 2.001, 0.0998, 2.994 and 1.9996 meq/L, together 7.0944. That
        // gives cx = (2.1008 + 0.9998) / 7.0944 = 0.437 and cy = 0.866 * 1.9996 / 7.0944 = 0.244.
        const double cx = ((m[0] + m[1]) + 0.5 * m[3]) / tc, cy = 0.866 * m[3] / tc;
        const double ax = (m[4] + 0.5 * m[7]) / ta, ay = 0.866 * m[7] / ta;
        double dx = 0, dy = 0;
        closed_diamond(cx, cy, ax, ay, dx, dy);
        const std::pair<double, double> expected[3] = {{cx, cy}, {ax + 1.2, ay}, {dx, dy}};
        for (int p = 0; p < 3; ++p) {
            // Symbols come sample by sample as cation, anion and diamond point, so sample s starts
            // at 3 * s.
            EXPECT_NEAR(symbols[3 * s + p].first, expected[p].first, 1e-9) << s << " " << p;
            EXPECT_NEAR(symbols[3 * s + p].second, expected[p].second, 1e-9) << s << " " << p;
        }
    }
}


TEST_F(Hydrochem, StiffPagesAreCutOverTheSamples)
{
    settings_store->write_integer("STIFF", "POLYGONS_PER_PAGE", 10);
    settings_store->write_bool("STIFF", "MULTIPAGE_WARNING", true);
    grid.SetRowCount(40);
    for (int i = 0, row = 1; i < 25; ++i, ++row) {
        // A row is skipped before samples 6, 12, 18 and 24, so the 25 samples end in row 29. Pages
        // cut by sheet rows instead of samples would not hold 10, 10 and 5.
        if (i % 6 == 5) ++row;  // blank rows among the samples
        sample(row, "W" + std::to_string(i + 1), {"46", "3.9", "60", "24.3", "71", "122", "0", "96"});
    }
    {
        // The inner block ends this scope, and with it the Cancel answer, before the second run
        // asks the same question.
        message_scope cancelled;
        cancelled.answer = dialog_result::cancel;
        EXPECT_FALSE(run(run_stiff).failed()) << "Cancel is no failure";
        ASSERT_EQ(cancelled.questions.size(), 1u);
        EXPECT_EQ(cancelled.questions[0].text,
                  "Warning: There are 25 polygons to be plotted, and the program is currently configured to print a "
                  "maximum of 10.  Therefore, the program will create 3 separate diagrams.");
        EXPECT_FALSE(fs::exists(folder_ + "Stif1.tmp")) << "Cancel draws nothing";
    }
    message_scope ok;
    ASSERT_FALSE(run(run_stiff).failed());
    std::vector<size_t> polygons;
    for (const char* page : {"Stif1.tmp", "Stif2.tmp", "Stif3.tmp"}) {
        ASSERT_TRUE(fs::exists(folder_ + page)) << page;
        polygons.push_back(decoded(folder_ + page, "polyfill", "layer").size());
    }
    EXPECT_EQ(polygons, (std::vector<size_t>{10, 10, 5})) << "every sample drawn once";
    EXPECT_FALSE(fs::exists(folder_ + "Stif4.tmp"));
}

TEST_F(Hydrochem, StiffScaleAxisAndRefusals)
{
    // One settings object serves all the scale cases, so each case keeps what the earlier ones set
    // and changes only the fields named before it.
    hydrochem_object::stiff_settings o;
    o.autoscale = true;
    o.equiscale = true;
    o.label_increments = 2;
    stiff_scale_result scale;
    ASSERT_TRUE(stiff_scale(-8, 5, o, scale));
    EXPECT_EQ(scale.left, -8);
    EXPECT_EQ(scale.right, 8);
    EXPECT_EQ(scale.k, 0.375);
    ASSERT_TRUE(stiff_scale(-0.5, 3, o, scale));
    // The larger extent, 3, is rounded out to the next multiple of 2, which is 4, and used on both
    // sides.
    EXPECT_EQ(scale.left, -4) << "equal extents, rounded out";
    o.equiscale = false;
    ASSERT_TRUE(stiff_scale(-0.5, 3, o, scale));
    EXPECT_EQ(scale.left, -2) << "at least one increment from 0";
    EXPECT_EQ(scale.right, 4);
    o.autoscale = false;
    o.cation_max = 5;
    o.anion_max = 3;
    // Without autoscale the data range of -100 to 100 is ignored: the fixed cation maximum of 5 is
    // rounded out to 6.
    ASSERT_TRUE(stiff_scale(-100, 100, o, scale));
    EXPECT_EQ(scale.left, -6);
    EXPECT_EQ(scale.k, 0.75);
    o.label_increments = 0;
    EXPECT_FALSE(stiff_scale(-8, 8, o, scale));
    o.label_increments = 1;
    o.autoscale = true;
    EXPECT_FALSE(stiff_scale(0, 0, o, scale)) << "every value 0";

    // The axis values of a page: 8, 6, 4, 2, none at 0, 2, 4, 6, 8.
    settings_store->write_integer("STIFF", "POLYGONS_PER_PAGE", 10);
    settings_store->write_bool("STIFF", "AUTOSCALE", true);
    settings_store->write_bool("STIFF", "EQUISCALE", true);
    settings_store->write_bool("STIFF", "PLOT_HOR_AXIS", true);
    // Labels, IDs and titles are switched off so that the axis values are the only text records
    // left to compare.
    settings_store->write_bool("STIFF", "PLOT_LABELS", false);
    settings_store->write_bool("STIFF", "PLOT_IDS", false);
    settings_store->write_bool("STIFF", "PLOT_COLUMN_TITLES", false);
    settings_store->write_string("STIFF", "PRIMARY_TITLE", "");
    settings_store->write_string("STIFF", "SECONDARY_TITLE", "");
    settings_store->write_float("STIFF", "LABEL_INCREMENTS", 2);
    // Na 8 meq/L = 183.9 mg/L; Cl 5 meq/L = 177.2 mg/L.
    sample(1, "S", {std::to_string(8 / 0.0435), "0", "0", "0", std::to_string(5 / 0.02821)});
    message_scope page;
    ASSERT_FALSE(run(run_stiff).failed());
    const auto texts = decoded(folder_ + "Stif1.tmp", "text", "text");
    EXPECT_EQ(texts, (std::vector<std::string>{"8", "6", "4", "2", "2", "4", "6", "8"}));
    const auto polygon = decoded(folder_ + "Stif1.tmp", "polyfill", "blob_size");
    ASSERT_EQ(polygon.size(), 1u);
    EXPECT_EQ(polygon[0], "96") << "six vertices of 16 bytes: the major ions only";
    EXPECT_TRUE(page.messages.empty());
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    // A new grid drops the sample drawn above. The refusal comes back as the text of the returned
    // error.
    grid = datasheet_grid(20, 10);
    EXPECT_EQ(run(run_stiff).text, "No readable data has been found.");
}
