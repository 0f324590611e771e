// The LAS import dialog offscreen on a project of the shipped dictionary:
// the file page, check marks and mappings, the options page prefills, the
// Finish checks, and the rows it writes read back from the database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <string>
#include <tuple>
#include <vector>

#include "core/message_box.h"
#include "core/number_text.h"
#include "exchange/ui/las_import_dialog.h"
#include "exchange/las_import_dialog_state.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"

namespace {

using strings = std::vector<std::string>;

// Depths in feet: 1000 ft is 304.8 m, a step of 1 ft is 0.3048 m.
const std::string feet_file =
    "~VERSION INFORMATION\n"
    " VERS.   2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\n"
    " WRAP.   NO  : One line per depth step\n"
    "~WELL INFORMATION\n"
    " STRT.F  1000.0 : START DEPTH\n"
    " STOP.F  1002.0 : STOP DEPTH\n"
    " STEP.F  1.0 : STEP\n"
    " NULL.   -999.25 : NULL VALUE\n"
    " WELL.   FT-WELL : WELL\n"
    " X.F     500 : Easting\n"
    " COMP.   ACME : COMPANY\n"
    "~CURVE INFORMATION\n"
    " DEPT.F   : Depth\n"
    " GR.GAPI  : Gamma ray\n"
    " SP.MV    : Spontaneous potential\n"
    "~OTHER\n"
    " Logged in a hurry.\n"
    "~A\n"
    "1000.0 50 -20\n"
    "1001.0 -999.25 -21\n"
    "1002.0 52 -22\n";

// Walks the dialog from file to database: setting LASNameEd reads the file and fills HeaderGrd and
// CurveGrd, cell clicks and combo choices mark and map their rows, two OKBtnClick calls lead to
// the options page and a third one finishes. A file must therefore be loaded before to_options or
// any grid access. Results are read back by SQL from the project that ExchangeProject supplies,
// and messages are collected by a message_scope opened just before the step under test. SetUp
// writes the feet file anew for each test. Two tests use las_import_dialog_state without the
// dialog's widgets.
struct LasImportDialog : ExchangeProject {
    void SetUp() override
    {
        ExchangeProject::SetUp();
        file = test_env::make_folder("las_dialog") + "/ft.las";
        test_env::write_file(file, feet_file);
    }
    void TearDown() override
    {
        test_env::reset_services();
        ExchangeProject::TearDown();
    }
    // The header row of a mnemonic.
    static int header_row(TLASOvImportDlg& d, const std::string& mnemonic)
    {
        // Compares the text exactly and returns the first match. The well's name is listed as
        // "Name", so a search for "WELL" does not find it.
        for (int r = 0; r < d.HeaderGrd->rowCount(); ++r)
            if (d.HeaderGrd->item(r, 1)->text().toStdString() == mnemonic) return r;
        // Marks the test as failed but lets it run on. With -1, choose finds no combo and stops at
        // its own check.
        ADD_FAILURE() << "no header row " << mnemonic;
        return -1;
    }
    static void choose(QTableWidget* grid, int row, const std::string& entry)
    {
        // The target combo sits in column 5. A row with a fixed target has none, and the cast then
        // gives null. A failed ASSERT leaves only this helper, not the calling test.
        auto* combo = qobject_cast<QComboBox*>(grid->cellWidget(row, 5));
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(QString::fromStdString(entry));
        ASSERT_GE(index, 0) << entry;
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by a user, so
        // it is sent by hand.
        emit combo->activated(index);
    }
    static std::string target_of(QTableWidget* grid, int row)
    {
        // Reads the combo where the row has one, otherwise the cell's own text.
        if (auto* combo = qobject_cast<QComboBox*>(grid->cellWidget(row, 5))) return combo->currentText().toStdString();
        return grid->item(row, 5)->text().toStdString();
    }
    static bool checked(QTableWidget* grid, int row) { return grid->item(row, 0)->checkState() == Qt::Checked; }
    // To the options page with the required values typed (the total depth
    // left as prefilled when null).
    static void to_options(TLASOvImportDlg& d, const char* total_depth = "1002")
    {
        // Two steps forward from the file page to page 2. The three values below replace whatever
        // the dialog prefilled, so a test of the prefills must not use this helper for those
        // fields.
        d.OKBtnClick();
        d.OKBtnClick();
        ASSERT_EQ(d.pages->currentIndex(), 2);
        d.edtEasting->setText("1");
        d.edtNorthing->setText("2");
        d.edtElevation->setText("3");
        if (total_depth) d.edtTotalDepth->setText(total_depth);
    }
    std::string file;
};

} // namespace

