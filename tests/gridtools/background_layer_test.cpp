// The background image layer: a picture file placed in the plot as one
// raster record, read back by the outside decoder (which also hashes the
// image bytes the record carries).
#include <gtest/gtest.h>

#include <QColor>
#include <QCryptographicHash>
#include <QImage>

#include <algorithm>
#include <string>

#include "gridtools/background_layer.h"
#include "tests/gridtools/map_layer_test_support.h"

namespace {

// Draws the background picture into a plot and checks the raster record that the decoder reads
// back. The fixture switches the layer on and sets the rectangle that the picture must fill; each
// test then supplies a file name. A readable picture gives one record carrying the file's own
// bytes, an unreadable one gives an error message and no record, and with the layer off neither
// appears. The drawing call returns true in all three cases.
struct BackgroundLayer : map_layer_test::layer_fixture {
    void SetUp() override
    {
        layer_fixture::SetUp();
        set_bool("BACKGROUND", "PLOT_BACKGROUND", true);
        set_real("RECTANGLE_DIMENSIONS", "X_MIN", 100);
        set_real("RECTANGLE_DIMENSIONS", "X_MAX", 250);
        set_real("RECTANGLE_DIMENSIONS", "Y_MIN", -20);
        set_real("RECTANGLE_DIMENSIONS", "Y_MAX", 80);
    }
};

TEST_F(BackgroundLayer, ThePictureIsOneRasterRecordOverTheRectangle)
{
    // A real picture has to be on disk, since the layer opens the file by name.
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    const std::string file = folder + "photo.png";
    ASSERT_TRUE(image.save(QString::fromStdString(file), "PNG"));
    set_string("BACKGROUND", "FILE_NAME", file);
    // Created before the drawing call so that the status line written during it is captured.
    test_env::status_capture status;
    EXPECT_TRUE(draw_background_bitmap(*plot));
    EXPECT_NE(std::find(status.lines.begin(), status.lines.end(), "Plotting " + file + " (bitmap)..."),
              status.lines.end());
    EXPECT_TRUE(messages->messages.empty());

    // Finishing the plot comes after the drawing and before any record can be read.
    const std::vector<QJsonObject> rasters = records_of(finish_and_decode(), "raster");
    ASSERT_EQ(rasters.size(), 1u);
    const QJsonObject& r = rasters[0];
    EXPECT_EQ(r.value("fields").toObject().value("file_name").toString().toStdString(), file);
    // The record's corners come from the rectangle settings, not from the 6 x 4 pixel size, so the
    // picture is stretched to 150 by 100 units.
    EXPECT_EQ(field(r, "x_min"), 100);
    EXPECT_EQ(field(r, "y_min"), -20);
    EXPECT_EQ(field(r, "x_max"), 250);
    EXPECT_EQ(field(r, "y_max"), 80);
    EXPECT_EQ(field(r, "clipped"), 0);
    for (const char* side : {"clip.left", "clip.top", "clip.right", "clip.bottom"}) EXPECT_EQ(field(r, side), 0);
    EXPECT_EQ(field(r, "border"), 0);
    EXPECT_EQ(field(r, "border_type.style"), 0);
    EXPECT_EQ(field(r, "border_type.width"), 1);
    EXPECT_EQ(field(r, "border_type.colour"), 0);
    EXPECT_EQ(field(r, "stretch"), 1);
    EXPECT_EQ(field(r, "box.visible"), 1);
    // The record carries the file's bytes as they are.
    const std::string bytes = test_env::read_file(file);
    const QJsonObject blob = r.value("blob").toObject();
    EXPECT_EQ(blob.value("bytes").toInt(), static_cast<int>(bytes.size()));
    // Equal length and equal hash together show that the file was embedded unchanged rather than
    // encoded again.
    EXPECT_EQ(blob.value("md5").toString().toStdString(),
              QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex()
                  .toStdString());
}

TEST_F(BackgroundLayer, APictureThatCannotBeReadIsReportedByNameAndNotPlotted)
{
    // This file begins with the PNG signature and then breaks off into text, so it looks like a
    // PNG but cannot be decoded. The next one has neither a picture's extension nor its content,
    // and the first name in the loop does not exist.
    test_env::write_file(folder + "broken.png", "\x89PNG\r\n\x1a\nthis is not the rest of a PNG");
    test_env::write_file(folder + "notes.xyz", "plain text, not a picture");
    for (const std::string& file : {folder + "missing.png", folder + "broken.png", folder + "notes.xyz"}) {
        // The list is emptied for each file, otherwise the count of one message would fail from
        // the second file on.
        messages->messages.clear();
        // Each round finishes its plot in order to decode it, so the next round has to begin a new
        // one.
        plot->begin_plot(folder + "bad.vs6");
        set_string("BACKGROUND", "FILE_NAME", file);
        // A picture that cannot be read does not stop the plot: the call still returns true and
        // the failure shows only in the message.
        EXPECT_TRUE(draw_background_bitmap(*plot)) << file;
        ASSERT_EQ(messages->messages.size(), 1u) << file;
        EXPECT_EQ(messages->messages[0].first, dialog_kind::error) << file;
        EXPECT_NE(messages->messages[0].second.find("[" + file + "]"), std::string::npos)
            << messages->messages[0].second;
        EXPECT_TRUE(records_of(finish_and_decode(), "raster").empty()) << file;
    }
}

TEST_F(BackgroundLayer, WithPlotBackgroundOffNothingIsRead)
{
    set_bool("BACKGROUND", "PLOT_BACKGROUND", false);
    // The file does not exist, so the absence of an error message shows that the switch is tested
    // before the file is opened.
    set_string("BACKGROUND", "FILE_NAME", folder + "missing.png");
    EXPECT_TRUE(draw_background_bitmap(*plot));
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_TRUE(records_of(finish_and_decode(), "raster").empty());
}

} // namespace
