// Plot objects on the clipboard within one process; the e2e test
// plot_clipboard_test.py passes them between two processes.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "core/globals.h"
#include "plotfile/plot_clipboard.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_writer.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

namespace {
// The image the plot window copies: a plot begun on VskClip.tmp with one
// line, not finished.
std::string copied_image(g_primal_object& writer)
{
    writer.begin_plot(user_folder + "VskClip.tmp");
    writer.write_line(0, TLineTypeRec{1, 1, 255}, 1, 2, 3, 4, true);
    return std::string(writer.image());
}
} // namespace

TEST(PlotClipboard, AnImageGoesOnAndComesOffWhole)
{
    test_env::fresh_user_folder();
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(clipboard_has_plot_objects());
    EXPECT_FALSE(get_plot_objects_from_clipboard().has_value());
    EXPECT_FALSE(put_plot_objects_on_clipboard(nullptr));
    EXPECT_FALSE(clipboard_has_plot_objects());

    g_primal_object writer(plotfile_test::system_folder() + "ov_pat.pat", plotfile_test::system_folder() + "ov_sym.sym");
    const std::string image = copied_image(writer);
    // The position at the end still copies the whole image.
    writer.seek(writer.size());
    ASSERT_TRUE(put_plot_objects_on_clipboard(&writer));
    EXPECT_TRUE(clipboard_has_plot_objects());
    const std::optional<std::string> pasted = get_plot_objects_from_clipboard();
    ASSERT_TRUE(pasted.has_value());
    EXPECT_EQ(*pasted, image);

    // What comes off is a plot: signature, then the extents record with
    // the start values of a writer that was not finished.
    file_object stream;
    test_env::write_file(user_folder + "VskClip.tmp", *pasted);
    stream.file_name = user_folder + "VskClip.tmp";
    stream.load();
    plot_extents_payload extents{};
    ASSERT_TRUE(read_plot_start(stream, extents));
    EXPECT_EQ(extents.x_min, 1e27);
    EXPECT_EQ(extents.x_max, -1e27);

    // Other content on the clipboard is not plot objects.
    QGuiApplication::clipboard()->setText("text");
    EXPECT_FALSE(clipboard_has_plot_objects());
    writer.seek(0);
}