TEST_F(LasImportDialog, a_feet_file_converted_to_metres_stores_1000_ft_as_304_8)
{
    TLASOvImportDlg d(nullptr, *dm);
    EXPECT_FALSE(d.OKBtn->isEnabled());  // no well name before a file
    // A text set by code is read at once; typed characters wait for Enter.
    d.LASNameEd->setText(QString::fromStdString(file));
    EXPECT_EQ(d.lblVersion->text(), "2.0");
    EXPECT_EQ(d.lblWrap->text(), "One line per depth step.");
    EXPECT_TRUE(d.FtMetersRb->isChecked());
    EXPECT_TRUE(d.OKBtn->isEnabled());
    EXPECT_EQ(d.OKBtn->text(), "&Next");
    EXPECT_FALSE(d.BackBtn->isEnabled());
    // The well name heads the header rows, selected, on "Name".
    EXPECT_EQ(d.HeaderGrd->item(0, 1)->text(), "Name");
    EXPECT_EQ(d.HeaderGrd->item(0, 2)->text(), "FT-WELL");
    EXPECT_TRUE(checked(d.HeaderGrd, 0));
    EXPECT_EQ(target_of(d.HeaderGrd, 0), "Name");
    // Depth row fixed: a click on its mark changes nothing.
    ASSERT_EQ(d.CurveGrd->rowCount(), 3);
    EXPECT_EQ(d.CurveGrd->item(0, 5)->text(), "Depth");
    emit d.CurveGrd->cellClicked(0, 0);
    EXPECT_TRUE(checked(d.CurveGrd, 0));
    emit d.CurveGrd->cellClicked(1, 0);  // GR only
    EXPECT_TRUE(checked(d.CurveGrd, 1));
    EXPECT_FALSE(checked(d.CurveGrd, 2));

    // First Next, to the page with the grids; only from there can Back be used.
    d.OKBtnClick();
    EXPECT_TRUE(d.BackBtn->isEnabled());
    d.OKBtnClick();
    EXPECT_EQ(d.OKBtn->text(), "Finish");
    EXPECT_EQ(d.cbxName->currentText(), "FT-WELL");  // prefilled from the "Name" item
    d.edtEasting->setText("1");
    d.edtNorthing->setText("2");
    d.edtElevation->setText("3");
    d.edtTotalDepth->setText("1002");
    // Switches the conversion on. The feet-to-metres choice is already checked, and the custom
    // factor stays disabled because its own radio button is not chosen.
    d.ConvertCb->setChecked(true);
    EXPECT_TRUE(d.FtMetersRb->isEnabled());
    EXPECT_FALSE(d.CustomEd->isEnabled());
    message_scope scope;
    d.OKBtnClick();
    // The one message says what came in.
    EXPECT_EQ(scope.texts(), strings{"LAS file \"" + file + "\" imported into borehole \"FT-WELL\": GR (2 values)."});
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // 1000 x 0.3048 = 304.8 and 1002 x 0.3048 = 305.4096. The row at 1001 holds the null value
    // -999.25 and is not written, hence two values. Four decimals keep floating-point noise out of
    // the comparison.
    EXPECT_EQ(rows("SELECT printf('%.4f|%g', p.Depth, p.Value) FROM Point p JOIN PointType t USING (PointTypeId) "
                   "JOIN Location l USING (BhId) WHERE l.Name = 'FT-WELL' AND t.Name = 'GR' ORDER BY p.Depth"),
              (strings{"304.8000|50", "305.4096|52"}));
    // SP was never ticked, so it must leave no points.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Point p JOIN PointType t USING (PointTypeId) WHERE t.Name = 'SP'"),
              strings{"0"});
    // The typed numbers are stored as they are: the total depth stays 1002 although the curve
    // depths were converted.
    EXPECT_EQ(rows("SELECT Easting, Northing, Elevation, TotalDepth FROM Location WHERE Name = 'FT-WELL'"),
              strings{"1|2|3|1002"});
}

