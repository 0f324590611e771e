// The picture and shapefile exports of the main window under xvfb-run: a
// picture at the panel's size matches the screen's frame, a picture of
// many tiles fills its clipped last column, the format values are kept,
// and the shapefile export writes the chosen objects.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPrinter>

#include <filesystem>

#include "core/globals.h"
#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_ui/viewer_ui_support.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/scene_services.h"
#include "viewer/window/ui/export_dialogs.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"

namespace {

// Drives a real main window through its picture, shapefile, DXF and print commands, with lambdas
// standing in for the dialogs, and checks the results in the written files or the scene tree. A
// test opens a copy of the red box scene, installs a hook, calls the command and inspects what
// came out with command-line tools or Qt's image classes. The hook runs inside the command: it
// edits the values handed to it by reference and returns whether to go on. Messages collect in
// scope_, where an empty list means that nothing was refused.
class ViewExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests check the values a dialog starts with, so settings left by an earlier run must
        // not reach them.
        viewer_test::clear_settings();
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        scene_hooks().dtd_file = viewer_test::source_dtd();
        folder_ = test_env::make_folder("view_exports");
        g_demo_mode = false;
    }
    void TearDown() override
    {
        window_.reset();
        // The hooks are global and their lambdas capture locals of the test body by reference.
        // Those locals are gone by now, so a hook left in place would write to dead variables in
        // the next test.
        bitmap_export_dialog_hook() = nullptr;
        shape_export_dialog_hook() = nullptr;
        dxf_import_dialog_hook() = nullptr;
        print_quality_dialog_hook() = nullptr;
        printer_dialog_hook() = nullptr;
        picture_export_max_viewport() = 0;
        test_env::reset_services();
    }
    TVistral3D& start_with_box()
    {
        // The scene is copied into the test's own folder, so a write beside it leaves the source
        // data alone.
        const std::string file = folder_ + "red_box.v3d";
        test_env::write_file(file, test_env::read_file(std::string(OV_SOURCE_DIR) + "/tests/data/scenes/red_box.v3d"));
        window_ = std::make_unique<TVistral3D>(QStringList{QString::fromStdString(file)});
        window_->show();
        // Waits for the GL panel at most 500 rounds of up to 20 ms, about 10 seconds. Running out
        // of rounds is not reported here; the window is returned as it is.
        for (int i = 0; i < 500 && !window_->gl_panel()->ready(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return *window_;
    }
    std::string folder_;
    std::unique_ptr<TVistral3D> window_;
    message_scope scope_;
};

bool red(QRgb c) { return qRed(c) > 80 && qGreen(c) < 60 && qBlue(c) < 60; }

} // namespace

TEST_F(ViewExports, APictureAtThePanelsSizeIsTheScreensFrame)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_with_box();
    window.Redraw();
    // The frame is grabbed before the export, and both images are brought to RGB32 so that pixels
    // compare without an alpha channel.
    const QImage screen = window.gl_panel()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    bitmap_export_values shown;
    bitmap_export_dialog_hook() = [&](bitmap_export_values& v) {
        // The copy is taken before the file name is set, so it holds what the dialog would have
        // shown.
        shown = v;
        v.file_name = folder_ + "view.bmp";
        return true;
    };
    window.ExportPicture(0);
    EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
    // The dialog starts from the panel's size and the stored format.
    EXPECT_EQ(shown.width, window.gl_panel()->width());
    EXPECT_EQ(shown.height, window.gl_panel()->height());
    EXPECT_EQ(shown.bmp_format, 6);
    EXPECT_EQ(test_env::command_output("identify -format '%w %h' '" + folder_ + "view.bmp' 2>&1"),
              std::to_string(screen.width()) + " " + std::to_string(screen.height()));
    const QImage picture = QImage(QString::fromStdString(folder_ + "view.bmp")).convertToFormat(QImage::Format_RGB32);
    // Must stop the test on a mismatch: the loop below reads the screen image at the picture's
    // coordinates.
    ASSERT_EQ(picture.size(), screen.size());
    long differing = 0, reds = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb a = picture.pixel(x, y), b = screen.pixel(x, y);
            // The three channel differences are summed: 8 + 8 + 8 = 24 still passes as equal, 9 +
            // 8 + 8 = 25 counts as differing.
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24)
                ++differing;
            if (red(a)) ++reds;
        }
    // At least a twentieth of the picture must be red, since two blank images would also agree. At
    // 400 x 300 that means more than 6000 red pixels and fewer than 1200 differing ones.
    EXPECT_GT(reds, picture.width() * picture.height() / 20);
    EXPECT_LT(differing, picture.width() * picture.height() / 100);
    // The window draws on screen again.
    window.Redraw();
    EXPECT_TRUE(red(window.gl_panel()->grabFramebuffer().pixel(screen.width() / 2, screen.height() / 2)));
}

