// The morphing model's docked options form driven from the scene tree in
// the window under xvfb-run: its caption, schemes and frame label, the
// player's buttons and timer, the level edit that only moves the slider,
// the minimum/maximum warning, and "Save AVI" writing the frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

#include "tests/viewer_ui/render_test_support.h"
#include "viewer/scene/morph_models.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/ui/export_dialogs.h"
#include "viewer/window/ui/option_dialogs.h"
#include "viewer/window/ui/viewer_settings.h"

namespace fs = std::filesystem;

namespace {

class MorphOptions : public viewer_render_test {
protected:
    void TearDown() override
    {
        morph_movie_dialog_hook() = nullptr;
        viewer_render_test::TearDown();
    }
    // Two 2 x 2 x 2 lattices; A steps to B in two in-between frames, so
    // the model has four frames.
    T3DMorphModel& add_morph(TVistral3D& window)
    {
        const auto model = [](double add) {
            std::string s = "0\n10\n10\n1\n0\n10\n10\n1\n0\n10\n10\n1\n";
            for (int k = 0; k <= 1; ++k)
                for (int j = 0; j <= 1; ++j)
                    for (int i = 0; i <= 1; ++i) s += std::to_string(i + j + k + add) + "\n";
            return s;
        };
        test_env::write_file(folder_ + "a.mod", model(0));
        test_env::write_file(folder_ + "b.mod", model(1));
        scene_node* node = window.scene().tree.data_node().add_child("Flow");
        node->show_check_box = true;
        node->checked = true;
        node->object = std::make_unique<T3DMorphModel>(node, "Flow");
        auto& morph = static_cast<T3DMorphModel&>(*node->object);
        morph.IsoLevel = 1.5;
        morph.Steps = {{folder_ + "a.mod", 2}, {folder_ + "b.mod", 0}};
        morph.StepCount = 2;
        morph.TotalFrames = 4;
        morph.Rewind();
        morph.ColorScheme = 1;
        morph.ColorMin = 0, morph.ColorMax = 4, morph.ColorRange = 4;
        morph.DataMin = 0, morph.DataMax = 3, morph.DataRange = 3;  // the first lattice's values
        window.rebuild_tree_view();
        return morph;
    }
    TOptionDialog* open(TVistral3D& window, T3DMorphModel& morph)
    {
        window.ShowNodeOptions(morph.Node);
        return window.dock_form()->FindDialog(morph.Node);
    }
    static QToolButton* tool(TOptionDialog& d, const char* name) { return d.findChild<QToolButton*>(name); }
    static QString frame_text(TOptionDialog& d) { return d.findChild<QLabel*>("FrameLbl")->text(); }
};

} // namespace

TEST_F(MorphOptions, OpensFromTheTreeWithItsCaptionSchemesAndFrame)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    T3DMorphModel& morph = add_morph(window);
    morph.ColorScheme = 4;  // lithology: a scheme the plain isosurface form does not offer
    TOptionDialog* dialog = open(window, morph);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
    EXPECT_TRUE(dialog->windowTitle().startsWith("Model Morphing Options - Flow")) << dialog->windowTitle().toStdString();
    auto* colours = dialog->findChild<QComboBox*>("ColorCmb");
    ASSERT_EQ(colours->count(), 6);
    EXPECT_EQ(colours->itemText(3), "Color Table ");
    EXPECT_EQ(colours->itemText(5), "Stratigraphy");
    EXPECT_EQ(colours->currentIndex(), 4);
    // The colour-table edit serves the table, lithology and stratigraphy
    // schemes; the colour range only the two colour ramps.
    QWidget* table = dialog->findChild<QWidget*>("ColorTableEd");
    auto* minimum = dialog->findChild<QDoubleSpinBox*>("GMinEd");
    struct shown {
        int scheme;
        bool table, range;
    };
    for (const shown& c : {shown{4, true, false}, shown{3, true, false}, shown{5, true, false},
                           shown{0, false, false}, shown{1, false, true}, shown{2, false, true}}) {
        colours->setCurrentIndex(c.scheme);
        EXPECT_EQ(!table->isHidden(), c.table) << c.scheme;
        EXPECT_EQ(!minimum->isHidden(), c.range) << c.scheme;
    }
    // Slices belong to solid models and isosurfaces, not to this form.
    EXPECT_TRUE(dialog->findChild<QWidget*>("SliceGrp")->isHidden());
    // Opened again, the same form comes forward.
    window.ShowNodeOptions(morph.Node);
    EXPECT_EQ(window.dock_form()->FindDialog(morph.Node), dialog);
    EXPECT_EQ(window.dock_form()->docked().size(), 1u);
}