TEST_F(LasImportDialog, total_depth_goes_in_through_a_new_item_or_stays_out_when_its_item_is_unticked)
{
    // map_stop and untick_stop prepare the header row, typed goes into the edit, and stored is
    // what the database should hold. An empty stored means that the typed value must not be there.
    // Each case has its own borehole, so none reads another's row.
    struct row {
        const char* what;
        bool map_stop, untick_stop;
        const char* typed;
        const char* stored;
        const char* borehole;
    };
    const row cases[] = {
        // No item on TotalDepth: a new selected item carries the typed value.
        {"new item", false, false, "777", "777", "W1"},
        // STOP on TotalDepth and ticked: the typed value replaces its value.
        {"mapped item", true, false, "888", "888", "W2"},
        // STOP unticked: its value is replaced but not written.
        {"unticked item", true, true, "999", "", "W3"},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.what);
        TLASOvImportDlg d(nullptr, *dm);
        d.LASNameEd->setText(QString::fromStdString(file));
        if (c.map_stop) {
            const int stop = header_row(d, "STOP");
            choose(d.HeaderGrd, stop, "TotalDepth");
            EXPECT_TRUE(checked(d.HeaderGrd, stop));  // a choice selects the item
            // The choice above has just ticked the row, so one click on its mark unticks it.
            if (c.untick_stop) emit d.HeaderGrd->cellClicked(stop, 0);
            EXPECT_EQ(checked(d.HeaderGrd, stop), !c.untick_stop);
        }
        // Ticks SP, since Finish refuses an import without a data curve.
        emit d.CurveGrd->cellClicked(2, 0);
        // Null leaves the total depth alone, so its prefill can be checked before it is typed
        // over.
        to_options(d, nullptr);
        if (c.map_stop) EXPECT_EQ(d.edtTotalDepth->text(), "1002.0");  // prefilled from STOP
        d.edtTotalDepth->setText(c.typed);
        // A typed name other than the well's names the borehole.
        d.cbxName->setCurrentText(c.borehole);
        message_scope scope;
        d.OKBtnClick();
        EXPECT_EQ(d.result(), QDialog::Accepted) << testing::PrintToString(scope.texts());
        // The item exists in all three cases, either mapped by hand or added at Finish. It takes
        // the typed text even when unticked; IsSelected alone decides whether it is written.
        const TLASVar* item = d.state().FindTargetItem("TotalDepth");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->DataText, c.typed);
        EXPECT_EQ(item->IsSelected, !c.untick_stop);
        const strings stored = rows("SELECT TotalDepth FROM Location WHERE Name = '" + std::string(c.borehole) + "'");
        ASSERT_EQ(stored.size(), 1u);
        // For the unticked case only the absence of 999 is checked, not what the column holds
        // instead.
        if (*c.stored)
            EXPECT_EQ(stored[0], c.stored);
        else
            EXPECT_NE(stored[0], c.typed);
    }
}

