// The igneous rock key answered through its question boxes: the paths
// of the key to a few rocks, the log and a Cancel.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <deque>
#include <sstream>

#include "tests/toolbox/toolbox_test_support.h"
#include "tests/widgets/editor_test_support.h"
#include "toolbox/igneous_key.h"
#include "toolbox/ui/igneous_frames.h"

namespace {

using editor_test::form_driver;

using toolbox_test::lines_of;

// Answers the boxes in turn ('y', 'n' or 'c' for Cancel) and records the
// questions asked.
struct answerer {
    explicit answerer(std::string answers)
        : left(answers.begin(), answers.end()), driver([this](QDialog& d) {
              auto& box = dynamic_cast<TIgneousQueryForm&>(d);
              asked.push_back(box.Memo->toPlainText().toStdString());
              const char a = left.empty() ? 'c' : left.front();
              if (!left.empty()) left.pop_front();
              (a == 'y' ? box.YesButton : a == 'n' ? box.NoButton : box.CancelButton)->click();
              return box.result();
          })
    {
    }
    std::deque<char> left;
    std::vector<std::string> asked;
    form_driver driver;
};

}  // namespace

TEST(IgneousKey, GraniteWithItsLogAndChemistry)
{
    TIgneousIDForm form;
    answerer answers("ynyyy");
    form.StartButtonClick();
    EXPECT_EQ(form.RockName->text().toStdString(), "Granite");
    EXPECT_FALSE(form.RightPanel->isHidden());
    EXPECT_EQ(lines_of(form.Memo),
              (std::vector<std::string>{"Rock is mostly crystalline.", "Rock is not ultramafic (olivine/pyroxene).",
                                        "Potash feldspar > 2/3 of total feldspar.  Rock is therefore acidic.",
                                        "Rock has > 10% quartz.", "Rock is not glass.",
                                        "Rock has phaneritic (equigranular) texture."}));
    EXPECT_EQ(answers.asked.front(), "Is rock mostly crystalline?");
    EXPECT_EQ(lines_of(form.AccessoriesMemo).front().substr(0, 11), "Hornblende,");
    EXPECT_EQ(lines_of(form.OccurencesMemo).front(),
              "Batholiths, lopoliths, stocks, large laccoliths, thick dikes, and sills.");
    const auto chemistry = lines_of(form.ChemistryMemo);
    ASSERT_EQ(chemistry.size(), 8u);
    EXPECT_EQ(chemistry.front(), "SiO2  = 71.5%");
    EXPECT_EQ(chemistry[4], "MgO  = 0.6%");
    EXPECT_EQ(chemistry.back(), "K2O  = 4.3%");
}

TEST(IgneousKey, PathsThroughTheKey)
{
    struct {
        const char* answers;
        const char* rock;
    } cases[] = {
        // Glasses: dark-coloured (Q13), coarsely cellular (Q14), porphyritic (Q11).
        {"nyy", "Scoria"},
        {"nyn", "Obsidian"},
        {"nnn", "Pumice"},
        {"nny", "Vitrophyre"},
        // Q1 Y, Q3 Y: ultramafic; Q10 Y.
        {"yyy", "Peridotite"},
        // Q1 Y, Q3 N, Q2 N, Q4 N, Q6 Y: quartz monzonite; Q10 Y.
        {"ynnnyy", "Quartz Monzonite"},
        // Q1 Y, Q3 N, Q2 N, Q4 Y, Q8 N, Q9 Y, Q6 N: diorite; Q10 N, Q11 Y, Q12 N: plutonic porphyry.
        {"ynnynynnyn", "Diorite Porphyry"},
        // ... Q4 Y, Q8 Y: granodiorite; Q10 N, Q11 Y, Q12 Y: volcanic porphyry.
        {"ynnyynyy", "Dacite Porphyry"},
        // ... Q8 N, Q9 N, Q7 N: gabbro; Q10 N, Q11 N: volcanic.
        {"ynnynnnnn", "Basalt"},
        // ... Q9 N, Q7 Y: theralite.
        {"ynnynnyy", "Theralite"},
    };
    for (const auto& c : cases) {
        TIgneousIDForm form;
        answerer answers(c.answers);
        form.StartButtonClick();
        EXPECT_EQ(form.RockName->text().toStdString(), c.rock) << c.answers;
        EXPECT_TRUE(answers.left.empty()) << c.answers << ": every answer was asked for";
    }
}

TEST(IgneousKey, GlassesHaveNoChemistryAndTheirOwnOccurrence)
{
    TIgneousIDForm form;
    answerer answers("nyy");
    form.StartButtonClick();
    EXPECT_EQ(lines_of(form.AccessoriesMemo).front(), "Not applicable.");
    EXPECT_EQ(lines_of(form.OccurencesMemo).front(), "Surface flows, margins of dikes and sills, and welded tuffs.");
    EXPECT_EQ(lines_of(form.ChemistryMemo),
              std::vector<std::string>{
                  "Due to their nature, any listing of a typical chemistry for glasses would be meaningless."});
    EXPECT_EQ(lines_of(form.Memo)[1], "Rock is glass.");
}

TEST(IgneousKey, CancelEndsTheKeyWithTheResultsHidden)
{
    TIgneousIDForm form;
    answerer answers("yny" "c");
    form.StartButtonClick();
    EXPECT_TRUE(form.RightPanel->isHidden());
    EXPECT_EQ(lines_of(form.Memo).size(), 3u) << "the answers given so far";
    EXPECT_EQ(answers.asked.back(), "Does rock contain > 10% quartz ?");
}

TEST(IgneousKey, DaciteNamesAreSharedAndQuestionFiveDoesNotExist)
{
    EXPECT_EQ(igneous_question_of(5), nullptr);
    igneous_identification granodiorite{true, 7, 4, 3}, quartz_diorite{true, 8, 4, 3};
    EXPECT_EQ(igneous_rock_name(granodiorite), "Dacite");
    EXPECT_EQ(igneous_rock_name(quartz_diorite), "Dacite");
}
