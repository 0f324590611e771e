// The style defaults in VskDefaults.ini: the keys, value kinds and
// built-in defaults of every plot-object class as an outside INI reader
// (python3's configparser) finds them in the file, the keys that are
// read but never written, values edited by hand, and a store that reads
// and writes the file itself rather than a copy of it.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "core/number_text.h"
#include "plotfile/fill_objects.h"
#include "plotfile/line_objects.h"
#include "plotfile/shape_objects.h"
#include "plotfile/table_objects.h"
#include "plotfile/text_object.h"
#include "plotwindow/style_defaults.h"
#include "tests/plotwindow/plot_window_fixture.h"

using plot_window_test::plot_window_fixture;

namespace {

using section_keys = std::map<std::string, std::string>;

// Every section and key of the file as configparser reads it (keys with
// their case kept).
std::map<std::string, section_keys> read_with_configparser(const std::string& file)
{
    const char* script =
        "import configparser, json, sys\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='utf-8')\n"
        "print(json.dumps({s: dict(c[s]) for s in c.sections()}))\n";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, QString::fromStdString(file)});
    std::map<std::string, section_keys> out;
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "configparser failed: " << python.readAllStandardError().toStdString();
        return out;
    }
    const QJsonObject all = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (auto s = all.begin(); s != all.end(); ++s) {
        const QJsonObject keys = s.value().toObject();
        for (auto k = keys.begin(); k != keys.end(); ++k)
            out[s.key().toStdString()][k.key().toStdString()] = k.value().toString().toStdString();
    }
    return out;
}

// A float as the file holds it: the locale's decimal separator.
std::string real(const char* text)
{
    std::string s = text;
    const size_t dot = s.find('.');
    if (dot != std::string::npos) s.replace(dot, 1, current_locale_separators().decimal);
    return s;
}

const std::string L = "SOLID/1/0";

struct StyleDefaults : plot_window_fixture {};