TEST_F(LasImportDialog, a_field_or_type_taken_by_another_row_moves_and_the_other_falls_back)
{
    TLASOvImportDlg d(nullptr, *dm);
    d.LASNameEd->setText(QString::fromStdString(file));
    const int x = header_row(d, "X"), comp = header_row(d, "COMP");
    choose(d.HeaderGrd, x, "Easting");
    // A field other than "Comments" belongs to one row at a time. The later choice wins, and X is
    // moved off Easting without being asked.
    choose(d.HeaderGrd, comp, "Easting");
    EXPECT_EQ(target_of(d.HeaderGrd, x), "Comments");
    EXPECT_EQ(target_of(d.HeaderGrd, comp), "Easting");
    // Any number of rows may stay on "Comments".
    choose(d.HeaderGrd, comp, "Comments");
    EXPECT_EQ(target_of(d.HeaderGrd, x), "Comments");
    EXPECT_EQ(target_of(d.HeaderGrd, comp), "Comments");

    // A new type named through the input box, reduced to a name.
    std::vector<std::string> proposed;
    // Takes the place of the input box. The value comes in as the proposed name, "Gr" for the
    // mnemonic GR, and goes out as the typed one; returning true means OK.
    d.state().ask_name = [&](const std::string& caption, const std::string&, std::string& value) {
        proposed.push_back(caption + ":" + value);
        value = "gamma log!";
        return true;
    };
    choose(d.CurveGrd, 1, "< new >");
    EXPECT_EQ(proposed, strings{"New Field:Gr"});
    // "gamma log!" loses its blank and its exclamation mark and gets a capital: "Gammalog".
    EXPECT_EQ(target_of(d.CurveGrd, 1), "Gammalog");
    EXPECT_TRUE(checked(d.CurveGrd, 1));
    choose(d.CurveGrd, 2, "Gammalog");
    // Curves fall back to " none", with a leading blank, where header rows fall back to
    // "Comments". Other code that compares this text has to keep the blank.
    EXPECT_EQ(target_of(d.CurveGrd, 1), " none");
    EXPECT_EQ(target_of(d.CurveGrd, 2), "Gammalog");
    // The same name again: refused, the mapping unchanged.
    message_scope scope;
    // ask_name still answers "gamma log!", which reduces to the name created above, so it is
    // refused.
    choose(d.CurveGrd, 1, "< new >");
    EXPECT_EQ(scope.texts(), strings{"The field 'Gammalog' already exists."});
    EXPECT_EQ(target_of(d.CurveGrd, 1), " none");
    // Cancel keeps the row's target.
    d.state().ask_name = [](const std::string&, const std::string&, std::string&) { return false; };
    choose(d.CurveGrd, 2, "< new >");
    EXPECT_EQ(target_of(d.CurveGrd, 2), "Gammalog");

    // SP written under its new type name; GR, selected by its choice and
    // left on " none", under its mnemonic.
    to_options(d);
    d.OKBtnClick();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    // GR has three rows of which one is null, so two are written; SP has three values under
    // Gammalog.
    EXPECT_EQ(rows("SELECT t.Name, COUNT(*) FROM Point p JOIN PointType t USING (PointTypeId) GROUP BY t.Name"),
              (strings{"GR|2", "Gammalog|3"}));
}

TEST_F(LasImportDialog, finish_checks_keep_the_dialog_open_in_their_order)
{
    // set spoils one otherwise valid input on the options page; page is where the dialog must
    // stand after the refusal.
    struct row {
        const char* what;
        std::function<void(TLASOvImportDlg&)> set;
        const char* message;
        int page;
    };
    const std::vector<row> cases = {
        {"no data curve", [](TLASOvImportDlg& d) { emit d.CurveGrd->cellClicked(1, 0); },
         "No data columns have been selected.", 1},
        {"blank elevation", [](TLASOvImportDlg& d) { d.edtElevation->clear(); }, "The field Elevation cannot be blank.", 2},
        {"filter min not below max",
         [](TLASOvImportDlg& d) {
             // Equal limits are refused as well, not just a minimum above the maximum.
             d.FilterCb->setChecked(true);
             d.MaxEd->setText("1000");
             d.MinEd->setText("1000");
         },
         "The filter setting will remove all data.", 2},
        {"custom factor 0",
         [](TLASOvImportDlg& d) {
             // The factor counts only with both the conversion and the custom choice switched on,
             // so both are needed to reach this check.
             d.ConvertCb->setChecked(true);
             d.CustomRb->setChecked(true);
             d.CustomEd->setText("0");
         },
         "The custom conversion setting cannot be 0.", 2},
        {"null replacement text",
         [](TLASOvImportDlg& d) {
             // The text is judged only as a replacement that is in use, so the box is ticked
             // first.
             d.NullValuesCb->setChecked(true);
             d.NullReplaceEd->setText("zero");
         },
         "The Null replacement must be a number.", 2},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so that one case's spoiled input does not carry over into
        // the next.
        TLASOvImportDlg d(nullptr, *dm);
        d.LASNameEd->setText(QString::fromStdString(file));
        emit d.CurveGrd->cellClicked(1, 0);
        to_options(d);
        c.set(d);
        message_scope scope;
        d.OKBtnClick();
        // Exactly one message: the checks stop at the first one that fails.
        EXPECT_EQ(scope.texts(), strings{c.message});
        EXPECT_EQ(d.pages->currentIndex(), c.page);
        EXPECT_NE(d.result(), QDialog::Accepted);
    }
    // Counted after all the cases, so that not one of the refused runs may have written a point.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Point"), strings{"0"});
}