TEST_F(ViewExports, ManyTilesFillTheClippedLastColumnAndTheValuesAreKept)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_with_box();
    // With tiles of at most 4096 pixels, a width of 10001 needs at least three columns (2 x 4096 =
    // 8192) and a height of 8000 at least two rows.
    picture_export_max_viewport() = 4096;
    bitmap_export_dialog_hook() = [&](bitmap_export_values& v) {
        v.file_name = folder_ + "wide.jpg";
        v.width = 10001;
        v.height = 8000;
        v.background = 0x00FF00;  // green
        // An offered quality of 0 would become 1 and fail the check for 55 below, so that check
        // also shows that the dialog started from a quality other than 0.
        v.jpeg_quality = 0 == v.jpeg_quality ? 1 : 55;
        return true;
    };
    window.ExportPicture(1);
    EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
    EXPECT_EQ(test_env::command_output("identify -format '%w %h %Q' '" + folder_ + "wide.jpg' 2>&1"), "10001 8000 55");
    QImageReader reader(QString::fromStdString(folder_ + "wide.jpg"));
    // Only columns 9992 to 10000 are asked for; the whole picture at four bytes a pixel would take
    // about 320 MB. Column 8 of the strip is the picture's last.
    reader.setClipRect(QRect(9992, 0, 9, 8000));
    const QImage edge = reader.read();
    ASSERT_EQ(edge.width(), 9);
    // The top and bottom rows, and the two that meet at half height. The colour limits leave room
    // for JPEG loss.
    for (int y : {0, 3999, 4000, 7999}) {
        const QRgb c = edge.pixel(8, y);
        EXPECT_TRUE(qGreen(c) > 200 && qRed(c) < 50 && qBlue(c) < 50) << y << " " << QColor(c).name().toStdString();
    }
    // The quality comes back at the next export.
    int quality = 0;
    bitmap_export_dialog_hook() = [&](bitmap_export_values& v) {
        quality = v.jpeg_quality;
        // Declines the dialog once the offered quality is noted. If the hook were not called,
        // quality would stay 0 and the check would fail.
        return false;
    };
    window.ExportPicture(1);
    EXPECT_EQ(quality, 55);
}

TEST_F(ViewExports, TheShapeExportOffersSolidObjectsAndWritesTheChosen)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_with_box();
    // A box is no candidate.
    window.IsoSurfaceESRIShape1Click();
    ASSERT_EQ(scope_.messages.size(), 1u);
    EXPECT_EQ(scope_.messages[0].second, "No Iso-Surface entities are available for export.");

    test_env::write_file(folder_ + "wells.v3d",
                         "<RBORING> <ON> Wells\r\n\tY\r\n\t255\t0\t0\t0\t0\t0\t-10\t1\r\n\t</RBORING>\r\n"
                         "<RBORING> <ON> Left out\r\n\tY\r\n\t255\t5\t5\t0\t5\t5\t-10\t1\r\n\t</RBORING>\r\n");
    ASSERT_TRUE(window.OpenScene(folder_ + "wells.v3d", 3, true));
    std::vector<std::string> offered;
    shape_export_dialog_hook() = [&](std::vector<shape_export_entry>& entries, std::string& folder,
                                     std::string& layer) {
        // The names are noted before the last entry is removed; what stays in the list is what
        // gets exported.
        for (const auto& e : entries) offered.push_back(e.text);
        entries.pop_back();
        folder = folder_ + "out";
        std::filesystem::create_directories(folder);
        layer = "Wells";
        return true;
    };
    window.IsoSurfaceESRIShape1Click();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].rfind("Wells - ", 0), 0u) << offered[0];
    // grep -c prints a count even when nothing matches, so stoi gets a number, and an error text
    // from ogrinfo counts as 0.
    const std::string info =
        test_env::command_output("ogrinfo -ro -al '" + folder_ + "out/Wells.shp' 2>&1 | grep -c 'MODEL_NAME (String) = Wells'");
    EXPECT_GT(std::stoi(info), 0);
    // A missing shapefile would also give 0 here; the positive count above rules that out.
    EXPECT_EQ(test_env::command_output("ogrinfo -ro -al '" + folder_ + "out/Wells.shp' 2>&1 | grep -c 'Left out'"), "0\n");
}