TEST_F(StyleDefaults, EveryClassWritesItsKeysWithTheBuiltInDefaults)
{
    TIniDefaults store;
    std::vector<std::unique_ptr<TVSBase>> objects;
    objects.push_back(std::make_unique<TVSLine>(0, nullptr));
    objects.push_back(std::make_unique<TVSPolyline>(0, nullptr));
    objects.push_back(std::make_unique<TVSPolyfill>(0, nullptr));
    objects.push_back(std::make_unique<TVSRectangle>(0, nullptr));
    objects.push_back(std::make_unique<TVSCircle>(0, nullptr));
    objects.push_back(std::make_unique<TVSSymbol>(0, nullptr));
    objects.push_back(std::make_unique<TVsText>(0, nullptr));
    objects.push_back(std::make_unique<TVSTextTable>(0, nullptr));
    objects.push_back(std::make_unique<TVSPatternLegend>(0, nullptr));
    objects.push_back(std::make_unique<TVSColorLegend>(0, nullptr));
    objects.push_back(std::make_unique<TVSScalebar>(0, nullptr));
    objects.push_back(std::make_unique<TVSRaster>(0, nullptr));
    objects.push_back(std::make_unique<TVSGrid>(0, nullptr));
    objects.push_back(std::make_unique<TVSColorFill>(0, nullptr));
    objects.push_back(std::make_unique<TVSTriangleFill>(0, nullptr));
    objects.push_back(std::make_unique<TVSQuadFill>(0, nullptr));
    // With no file every read gives the built-in default; writing the
    // object back writes those defaults.
    for (auto& o : objects) {
        o->ReadStyleDefaults(store);
        o->WriteStyleDefaults(store);
    }
    const std::map<std::string, section_keys> expected = {
        {"TVSLine", {{"LineStyle", L}}},
        {"TVSPolyline",
         {{"LineStyle", L},
          {"Caption_Font_Color", "0"},
          {"Caption_Font_Size", real("25")},
          {"Caption_Opaque", "0"},
          {"Caption_Background", "16777215"},
          {"Caption_Spacing", real("100")},
          {"Z", real("0")},
          {"Appendage_Size", real("25")},
          {"Appendage_Spacing", real("100")},
          {"Symbol_Number", "1"}}},
        {"TVSPolyfill",
         {{"FillBG", "0"},
          {"FillBGColor", "65535"},
          {"Border", "1"},
          {"LineStyle", L},
          {"Pattern", "0"},
          {"Pat_Number", "1"},
          {"Pat_Ltype", L},
          {"Pat_Size", real("3")}}},
        {"TVSRectangle",
         {{"LineType", L},
          {"FillBG", "0"},
          {"FillBGColor", "16777215"},
          {"Pattern", "0"},
          {"Pat_Number", "1"},
          {"Pat_LType", L},
          {"Pat_Size", real("3")}}},
        {"TVSCircle", {{"Filled", "1"}, {"Background", "16711680"}, {"Border", "1"}, {"BorderStyle", L}}},
        {"TVSSymbol", {{"Line", L}, {"Index", "1"}, {"Angle", real("0")}}},
        {"TVsText",
         {{"Angle", real("90")},
          {"HAlign", "0"},
          {"VAlign", "0"},
          {"Foreground", "0"},
          {"Opaque", "0"},
          {"Background", "16777215"}}},
        {"TVSTextTable",
         {{"PlotBorder", "1"},
          {"BorderLtype", L},
          {"PlotTitle", "1"},
          {"Title", "Title"},
          {"TitleColor", "0"},
          {"PlotHorzDividers", "1"},
          {"HorzDividerLtype", L},
          {"PlotVertDividers", "1"},
          {"VertDividerLtype", L},
          {"LeftJustify", "0"},
          {"LeftColor", "0"},
          {"RightJustify", "2"},
          {"RightColor", "0"}}},
        // The title is read, never written.
        {"TVSPatternLegend",
         {{"FillBG", "1"},
          {"PlotBorder", "1"},
          {"BorderLtype", L},
          {"PlotTitle", "1"},
          {"TitleWidth", real("60")},
          {"TitleHeight", real("20")},
          {"CellWidth", real("5")},
          {"CellSpacing", real("2")},
          {"LeftMargin", real("2")},
          {"CenterMargin", real("2")},
          {"RightMargin", real("2")},
          {"PlotPatterns", "1"},
          {"PlotDividers", "1"}}},
        {"TVSColorLegend",
         {{"PlotBorder", "1"},       {"BorderLtype", L},
          {"PlotTitle", "1"},        {"Title", "Color Legend"},
          {"TitleWidth", real("60")}, {"TitleHeight", real("20")},
          {"CellWidth", real("5")},  {"CellSpacing", real("2")},
          {"LeftMargin", real("2")}, {"CenterMargin", real("2")},
          {"RightMargin", real("2")}, {"ZMin", real("0")},
          {"ZMax", real("100")},     {"ColorScheme", "2"},
          {"ContourInterval", real("10")}, {"FalseColor", "255"},
          {"TrueColor", "16711680"}, {"TableName", ""},
          {"PlotRectangles", "1"},   {"RectangleLtype", L},
          {"PlotTicks", "0"},        {"TickLtype", L},
          {"ManualDecimals", "0"},   {"Decimals", "2"}}},
        // The scale bar writes its tick size as 1.5 and its title as
        // "Title" whatever it holds (the bar's own rule); reading gives 1.
        {"TVSScalebar",
         {{"Value1", real("0")},        {"LineType", L},
          {"LabelFG", "0"},             {"LabelOpaque", "0"},
          {"LabelBG", "16777215"},      {"LabelsRight", "1"},
          {"EndCaption", "Text"},       {"CharSize", real("1.5")},
          {"LabelsParallel", "0"},      {"TickSize", real("1.5")},
          {"ManualIntervals", "1"},     {"TickInterval", real("10")},
          {"LabelInterval", real("50")}, {"TitleFG", "0"},
          {"TitleOpaque", "0"},         {"TitleBG", "16777215"},
          {"TitleCharSize", real("2")}, {"TitleParallel", "1"},
          {"Title", "Title"},           {"PlotLabels", "1"},
          {"ManualDecimals", "0"},      {"Decimals", "2"},
          {"Clip", "0"},                {"TickStyle", "1"}}},
        {"TVSRaster",
         {{"Clipped", "0"},
          {"ClippingRect.Left", "0"},
          {"ClippingRect.Top", "0"},
          {"ClippingRect.Right", "100"},
          {"ClippingRect.Bottom", "100"},
          {"Border", "1"},
          {"BorderLType", L},
          {"Stretch", "1"}}},
        {"TVSGrid",
         {{"PlotMajorHorz", "1"},
          {"PlotMinorHorz", "1"},
          {"PlotMajorVert", "1"},
          {"PlotMinorVert", "1"},
          {"MinorHorz", L},
          {"MajorHorz", "SOLID/2/0"},
          {"MinorVert", L},
          {"MajorVert", "SOLID/2/0"},
          {"AutoIntervals", "1"}}},
    };
    const auto found = read_with_configparser(in("VskDefaults.ini"));
    // The fills keep no defaults: no section of theirs.
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [section, keys] : expected) {
        ASSERT_TRUE(found.count(section)) << section;
        EXPECT_EQ(found.at(section), keys) << section;
    }
    // The scale bar reads the tick size back as it was written.
    TVSScalebar bar(0, nullptr);
    bar.ReadStyleDefaults(store);
    EXPECT_DOUBLE_EQ(bar.TickSize, 1.5);
}