TEST_F(LasImportDialog, null_replacement_filter_and_custom_factor_reach_the_rows)
{
    TLASOvImportDlg d(nullptr, *dm);
    d.LASNameEd->setText(QString::fromStdString(file));
    emit d.CurveGrd->cellClicked(1, 0);
    to_options(d);
    d.NullValuesCb->setChecked(true);
    // The row at 1001 is null for GR; with a replacement set it is written as -1 instead of being
    // left out.
    d.NullReplaceEd->setText("-1");
    d.FilterCb->setChecked(true);
    // With the factor 2 the depths are 2000, 2002 and 2004. The limits 1999 to 2002.5 keep the
    // first two. Applied to the depths in the file, which end at 1002, the filter would keep
    // nothing.
    d.MaxEd->setText("2002.5");
    d.MinEd->setText("1999");
    d.ConvertCb->setChecked(true);
    d.CustomRb->setChecked(true);
    d.CustomEd->setText("2");
    d.OKBtnClick();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    // The factor doubles the depths; the filter works on the doubled ones.
    EXPECT_EQ(rows("SELECT printf('%g|%g', Depth, Value) FROM Point ORDER BY Depth"), (strings{"2000|50", "2002|-1"}));
}

TEST_F(LasImportDialog, an_invalid_file_is_named_and_next_stays_disabled)
{
    const std::string bad = test_env::make_folder("las_bad") + "/bad.las";
    test_env::write_file(bad, "not a log at all\n");
    TLASOvImportDlg d(nullptr, *dm);
    message_scope scope;
    d.LASNameEd->setText(QString::fromStdString(bad));
    ASSERT_EQ(scope.messages.size(), 1u);
    EXPECT_EQ(scope.messages[0].first, dialog_kind::error);
    // rfind with position 0 tests for a prefix: the message must start so, and the reason after it
    // is left open.
    EXPECT_EQ(scope.messages[0].second.rfind("The file '" + bad + "' is not a valid LAS file.\n", 0), 0u)
        << scope.messages[0].second;
    EXPECT_FALSE(d.OKBtn->isEnabled());

    // Refused after its well section was read: no well, no curves offered.
    const std::string late = test_env::make_folder("las_late") + "/late.las";
    test_env::write_file(late, "~V\n VERS. 2.0 : v\n~W\n WELL. LATE-1 : w\n~C\n DEPT.M : d\n GR GAPI\n~A\n1 2\n");
    TLASOvImportDlg l(nullptr, *dm);
    l.LASNameEd->setText(QString::fromStdString(late));
    // The scope is still the one opened for the first dialog, so this refusal is its second
    // message.
    ASSERT_EQ(scope.messages.size(), 2u);
    EXPECT_NE(scope.messages[1].second.find("on line 7 of import file \"late.las\"."), std::string::npos)
        << scope.messages[1].second;
    // LATE-1 was read before the failure, yet it must not count as a well name that enables Next.
    EXPECT_FALSE(l.OKBtn->isEnabled());
    EXPECT_EQ(l.CurveGrd->rowCount(), 0);
}