TEST_F(ViewExports, ADxfDrawingJoinsTheSceneAsOneGroup)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_with_box();
    // Name and folder are copied before the import, to compare with afterwards.
    const std::string name = window.scene().file_name;
    const std::string folder = window.current_folder();
    const std::string drawing = folder_ + "roads.dxf";
    // Pairs of group code and value: a line on layer Roads from (1, 2, 3) to (4, 5, 6).
    test_env::write_file(drawing, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nRoads\n62\n1\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n"
                                  "0\nENDSEC\n0\nEOF\n");
    dxf_import_values shown;
    dxf_import_dialog_hook() = [&](dxf_import_values& v) {
        shown = v;
        v.file_name = drawing;
        v.use_3d = true;
        v.value = 10;
        return true;
    };
    window.DXF1Click();
    EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
    EXPECT_TRUE(shown.use_3d);
    EXPECT_EQ(shown.value, 0);
    const auto& data = window.scene().tree.data_node().children;
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[1]->text, "roads.dxf");
    ASSERT_EQ(data[1]->children.size(), 1u);
    // The cast is unchecked and relies on the drawing's single entity having become a line.
    const auto& line = static_cast<const T3DLine&>(*data[1]->children[0]->object);
    EXPECT_EQ(data[1]->children[0]->text, "Roads");
    EXPECT_DOUBLE_EQ(line.Start.x, 1);
    // The scene's y is the elevation, so the drawing's Y goes to z and its Z to y: 3 + 10 = 13 at
    // the start, 6 + 10 = 16 at the end.
    EXPECT_DOUBLE_EQ(line.Start.z, 2);
    EXPECT_DOUBLE_EQ(line.Start.y, 13);  // Z plus the offset
    EXPECT_DOUBLE_EQ(line.End.y, 16);
    // The scene keeps its name and folder, and is changed.
    EXPECT_EQ(window.scene().file_name, name);
    EXPECT_EQ(window.current_folder(), folder);
    EXPECT_FALSE(window.scene().saved);

    // An empty drawing is refused with its message and adds nothing.
    test_env::write_file(drawing, "");
    // The hook is still installed and hands over the same path, now an empty file.
    window.DXF1Click();
    ASSERT_EQ(scope_.messages.size(), 1u);
    EXPECT_EQ(scope_.messages[0].second.rfind("Unable to read the DXF file - ", 0), 0u) << scope_.messages[0].second;
    EXPECT_EQ(window.scene().tree.data_node().children.size(), 2u);
}

TEST_F(ViewExports, APrintToAPdfHoldsTheViewOnOnePage)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_with_box();
    int offered = 0;
    print_quality_dialog_hook() = [&](int& resolution) {
        offered = resolution;
        resolution = 360;
        return true;
    };
    const std::string pdf = folder_ + "view.pdf";
    printer_dialog_hook() = [&](QPrinter& printer) {
        // Sends the print to a PDF file, so the test needs no printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    window.PrintBtnClick();
    EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
    EXPECT_EQ(offered, 180);
    const std::string info = test_env::command_output("pdfinfo '" + pdf + "' 2>&1");
    EXPECT_NE(info.find("\nPages: "), std::string::npos) << info;
    // sed prints just the number from the Pages line, so any other count, or an error text, fails
    // the comparison.
    EXPECT_EQ(test_env::command_output("pdfinfo '" + pdf + "' 2>&1 | sed -n 's/^Pages: *//p'"), "1\n");
    // The page's picture shows the red box.
    ASSERT_EQ(test_env::command_output("pdftoppm -r 30 -png -singlefile '" + pdf + "' '" + folder_ + "page' 2>&1"), "");
    const QImage page(QString::fromStdString(folder_ + "page.png"));
    ASSERT_FALSE(page.isNull());
    long reds = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) reds += red(page.pixel(x, y)) ? 1 : 0;
    // At 30 dots per inch, 100 pixels cover about a ninth of a square inch, enough to tell a drawn
    // box from an empty page.
    EXPECT_GT(reds, 100);
}
