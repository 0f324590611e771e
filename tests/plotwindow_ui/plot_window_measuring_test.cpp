// The plot window's Measure, Digitize and Data menus driven on a shown
// window: the data window's header, the lines a measurement writes, the
// closing key, the clipboard and the data file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "core/number_text.h"
#include "plotwindow/ui/plot_window.h"
#include "tests/plotwindow/plot_window_fixture.h"

using namespace plot_window_test;

namespace {

// Shows a window on the sample plot with the number formats fixed beforehand. The tests choose
// tools through the menu bar and pass points straight to the window, without mouse events.
struct PlotWindowMeasuring : plot_window_fixture {
    TVS2DFrm* w = nullptr;
    void SetUp() override
    {
        plot_window_fixture::SetUp();
        // The decimals are set before the window is shown; the expected texts below rely on them,
        // one decimal for a bearing and two for a distance.
        settings_store->write_string("VISTRAL_MEASUREMENTS", "BEARING_DECIMALS", "1");
        settings_store->write_string("VISTRAL_MEASUREMENTS", "DISTANCE_DECIMALS", "2");
        settings_store->write_string("VISTRAL_MEASUREMENTS", "POINT_DECIMALS", "2");
        settings_store->write_string("VISTRAL_MEASUREMENTS", "POINT_SIZE", "1");
        settings_store->write_string("VISTRAL_MEASUREMENTS", "POLYGON_FILL_COLOR", "16777215");
        write_sample_plot(in("map.vs6"));
        w = show_plot_window(in("map.vs6"), 0.9, 0.9, 1.0, false);
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        delete w;
        plot_window_fixture::TearDown();
    }
    // Looks one level deep, in the named menu, and matches both captions exactly, & marks
    // included. The return ends the search at the first match, so the failure is reached only when
    // nothing matched.
    void trigger(const QString& menu, const QString& caption)
    {
        for (QAction* top : w->menuBar()->actions())
            if (top->text() == menu && top->menu())
                for (QAction* a : top->menu()->actions())
                    if (a->text() == caption) return a->trigger();
        ADD_FAILURE() << caption.toStdString() << " not found";
    }
    std::vector<std::string> memo() const { return w->data_lines(); }
    void press(int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(PlotWindowMeasuring, BearingToolWritesItsLineAndTheHeaderFollows)
{
    // isVisibleTo asks whether the header would show within its window, whatever the state of the
    // window itself.
    EXPECT_FALSE(w->data_window_header()->isVisibleTo(w));
    trigger("&Measure", "&Bearing");
    EXPECT_EQ(w->model().mode, 6);
    EXPECT_TRUE(w->data_window_header()->isVisibleTo(w));
    EXPECT_EQ(w->DataWindowTitle->text(), "Bearing Calculator");
    EXPECT_EQ(w->DataWindowInstructions->text(), "Click on STARTING point.");
    w->measurement_click(100, 200);
    EXPECT_EQ(w->DataWindowInstructions->text(), "Click on ENDING point.");
    // Due east of the first click.
    w->measurement_click(180, 200);
    // Compares the whole list, so a stray extra line would fail too. format_real builds the number
    // so that the test does not fix its layout.
    EXPECT_EQ(memo(), std::vector<std::string>{"Bearing: " + format_real(1, 90.0)});
    EXPECT_EQ(w->DataWindowInstructions->text(), "Click on STARTING point.");

    // Enter after a first click completes it at the same point.
    trigger("&Measure", "&Distance");
    w->measurement_click(50, 50);
    press(Qt::Key_Return);
    // The bearing line is still in the list, so the new result is looked for at its end.
    EXPECT_EQ(memo().back(), "Distance: " + format_real(2, 0.0));

    trigger("Da&ta", "&New");
    EXPECT_TRUE(memo().empty());
}

TEST_F(PlotWindowMeasuring, DigitizedPointsReachTheClipboardAndTheDataFile)
{
    trigger("Digiti&ze", "&Points");
    EXPECT_EQ(w->model().mode, 10);
    EXPECT_EQ(w->model().kind, 1);
    EXPECT_EQ(w->DataWindowTitle->text(), "Digitize Point");
    w->measurement_click(100, 100);
    w->measurement_click(120, 100);
    ASSERT_EQ(memo().size(), 2u);
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix.
    EXPECT_EQ(memo()[0].rfind("Point: ", 0), 0u);

    trigger("Da&ta", "Copy &numeric data to clipboard.");
    const QStringList numeric = QApplication::clipboard()->text().split("\r\n");
    // Exactly two parts means that no line break follows the last point; a trailing one would give
    // an empty third part. Within a line a tab separates the two numbers.
    ASSERT_EQ(numeric.size(), 2);
    EXPECT_EQ(numeric[0].split('\t').size(), 2);
    trigger("Da&ta", "&Copy all data to clipboard.");
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Point: "));

    // Takes the place of the file dialog: the name comes in as the suggested pattern and goes out
    // as the chosen file.
    w->choose_data_file = [this](std::string& name) {
        EXPECT_EQ(name, "*.txt");
        name = in("points.txt");
        return true;
    };
    trigger("Da&ta", "&Save...");
    const std::string saved = test_env::read_file(in("points.txt"));
    // In the file a tab follows the label, where the data window has a space.
    EXPECT_EQ(saved.rfind("Point:\t", 0), 0u);
    EXPECT_EQ(w->windowTitle().toStdString(), in("points.txt"));
}

TEST_F(PlotWindowMeasuring, AClickOnTheLastPointClosesAPolygon)
{
    trigger("Digiti&ze", "Poly&gon");
    w->measurement_click(10, 10);
    w->measurement_click(60, 10);
    w->measurement_click(60, 60);
    EXPECT_EQ(w->DataWindowInstructions->text(), "Click twice to close polyline.");
    // One off the last point (60, 60) in both directions, which still has to count as a click on
    // it. It closes the polygon and adds no point.
    w->measurement_click(61, 61);
    const std::vector<std::string> lines = memo();
    // The opening line, three points and the closing line.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.front(), "Polygon:");
    EXPECT_EQ(lines.back(), "End-Polygon:");
    EXPECT_EQ(w->DataWindowInstructions->text(), "Click on STARTING point.");
}

} // namespace