TEST_F(LasImportDialog, the_report_lists_the_depth_and_every_curve_in_columns_of_18)
{
    las_import_dialog_state st(*dm);
    // The state is called in the order a shown dialog would use: FormShow first, then the file
    // name.
    st.FormShow();
    st.LASNameEdChange(file);
    st.toggle_curve(1);
    // Scans the file for the limits; max_text and min_text are the depth's, written with nine
    // decimals.
    ASSERT_TRUE(st.MinMaxBtnClick());
    EXPECT_EQ(st.max_text, "1002.000000000");
    EXPECT_EQ(st.min_text, "1000.000000000");
    const strings lines = st.report_lines();
    // File name, empty line, headings, one more line, then DEPT, GR and SP at 4 to 6. SP is listed
    // though only GR is ticked.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], file);
    EXPECT_EQ(lines[1], "");
    const std::string pad18 = "                  ";
    // Each heading is filled up to 18 characters: "Name" has 4, so substr(4) adds the other 14
    // blanks. Tabs part the columns.
    EXPECT_EQ(lines[2], "Name" + pad18.substr(4) + "\tUnits" + pad18.substr(5) + "\tMin" + pad18.substr(3) +
                            "\tMax" + pad18.substr(3));
    // 18 characters of the cell and its tab make 19.
    EXPECT_EQ(lines[4].substr(0, 19), "DEPT" + pad18.substr(4) + "\t");
    // A cell of 18, a tab and the two letters of the unit make 21.
    EXPECT_EQ(lines[6].substr(0, 21), "SP" + pad18.substr(2) + "\tMV");
    // A longer text is cut, not left to push the columns apart: 22 letters come down to 18.
    EXPECT_EQ(pad_to_width("ABCDEFGHIJKLMNOPQRSTUV", 18), "ABCDEFGHIJKLMNOPQR");
}

// The scanned limits, the null value and the version are texts a person
// reads and may edit: the locale's decimal separator, and a limit shown
// under a decimal-comma locale still filters when confirmed as shown.
TEST_F(LasImportDialog, the_numbers_it_shows_follow_the_locale)
{
    // The separators are held outside the dialog, so they are kept here and put back at the end.
    const locale_separators saved = current_locale_separators();
    for (const auto& [seps, maximum, null, version] :
         {std::tuple{locale_separators{".", ","}, "1002.000000000", "Null = -999.250000000", "2.0"},
          std::tuple{locale_separators{",", "."}, "1002,000000000", "Null = -999,250000000", "2,0"}}) {
        SCOPED_TRACE("decimal " + seps.decimal);
        // Set before the state and the dialog are made, so that both read the file and build their
        // texts under it.
        set_locale_separators(seps);
        las_import_dialog_state st(*dm);
        st.FormShow();
        st.LASNameEdChange(file);
        ASSERT_TRUE(st.MinMaxBtnClick());
        EXPECT_EQ(st.max_text, maximum);
        EXPECT_EQ(st.null_label(), null);
        double back = 0;
        // The way back: "1002,000000000" must be read as 1002 under the decimal comma, or a limit
        // confirmed as shown would filter wrongly.
        EXPECT_TRUE(las_text_to_number(st.max_text, back));
        EXPECT_EQ(back, 1002);
        TLASOvImportDlg d(nullptr, *dm);
        d.LASNameEd->setText(QString::fromStdString(file));
        EXPECT_EQ(d.lblVersion->text().toStdString(), version);
    }
    set_locale_separators(saved);
}

TEST_F(LasImportDialog, a_number_edit_offers_the_value_of_an_existing_borehole)
{
    // Northing and Elevation are left out of the insert, which gives the null field needed further
    // down.
    ASSERT_TRUE(load.connection().execute("INSERT INTO Location (Name, Easting, TotalDepth) VALUES ('KNOWN', 4321.5, 88)"));
    TLASOvImportDlg d(nullptr, *dm);
    d.LASNameEd->setText(QString::fromStdString(file));
    // The borehole of the file does not exist yet: nothing to offer.
    d.cbxName->setEditText("FT-WELL");
    EXPECT_EQ(d.edtContextEntry(d.edtEasting), "");
    d.cbxName->setEditText("KNOWN");
    const std::string entry = d.edtContextEntry(d.edtEasting);
    // Only the start and the last 19 characters, the length of " from the database.", are
    // compared; what stands between them is left open.
    EXPECT_EQ(entry.rfind("Get ", 0), 0u) << entry;
    EXPECT_EQ(entry.substr(entry.size() - 19), " from the database.") << entry;
    d.GetEditVal(d.edtEasting);
    EXPECT_EQ(d.edtEasting->text().toStdString(), "4321.5");
    // A null field is offered and copied as an empty text.
    d.edtNorthing->setText("7");
    EXPECT_NE(d.edtContextEntry(d.edtNorthing), "");
    d.GetEditVal(d.edtNorthing);
    EXPECT_EQ(d.edtNorthing->text().toStdString(), "");
    d.GetEditVal(d.edtTotalDepth);
    EXPECT_EQ(d.edtTotalDepth->text().toStdString(), "88");
    // An edit named after no Location field offers nothing.
    QLineEdit other;
    // The object name decides which field an edit stands for, so renaming such a widget changes
    // what it offers.
    other.setObjectName("edtNoSuchField");
    EXPECT_EQ(d.edtContextEntry(&other), "");
}