TEST_F(MorphOptions, StepButtonsMoveTheModelAndLeaveThePlayerStopped)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    T3DMorphModel& morph = add_morph(window);
    TOptionDialog* dialog = open(window, morph);
    ASSERT_NE(dialog, nullptr);
    QToolButton* next = tool(*dialog, "NextSb");
    QToolButton* previous = tool(*dialog, "PreviousSb");
    QToolButton* play = tool(*dialog, "PlaySb");
    QToolButton* stop = tool(*dialog, "StopSb");
    struct step {
        QToolButton* button;
        int frame;
    };
    for (const step& s : {step{next, 2}, step{next, 3}, step{previous, 2}, step{next, 3}, step{next, 4},
                          step{next, 4},  // the last frame without repeat
                          step{tool(*dialog, "RewindSb"), 1}, step{previous, 1}}) {
        s.button->click();
        EXPECT_EQ(morph.FrameNumber, s.frame) << s.button->objectName().toStdString();
        EXPECT_EQ(frame_text(*dialog), QString::number(s.frame));
        EXPECT_TRUE(stop->isChecked());
    }
    // Next while playing stops the player.
    play->click();
    EXPECT_TRUE(play->isChecked());
    next->click();
    EXPECT_TRUE(stop->isChecked());
    EXPECT_FALSE(play->isChecked());
    EXPECT_EQ(morph.FrameNumber, 2);
    // With repeat, Next at the last frame wraps to the first.
    dialog->findChild<QCheckBox*>("RepeatCb")->setChecked(true);
    next->click();
    next->click();
    EXPECT_EQ(morph.FrameNumber, 4);
    next->click();
    EXPECT_EQ(morph.FrameNumber, 1);
}

TEST_F(MorphOptions, PlayRunsToTheLastFrameAndPressesStop)
{
    SKIP_WITHOUT_GL();
    {
        // A fast spin rate, so that the timer's ticks come quickly.
        TRegistryIniFile settings;
        settings.WriteInteger("Spin", "FPS", 500);
    }
    TVistral3D& window = start_window();
    T3DMorphModel& morph = add_morph(window);
    TOptionDialog* dialog = open(window, morph);
    ASSERT_NE(dialog, nullptr);
    QToolButton* stop = tool(*dialog, "StopSb");
    tool(*dialog, "PlaySb")->click();
    EXPECT_FALSE(stop->isChecked());
    // 1000 div the stored spin rate.
    auto* timer = dialog->findChild<QTimer*>("PlayTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 2);
    // Waits for the outcome, not for a time: a slow machine only takes longer.
    QElapsedTimer waited;
    waited.start();
    while (!stop->isChecked() && waited.elapsed() < 120000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(stop->isChecked());
    EXPECT_EQ(morph.FrameNumber, 4);
    EXPECT_EQ(frame_text(*dialog), "4");
    EXPECT_FALSE(timer->isActive());
}

TEST_F(MorphOptions, LeavingTheLevelOnlyMovesTheSliderAndReleasingApplies)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window();
    T3DMorphModel& morph = add_morph(window);
    TOptionDialog* dialog = open(window, morph);
    ASSERT_NE(dialog, nullptr);
    auto* level = dialog->findChild<QDoubleSpinBox*>("LevelEd");
    auto* slider = dialog->findChild<QSlider*>("LevelSldr");
    EXPECT_EQ(slider->value(), 5000);  // 1.5 of 0..3
    level->setValue(0.75);
    emit level->editingFinished();
    EXPECT_EQ(slider->value(), 2500);
    EXPECT_DOUBLE_EQ(morph.IsoLevel, 1.5);
    emit slider->sliderReleased();
    EXPECT_DOUBLE_EQ(morph.IsoLevel, 0.75);
    EXPECT_FALSE(window.scene().saved);

    // A minimum not below the maximum warns and rebuilds nothing.
    dialog->findChild<QComboBox*>("ColorCmb")->setCurrentIndex(1);
    dialog->findChild<QDoubleSpinBox*>("GMinEd")->setValue(9);
    dialog->findChild<QDoubleSpinBox*>("GMaxEd")->setValue(2);
    level->setValue(2);
    dialog->ApplyBtn->click();
    ASSERT_EQ(scope_.messages.size(), 1u);
    EXPECT_EQ(scope_.messages.front().second, "The minimum value must be less than the maximum value.");
    EXPECT_DOUBLE_EQ(morph.IsoLevel, 0.75);
    EXPECT_DOUBLE_EQ(morph.ColorMax, 4);
}

TEST_F(MorphOptions, SaveAviWritesEveryFrameAndLeavesTheModelAtTheLast)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_window(600, 400);
    T3DMorphModel& morph = add_morph(window);
    TOptionDialog* dialog = open(window, morph);
    ASSERT_NE(dialog, nullptr);
    tool(*dialog, "NextSb")->click();  // the movie starts from the first frame all the same
    const std::string frames = folder_ + "frames/";
    fs::create_directories(frames);
    morph_movie_dialog_hook() = [&](morph_movie_values& v) {
        v.create_avi = false;
        v.folder = frames;
        v.prefix = "Frame";
        return true;
    };
    dialog->findChild<QPushButton*>("AVIBtn")->click();
    EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(fs::exists(frames + "Frame000" + std::to_string(n) + ".bmp")) << n;
    EXPECT_FALSE(fs::exists(frames + "Frame0005.bmp"));
    EXPECT_EQ(morph.FrameNumber, 4);
    EXPECT_EQ(frame_text(*dialog), "4");

    // Cancelling the movie dialog leaves the model where it is.
    morph_movie_dialog_hook() = [](morph_movie_values&) { return false; };
    tool(*dialog, "RewindSb")->click();
    dialog->findChild<QPushButton*>("AVIBtn")->click();
    EXPECT_EQ(morph.FrameNumber, 1);
}