TEST_F(StyleDefaults, ValuesThatCannotBeReadGiveTheBuiltInDefault)
{
    {
        std::ofstream f(in("VskDefaults.ini"));
        f << "[TVSCircle]\nFilled=maybe\nBackground=blue\nBorder=\nBorderStyle=thick\n"
          << "[TVsText]\nAngle=ninety\nHAlign=1x\n"
          << "[TVSGrid]\nMajorHorz=WAVY/3/255\nMinorVert=DOT/wide/255\nMajorVert=DASH/4/255\n";
    }
    TIniDefaults store;
    TVSCircle c(0, nullptr);
    c.Filled = false;
    c.Background = 1;
    c.ReadStyleDefaults(store);
    EXPECT_TRUE(c.Filled);
    EXPECT_EQ(c.Background, 16711680);
    EXPECT_TRUE(c.Border);
    EXPECT_EQ(c.BorderStyle.width, 1);
    EXPECT_EQ(c.BorderStyle.colour, 0);
    TVsText t(0, nullptr);
    t.ReadStyleDefaults(store);
    EXPECT_DOUBLE_EQ(t.Angle, 90);
    EXPECT_EQ(t.HAlign, 0);
    TVSGrid g(0, nullptr);
    g.ReadStyleDefaults(store);
    EXPECT_EQ(g.VertMajorLineType.width, 2);  // "MajorHorz": not a style
    EXPECT_EQ(g.VertMajorLineType.colour, 0);
    EXPECT_EQ(g.HorzMinorLineType.width, 1);  // "MinorVert": not a width
    EXPECT_EQ(g.HorzMinorLineType.style, 0);
    EXPECT_EQ(g.HorzMajorLineType.style, 1);  // a good value is taken
    EXPECT_EQ(g.HorzMajorLineType.width, 4);
    EXPECT_EQ(g.HorzMajorLineType.colour, 255);
}

TEST_F(StyleDefaults, ReadOnlyAndReadingOnlyDefaults)
{
    TIniDefaults store;
    // The pattern legend's title comes from the file and never goes there.
    store.WriteString("TVSPatternLegend", "Title", "Mine");
    TVSPatternLegend legend(0, nullptr);
    legend.ReadStyleDefaults(store);
    EXPECT_EQ(legend.Title, "Mine");
    legend.Title = "Other";
    legend.WriteStyleDefaults(store);
    EXPECT_EQ(store.ReadString("TVSPatternLegend", "Title", ""), "Mine");
    // A scale bar without the key reads "Text"; it writes what it holds.
    TVSScalebar bar(0, nullptr);
    bar.EndCaption = "";
    bar.ReadStyleDefaults(store);
    EXPECT_EQ(bar.EndCaption, "Text");
    bar.EndCaption = "km";
    bar.WriteStyleDefaults(store);
    EXPECT_EQ(read_with_configparser(in("VskDefaults.ini"))["TVSScalebar"]["EndCaption"], "km");
}

TEST_F(StyleDefaults, TheStoreWorksOnTheFileItself)
{
    TIniDefaults first, second;
    first.WriteInteger("TVSCircle", "Background", 255);
    // On disk when the call returns, and seen by another store at once.
    EXPECT_EQ(read_with_configparser(in("VskDefaults.ini"))["TVSCircle"]["Background"], "255");
    EXPECT_EQ(second.ReadInteger("TVSCircle", "Background", 0), 255);
    // A write of one store keeps what the other wrote.
    second.WriteBool("TVSCircle", "Filled", false);
    first.WriteFloat("TVsText", "Angle", 45.5);
    const auto found = read_with_configparser(in("VskDefaults.ini"));
    EXPECT_EQ(found.at("TVSCircle").at("Background"), "255");
    EXPECT_EQ(found.at("TVSCircle").at("Filled"), "0");
    EXPECT_EQ(found.at("TVsText").at("Angle"), real("45.5"));
    EXPECT_DOUBLE_EQ(second.ReadFloat("TVsText", "Angle", 0), 45.5);
    // A file edited by hand meanwhile is read as it is now.
    {
        std::ofstream f(in("VskDefaults.ini"));
        f << "[TVSSymbol]\nIndex=7\n";
    }
    EXPECT_EQ(first.ReadInteger("TVSSymbol", "Index", 1), 7);
    EXPECT_EQ(first.ReadInteger("TVSCircle", "Background", 16711680), 16711680);
}

TEST_F(StyleDefaults, TwoProgramsWritingAtOnceLoseNoKey)
{
    // Two processes on one file, each writing ten keys of its own as fast
    // as it can, started together: a write that saved the whole file as
    // its store had read it would drop the other's keys written meanwhile.
    constexpr int writes = 10;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        if (children[c] == 0) {
            ::close(go[1]);
            char byte;
            if (::read(go[0], &byte, 1) != 1) ::_exit(2);
            TIniDefaults store;
            for (int i = 0; i < writes; ++i)
                store.WriteInteger(c == 0 ? "TVSCircle" : "TVsText", "Key" + std::to_string(i), 100 * c + i);
            ::_exit(0);
        }
        ASSERT_GT(children[c], 0);
    }
    ::close(go[0]);
    const char start[2] = {'x', 'x'};
    ASSERT_EQ(::write(go[1], start, 2), 2);
    ::close(go[1]);
    for (const pid_t child : children) {
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const auto found = read_with_configparser(in("VskDefaults.ini"));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < writes; ++i) {
            const char* section = c == 0 ? "TVSCircle" : "TVsText";
            const std::string key = "Key" + std::to_string(i);
            ASSERT_TRUE(found.count(section) && found.at(section).count(key)) << section << " " << key;
            EXPECT_EQ(found.at(section).at(key), std::to_string(100 * c + i));
        }
    EXPECT_FALSE(std::filesystem::exists(in("VskDefaults.ini.lock")));
}

} // namespace