TEST_F(LasImportDialog, grid_edits_reach_the_report_and_survive_marks_but_not_the_import)
{
    TLASOvImportDlg d(nullptr, *dm);
    d.LASNameEd->setText(QString::fromStdString(file));
    ASSERT_EQ(d.CurveGrd->rowCount(), 3);
    // Column 2 holds the units. The edit changes the grid alone, not the item in the reader.
    d.CurveGrd->item(1, 2)->setText("API-GR");
    // Ticking the curve, by a click or a key in the Select column, keeps
    // the typed units; TAB does not tick.
    d.CurveGrd->setCurrentCell(1, 0);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(d.CurveGrd, &space);
    EXPECT_TRUE(checked(d.CurveGrd, 1));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    // Back to the Select column, so that TAB is tried where a key would tick. If it counted as
    // one, it would clear the mark and the check below would fail.
    d.CurveGrd->setCurrentCell(1, 0);
    QApplication::sendEvent(d.CurveGrd, &tab);
    EXPECT_TRUE(checked(d.CurveGrd, 1));
    // The scan fills in the limits, and must do so without writing the reader's units over the
    // typed ones.
    d.MinMaxBtn->click();
    EXPECT_EQ(d.CurveGrd->item(1, 2)->text().toStdString(), "API-GR");
    // Built from the rows of the grid, not from the reader, which is how typed units get into the
    // report.
    const strings lines = las_import_dialog_state::report_lines(file, d.report_rows());
    ASSERT_EQ(lines.size(), 7u);
    // 18 characters, a tab, "API-GR" and one blank of its padding make 26.
    EXPECT_EQ(lines[5].substr(0, 26), "GR                \tAPI-GR ");
    // Two columns of 18 with their tabs take 38 characters, so the minimum starts there. It is 50,
    // as the null value does not count.
    EXPECT_EQ(lines[5].substr(38, 2), "50") << lines[5];
    // The reader keeps the file's own units.
    EXPECT_EQ(d.state().reader.CurveItems[1]->UnitText, "GAPI");
}

TEST_F(LasImportDialog, two_curves_of_one_mnemonic_are_shown_and_written_apart)
{
    TLASOvImportDlg d(nullptr, *dm);
    d.LASNameEd->setText(QString::fromStdString(test_env::data_folder() + "/las/two_sflu.las"));
    ASSERT_EQ(d.CurveGrd->rowCount(), 3);
    EXPECT_EQ(d.CurveGrd->item(1, 1)->text(), "SFLU");
    // The repeated mnemonic gets ":2", which keeps the two curves apart in the grid, in the
    // summary and as point types.
    EXPECT_EQ(d.CurveGrd->item(2, 1)->text(), "SFLU:2");
    emit d.CurveGrd->cellClicked(1, 0);
    emit d.CurveGrd->cellClicked(2, 0);
    to_options(d);
    message_scope scope;
    d.OKBtnClick();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    // Only the summary of what came in.
    ASSERT_EQ(scope.messages.size(), 1u) << scope.texts().front();
    EXPECT_NE(scope.messages[0].second.find("SFLU (3 values), SFLU:2 (2 values)"), std::string::npos)
        << scope.messages[0].second;
    // One value per type and depth, the repeat run under its own type.
    EXPECT_EQ(rows("SELECT printf('%s|%g|%g', t.Name, p.Depth, p.Value) FROM Point p JOIN PointType t "
                   "USING (PointTypeId) ORDER BY t.Name, p.Depth"),
              (strings{"SFLU|100|10.5", "SFLU|101|20.5", "SFLU|102|30.5", "SFLU:2|100|11.5", "SFLU:2|101|21.5"}));
}

