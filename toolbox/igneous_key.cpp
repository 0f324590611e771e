/*
 * Walks a yes/no key to a family number and a name number, then turns the two numbers into texts.
 * identify_igneous_rock() runs choose_family() first, since choose_name() has to know whether the
 * family is the glass one; both ask through key_run::yes(), which also logs the answer. The tables
 * are indexed by number minus 1, so their order is part of the key's logic. A cancelled question
 * throws key_cancelled, and the caller gets an empty identification. The text functions at the end
 * need nothing but the identification.
 */
#include "toolbox/igneous_key.h"

#include "core/number_text.h"

namespace {

// A family with its four names by texture: 1 phaneritic, 2 porphyritic with a groundmass that is
// not aphanitic, 3 porphyritic with an aphanitic one, 4 neither phaneritic nor porphyritic. The
// glass family fills the same four slots by its own questions.
struct rock_family {
    const char* names[4];
    double chemistry[8];  // SiO2, Al2O3, Fe2O3, FeO, MgO, CaO, Na2O, K2O
    int accessory_group;
};

// The position is the family number minus 1, and choose_family() holds those numbers as literals,
// so a row cannot be moved or inserted without changing them. Names are not unique: families 7 and
// 8 both hold Dacite but differ in chemistry.
const rock_family families[13] = {
    {{"Granite", "Granite Porphyry", "Rhyolite Porphyry", "Rhyolite"}, {71.5, 14.0, 1.5, 1.4, 0.6, 1.6, 3.4, 4.3}, 1},
    {{"Syenite", "Syenite Porphyry", "Trachyte Porphyry", "Trachyte"}, {60.4, 17.0, 2.7, 2.9, 1.8, 3.7, 4.2, 5.1}, 1},
    {{"Nepheline Syenite", "Nepheline Syenite Porphyry", "Phonolite Porphyry", "Phonolite"},
     {56.0, 19.2, 2.9, 1.6, 0.6, 2.0, 8.5, 5.3},
     1},
    {{"Quartz Monzonite", "Quartz Monzonite Porphyry", "Quartz Latite Porphyry", "Quartz Latite"},
     {66.8, 15.8, 2.3, 1.3, 1.0, 2.8, 3.7, 4.2},
     2},
    {{"Monzonite", "Monzonite Porphyry", "Latite Porphyry", "Latite"}, {57.0, 17.1, 3.4, 3.6, 2.3, 5.4, 4.7, 3.7}, 2},
    {{"Nepheline Monzonite", "Nepheline Monzonite Porphyry", "Nepheline Latite Porphyry", "Nepheline Latite"},
     {54.1, 21.0, 1.8, 3.3, 1.1, 3.2, 6.2, 5.9},
     2},
    {{"Granodiorite", "Granodiorite Porphyry", "Dacite Porphyry", "Dacite"}, {65.3, 16.1, 2.1, 2.3, 1.7, 3.9, 3.8, 2.7}, 3},
    {{"Quartz Diorite", "Quartz Diorite Porphyry", "Dacite Porphyry", "Dacite"}, {61.6, 16.2, 2.5, 3.8, 2.8, 5.4, 3.4, 2.1}, 3},
    {{"Diorite", "Diorite Porphyry", "Andesite Porphyry", "Andesite"}, {58.2, 17.0, 3.2, 3.7, 3.5, 6.3, 3.5, 2.1}, 3},
    {{"Gabbro", "Gabbro Porphyry", "Basalt Porphyry", "Basalt"}, {48.6, 16.8, 4.8, 6.0, 5.1, 8.9, 3.7, 1.9}, 4},
    {{"Theralite", "Theralite Porphyry", "Tephrite Porphyry", "Tephrite"}, {47.4, 15.4, 4.9, 5.4, 5.0, 9.7, 3.8, 3.5}, 4},
    {{"Peridotite", "Peridotite Porphyry", "Limburgite Porphyry", "Limburgite"}, {41.1, 4.8, 4.0, 7.1, 32.2, 4.4, 0.5, 1.0}, 5},
    {{"Obsidian", "Vitrophyre", "Pumice", "Scoria"}, {}, 6},
};

// The last row of families. It has its own naming questions, accessory line and occurrence line,
// and its chemistry is all zeros and is not printed.
constexpr int glass_family = 13;

const char* const accessory_lines[6] = {
    "Hornblende, biotite, pyroxene, muscovite, Na-amphibole, sodalite, tourmaline, & aegirine.",
    "Hornblende, biotite, pyroxene, aegirine, & Na-amphiboles.",
    "Hornblende, biotite, pyroxene, amphibole, & feldspathoid.",
    "Pyroxene, uralite, olivine, hornblende, biotite, quartz, analcite, & aegirine.",
    "Serpentine, biotite, iron ore, & hornblende.",
    "Not applicable.",
};

const char* const occurrence_lines[5] = {
    "Batholiths, lopoliths, stocks, large laccoliths, thick dikes, and sills.",
    "Laccoliths, dikes, sills, plugs, small, stocks, margins of larger masses.",
    "Dikes, sills, laccoliths, surface flows, welded tuffs, margins of large masses.",
    "Dikes, sills, surface flows, welded tuffs, margins of larger masses.",
    "Surface flows, margins of dikes and sills, and welded tuffs.",
};

// Looked up by number and not by position, because the numbers skip 5.
const igneous_question questions[] = {
    {1, "Is rock mostly crystalline?",
     "Note: In a crystalline rock, constituents may be distinguished with the unaided eye.",
     "Rock is mostly crystalline.", "Rock is not crystalline (glass)."},
    {2, "Is potash feldspar (\"K-Spar\") > 2/3 of total feldspar?",
     "Note: Potash feldspars include orthoclase and microcline.",
     "Potash feldspar > 2/3 of total feldspar.  Rock is therefore acidic.",
     "Potash feldspar is not > 2/3 of total feldspar.  Rock is therefore not acidic."},
    {3, "Is rock chiefly pyroxene and/or olivine?",
     "Note: Pyroxenes = Dark-colored minerals (e.g. augite, diopside, and acmite).",
     "Rock is olivine/pyroxene (ultramafic).", "Rock is not ultramafic (olivine/pyroxene)."},
    {4, "Is plagioclase feldspar > 2/3 of total feldspar?",
     "Note: Plagioclase Feldspar (a.k.a. Soda-Lime Feldspars, Lime-Soda Feldspars, K-Spars) include albite, "
     "oligoclase, andesine, labradorite, bytownite, and anorthite.",
     "Plagioclase feldspar is > 2/3 of total feldspar.  Rock is therefore basic.",
     "Plagioclase feldspar is not > 2/3 of total feldspar?  Rock is therefore acidibasic."},
    {6, "Does rock contain > 10% quartz ?", "", "Rock has > 10% quartz.", "Rock has < 10% quartz."},
    {7, "Does rock contain >10% feldspathoid?",
     "Note: Feldspathoids are a group of minerals (e.g. leucite, nepheline, and sodalite) that are similar in "
     "composition to the feldspars, but contain less silica.",
     "Rock has > 10% feldspathoids.", "Rock has < 10% feldspathoids."},
    {8, "Is potash feldspar > 10% of total feldspar?",
     "Note: Plagioclase Feldspar (a.k.a. Soda-Lime Feldspars, K-Spars) include albite, oligoclase, andesine, "
     "labradorite, bytownite, and anorthite.",
     "Potash feldspar > 10% of total feldspar.", "Potash feldspar < 10% of total feldspar."},
    {9, "Is plagioclase feldspar sodic?",
     "Note: Albite is the sodium-rich feldspar end member while Anorthite is the calcium rich end member.",
     "Plagioclase feldspar is sodic (not calcic).", "Plagioclase feldspar is calcic (not sodic)."},
    {10, "Is texture phaneritic - equigranular?",
     "Phaneritic: Essential minerals can be distinguished with the unaided eye.\n"
     "Essential Minerals: Mineral constituents that are used to classify and name rock.\n"
     "Equigranular: Mineral particles are of the same general size.",
     "Rock has phaneritic (equigranular) texture.", "Rock does not have phaneritic (equigranular) texture."},
    {11, "Is texture porphyritic?",
     "Note: Porphyritic = Largest crystals are enclosed in fine-grained groundmass which may be crystalline or "
     "glassy.",
     "Rock is porphyritic (vitrophyre).", "Rock is not porphyritic (pumice)."},
    {12, "Is groundmass aphanitic?",
     "Groundmass is the fine-grained material that surrounds the larger crystals or particles.  The crystal "
     "constituents within the groundmass of an aphanitic rock are too small to be distinguished with the unaided "
     "eye.",
     "Rock has aphanitic groundmass.", "Rock does not have aphanitic groundmass."},
    {13, "Is rock dark-colored?", "", "Rock is dark-colored.", "Rock is not dark-colored."},
    {14, "Is rock coarsely cellular?", "", "Rock is coarsely cellular (scoria).",
     "Rock is not coarsely cellular (obsidian)."},
};

// A cancelled question ends the key at once: it unwinds to
// identify_igneous_rock, which returns an incomplete identification.
struct key_cancelled {};

// Keeps references to the two callbacks, so it must not outlive them; as a local of
// identify_igneous_rock() it does not.
class key_run {
public:
    key_run(const std::function<int(int)>& ask, const std::function<void(const std::string&)>& log)
        : ask_(ask), log_(log)
    {
    }
    // Asks the question and logs the answer's line.
    bool yes(int number)
    {
        // A negative answer leaves before anything is logged. Of the other answers only 1 counts
        // as yes, so 0 logs the no line.
        const int answer = ask_(number);
        if (answer < 0) throw key_cancelled{};
        if (const igneous_question* q = igneous_question_of(number))
            log_(answer == 1 ? q->yes_line : q->no_line);
        return answer == 1;
    }
    void log(const std::string& line) { log_(line); }

private:
    const std::function<int(int)>& ask_;
    const std::function<void(const std::string&)>& log_;
};

// The family and its accessory group.
void choose_family(key_run& key, igneous_identification& rock)
{
    auto choose = [&rock](int family, int group) {
        rock.family = family;
        rock.accessory_group = group;
    };
    // Glass has no crystals to judge, so the mineral questions are skipped.
    if (!key.yes(1)) return choose(glass_family, 6);
    if (key.yes(3)) return choose(12, 5);
    if (key.yes(2)) return choose(key.yes(6) ? 1 : key.yes(7) ? 3 : 2, 1);
    if (!key.yes(4)) return choose(key.yes(6) ? 4 : key.yes(7) ? 6 : 5, 2);
    if (key.yes(8)) return choose(7, 3);
    if (key.yes(9)) return choose(key.yes(6) ? 8 : 9, 3);
    choose(key.yes(7) ? 11 : 10, 4);
}

// The name number from the texture.
int choose_name(key_run& key, int family)
{
    if (family == glass_family) {
        key.log("Rock is glass.");
        if (!key.yes(13)) return key.yes(11) ? 2 : 3;
        return key.yes(14) ? 4 : 1;
    }
    key.log("Rock is not glass.");
    if (key.yes(10)) return 1;
    if (!key.yes(11)) return 4;
    return key.yes(12) ? 3 : 2;
}

}  // namespace

const igneous_question* igneous_question_of(int number)
{
    for (const igneous_question& q : questions)
        if (q.number == number) return &q;
    return nullptr;
}

igneous_identification identify_igneous_rock(const std::function<int(int)>& ask,
                                             const std::function<void(const std::string&)>& log)
{
    key_run key(ask, log);
    igneous_identification rock;
    try {
        choose_family(key, rock);
        rock.name = choose_name(key, rock.family);
    } catch (const key_cancelled&) {
        // A cancel in choose_name() comes after the family is set, so a fresh object is returned
        // and not the half-filled rock.
        return {};
    }
    rock.complete = true;
    return rock;
}

std::string igneous_rock_name(const igneous_identification& rock)
{
    // A cancelled identification has family 0 and name 0 and gives an empty text; the check also
    // keeps both subtractions inside the arrays.
    if (rock.family < 1 || rock.family > 13 || rock.name < 1 || rock.name > 4) return {};
    return families[rock.family - 1].names[rock.name - 1];
}

std::string igneous_accessories(const igneous_identification& rock)
{
    // The group 0 of a cancelled identification matches no line and gives an empty text.
    const int group = rock.family == glass_family ? 6 : rock.accessory_group;
    return group >= 1 && group <= 6 ? accessory_lines[group - 1] : "";
}

std::string igneous_occurrence(const igneous_identification& rock)
{
    const int number = rock.family == glass_family ? 5 : rock.name;
    return number >= 1 && number <= 5 ? occurrence_lines[number - 1] : "";
}

std::vector<std::string> igneous_chemistry(const igneous_identification& rock)
{
    // Tested before the range check, because 13 lies inside the range and would print eight lines
    // of 0.0%.
    if (rock.family == glass_family)
        return {"Due to their nature, any listing of a typical chemistry for glasses would be meaningless."};
    if (rock.family < 1 || rock.family > 13) return {};
    // In the order of rock_family::chemistry, since one index reads both.
    static const char* const labels[8] = {"SiO2  = ", "Al2O3 = ", "Fe2O3 = ", "FeO   = ",
                                          "MgO  = ",  "CaO  = ",  "Na2O = ",  "K2O  = "};
    std::vector<std::string> lines;
    for (int i = 0; i < 8; ++i)
        lines.push_back(labels[i] + format_real(1, families[rock.family - 1].chemistry[i]) + "%");
    return lines;
}