TEST_F(LasImportDialog, rows_left_out_and_a_further_log_are_said_after_the_import)
{
    struct row {
        const char* file;
        strings points;
        const char* message;
    };
    // Both files lead to the same two points but to different warnings.
    const row rows_[] = {
        {"short_row.las", {"100|45.5", "102|47"},
         "Line 16 of \"short_row.las\": 2 values for 3 curves; the row is left out."},
        {"several_logs.las", {"100|45.5", "102|47"},
         "The file holds a further log from line 19 on; only the first was imported (LAS Bulk Import reads every "
         "log)."},
    };
    for (const row& r : rows_) {
        SCOPED_TRACE(r.file);
        // The project is shared by the two cases; without this the second would also count the
        // points of the first.
        ASSERT_TRUE(load.connection().execute("DELETE FROM Point"));
        TLASOvImportDlg d(nullptr, *dm);
        d.LASNameEd->setText(QString::fromStdString(test_env::data_folder() + "/las/" + r.file));
        emit d.CurveGrd->cellClicked(1, 0);  // GR
        to_options(d);
        message_scope scope;
        d.OKBtnClick();
        ASSERT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(rows("SELECT printf('%g|%g', Depth, Value) FROM Point ORDER BY Depth"), r.points);
        ASSERT_EQ(scope.messages.size(), 2u);
        // The warning comes before the summary and names the file without its folder.
        EXPECT_EQ(scope.messages[0], std::make_pair(dialog_kind::warning, std::string(r.message)));
        EXPECT_EQ(scope.messages[1].first, dialog_kind::information);
        EXPECT_NE(scope.messages[1].second.find("imported into borehole"), std::string::npos);
    }
}

TEST_F(LasImportDialog, a_typed_path_is_read_an_existing_borehole_fills_what_the_file_lacks_and_the_end_says_what_came_in)
{
    ASSERT_TRUE(load.connection().execute(
        "INSERT INTO Location (Name, Easting, Northing, Elevation, TotalDepth) VALUES ('FT-WELL', 11, 22, 33, 44)"));
    // Run after the insert and before the dialog is made, so that the project data includes the
    // new borehole.
    ASSERT_EQ(dm->RefreshDatabase(), 1);
    TLASOvImportDlg d(nullptr, *dm);
    // Typed character by character: nothing is read before Enter.
    d.LASNameEd->setFocus();
    for (const QChar c : QString::fromStdString(file)) {
        // Sent as a key with text, because setText would read the file at once and miss the case
        // tested here.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(d.LASNameEd, &press);
    }
    EXPECT_EQ(d.LASNameEd->text().toStdString(), file);
    EXPECT_FALSE(d.OKBtn->isEnabled());
    {
        // A scope for Enter alone: reading the file must raise no message, and the later count
        // starts from zero.
        message_scope quiet;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(d.LASNameEd, &enter);
        EXPECT_TRUE(quiet.messages.empty()) << quiet.texts().front();
    }
    EXPECT_EQ(d.lblVersion->text(), "2.0");
    EXPECT_EQ(d.HeaderGrd->item(0, 2)->text(), "FT-WELL");
    EXPECT_TRUE(d.OKBtn->isEnabled());
    emit d.CurveGrd->cellClicked(1, 0);  // GR
    // Two plain steps forward instead of to_options, which would type over the prefilled values.
    d.OKBtnClick();
    d.OKBtnClick();
    ASSERT_EQ(d.pages->currentIndex(), 2);
    // The file names no northing, elevation or total depth: the borehole's.
    EXPECT_EQ(d.edtNorthing->text().toStdString(), "22");
    EXPECT_EQ(d.edtElevation->text().toStdString(), "33");
    // Only checked for being filled, not for which source the value came from.
    EXPECT_FALSE(d.edtEasting->text().isEmpty());
    EXPECT_FALSE(d.edtTotalDepth->text().isEmpty());
    message_scope scope;
    d.OKBtnClick();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(scope.messages.size(), 1u);
    EXPECT_EQ(scope.messages[0].first, dialog_kind::information);
    EXPECT_EQ(scope.messages[0].second, "LAS file \"" + file + "\" imported into borehole \"FT-WELL\": GR (2 values).");
    // The import went into the existing FT-WELL; a second row would mean that the borehole was
    // added again.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Location"), strings{"1"});
}
