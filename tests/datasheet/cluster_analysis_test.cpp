// The cluster analysis file over small sheets: a hand-worked file of
// three samples, the edge cases of the samples and their columns, and 40
// random samples beside an independent python reading.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "datasheet/cluster_analysis.h"
#include "datasheet/computation_options.h"
#include "core/datasheet_grid.h"
#include "platform/safe_file_write.h"
#include "tests/datasheet/sheet_fixture.h"

namespace {

struct ClusterAnalysis : sheet_fixture {
    // The scope catches the message boxes, so a test can read what was shown and set the answer a
    // question gets.
    message_scope messages;
    cluster_outcome outcome;
    // Rows of ID and data cells from column 1 on.
    static datasheet_grid sheet(const std::vector<std::vector<std::string>>& rows, int columns = 4)
    {
        // One row more than the samples, as row 0 is the heading row. Column 0 stays empty too:
        // the first text of each row goes to column 1 as the ID.
        datasheet_grid grid(columns, static_cast<int>(rows.size()) + 1);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                grid.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
        return grid;
    }
    static cluster_outcome analyse(datasheet_grid& grid, int start, int end, const std::string& file)
    {
        cluster_options options;
        options.id_column = 1;
        // The data columns run from start to end with both included, so 2 and 2 mean a single
        // column.
        options.start_column = start;
        options.end_column = end;
        options.output_file = file;
        options.width = 10;
        options.tolerance = 0.1;
        return cluster_analysis(options, grid, program_run_context());
    }
    std::string run(datasheet_grid& grid, int start, int end)
    {
        const std::string file = folder + "cluster.txt";
        outcome = analyse(grid, start, end, file);
        // The result of the read is not checked. A run that writes nothing gives back an empty
        // text, or the content an earlier run left in the same file.
        std::string bytes;
        read_whole_file(file, bytes);
        return bytes;
    }
};

TEST_F(ClusterAnalysis, ThreeSamplesGiveTheHandWorkedFile)
{
    // Normalised 0, 1/3 and 1: the pairs are 1/3, 1 and 2/3 apart, which
    // normalise to 0, 1 and 0.5. The row without an ID is no sample
    // although it holds the largest value.
    datasheet_grid grid = sheet({{"A", "0"}, {"", "1000"}, {"B", "1"}, {"C", "3"}});
    // The pairs come first, nearest first. After "nodes" comes a line for every two of them with
    // the mean of their distances: 0 and 0.5 give 0.25, 0 and 1 give 0.5, 0.5 and 1 give 0.75.
    EXPECT_EQ(run(grid, 2, 2),
              "A\tB\t0.0\r\nB\tC\t0.5\r\nA\tC\t1.0\r\nnodes\r\n"
              "A\tB\tB\tC\t0.25\r\nA\tB\tA\tC\t0.5\r\nB\tC\tA\tC\t0.75\r\n");
    EXPECT_FALSE(outcome.failure.failed());
    EXPECT_TRUE(outcome.written);
    EXPECT_TRUE(messages.messages.empty());
    // The file was written beside its name and renamed: nothing else is left.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, (std::vector<std::string>{"cluster.txt"}));
}

TEST_F(ClusterAnalysis, AFileThatCannotBeCreatedIsReported)
{
    datasheet_grid grid = sheet({{"A", "0"}, {"B", "1"}});
    // Nothing creates the folder "missing", so the file cannot be opened for writing.
    outcome = analyse(grid, 2, 2, folder + "missing/cluster.txt");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].second, "The file " + folder + "missing/cluster.txt could not be created.");
    // The run fails, its reason told once.
    EXPECT_TRUE(outcome.failure.failed());
    // The empty text keeps a caller from showing again what the message box has already told.
    EXPECT_TRUE(outcome.failure.text.empty());
    EXPECT_FALSE(outcome.written);
}

TEST_F(ClusterAnalysis, SmallSampleCounts)
{
    // Without two pairs there is no node line, but the "nodes" line is written even when there is
    // no sample at all.
    struct {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        std::string file;
    } cases[] = {
        {"no sample", {{"", "1"}, {"", "2"}}, "nodes\r\n"},
        // One pair: its distance range is 0, which normalises to 0.
        {"two samples", {{"P", "1"}, {"Q", "7"}}, "P\tQ\t0.0\r\nnodes\r\n"},
    };
    for (const auto& c : cases) {
        datasheet_grid grid = sheet(c.rows);
        EXPECT_EQ(run(grid, 2, 2), c.file) << c.what;
    }
    // All values equal: the column normalises to 0 everywhere, and so do
    // the distances (in no particular order, being equal).
    datasheet_grid grid = sheet({{"P", "4"}, {"Q", "4"}, {"R", "4"}});
    std::istringstream lines(run(grid, 2, 2));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    // Three samples give three pairs, the "nodes" line and three node lines.
    ASSERT_EQ(got.size(), 7u);
    // getline takes the LF away and leaves the CR of each line end in place.
    EXPECT_EQ(got[3], "nodes\r");
    for (size_t k = 0; k < got.size(); ++k)
        if (k != 3) EXPECT_TRUE(got[k].ends_with("\t0.0\r")) << got[k];
}

TEST_F(ClusterAnalysis, SamplesReadEmptyCellsAsZeroAndCutNames)
{
    // The limit counts characters and not bytes: 79 letters and the two-byte one make 80
    // characters in 81 bytes. A cut at 80 bytes would split the last character.
    const std::string long_name = std::string(79, 'n') + "\xc3\xa9" + "tail";  // 84 characters
    // The last row has no ID. Were it read, its 99s would become the largest values and shift all
    // the normalised ones.
    datasheet_grid grid = sheet({{"A", "", "3"}, {long_name, "5", "3"}, {"C", "10", "9"}, {"", "99", "99"}});
    const cluster_samples s = read_cluster_samples(grid, 1, 2, 3, program_run_context());
    ASSERT_EQ(s.names.size(), 3u);
    // Cut to 80 characters, the two-byte one kept whole.
    EXPECT_EQ(s.names[1], std::string(79, 'n') + "\xc3\xa9");
    // values is indexed by data column first and by sample second.
    ASSERT_EQ(s.values.size(), 2u);
    // The empty cell counts as 0, so the column reads 0, 5 and 10 and is divided by its range of
    // 10.
    EXPECT_EQ(s.values[0], (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(s.values[1], (std::vector<double>{0.0, 0.0, 1.0}));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ClusterAnalysis, ACellThatIsNoNumberIsReportedAndCountsAsEmpty)
{
    datasheet_grid grid = sheet({{"A", "2"}, {"B", "abc"}, {"C", "4"}});
    const cluster_samples s = read_cluster_samples(grid, 1, 2, 2, program_run_context());
    // The text counts as 0 and becomes the minimum: 2, 0 and 4 over a range of 4 give 0.5, 0 and
    // 1.
    EXPECT_EQ(s.values[0], (std::vector<double>{0.5, 0.0, 1.0}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].second.find("Row 2, column 2: \"abc\""), std::string::npos)
        << messages.messages[0].second;
}

TEST_F(ClusterAnalysis, AHundredColumnsRunAndMoreGiveTheMessage)
{
    // Columns 0 to 102 leave room for the ID and 101 data columns, one more than the limit.
    datasheet_grid grid(103, 3);
    grid.SetCell(1, 1, "A");
    grid.SetCell(1, 2, "B");
    for (int c = 2; c <= 102; ++c) {
        grid.SetCell(c, 1, "1");
        grid.SetCell(c, 2, int_to_text(c));
    }
    // Columns 2 to 101 are exactly 100 data columns, the most that is accepted. The single pair
    // has a distance range of 0 and so normalises to 0.
    EXPECT_EQ(run(grid, 2, 101), "A\tB\t0.0\r\nnodes\r\n");
    EXPECT_TRUE(messages.messages.empty());

    // A file of an earlier run is left as it was.
    EXPECT_EQ(run(grid, 2, 102), "A\tB\t0.0\r\nnodes\r\n");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].second,
              "Error: Attempting to process 101 data columns.\rProgram is limited to 100.");
    // The unchanged file alone could also come from a second good run with the same result, so the
    // outcome has to show that this one failed.
    EXPECT_TRUE(outcome.failure.failed());
    EXPECT_FALSE(outcome.written);
}

TEST_F(ClusterAnalysis, TheSortOrdersEveryDistanceAndKeepsTheRecords)
{
    // A fixed seed makes each run sort the same lists.
    std::mt19937 random(7);
    for (const size_t count : {0u, 1u, 2u, 3u, 17u, 1000u}) {
        // Three levels give many equal distances and a million give hardly any, so the sort is
        // tried with and without ties.
        for (const int levels : {3, 1000000}) {
            std::vector<cluster_pair> pairs;
            for (size_t k = 0; k < count; ++k)
                pairs.push_back({static_cast<int32_t>(k), static_cast<int32_t>(k + 1),
                                 static_cast<double>(random() % levels) / levels});
            std::vector<cluster_pair> sorted = pairs;
            sort_cluster_pairs(sorted);
            EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                                       [](const cluster_pair& a, const cluster_pair& b) {
                                           return a.distance < b.distance;
                                       }))
                << count << " " << levels;
            // first is unique within a list, so the sorted keys agree only if each record came
            // through once and with its own distance. A sort that lost or doubled records could
            // still pass the order check above.
            auto key = [](const cluster_pair& p) { return std::make_pair(p.first, p.distance); };
            std::vector<std::pair<int32_t, double>> before, after;
            for (const auto& p : pairs) before.push_back(key(p));
            for (const auto& p : sorted) after.push_back(key(p));
            std::sort(before.begin(), before.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(before, after) << count << " " << levels;
        }
    }
}

TEST_F(ClusterAnalysis, ManyNodeLinesAreAskedForFirst)
{
    // 54 samples: 1431 pairs and 1,023,165 node lines.
    std::vector<std::vector<std::string>> rows;
    // 54 samples make 54 * 53 / 2 = 1431 pairs, and every two pairs make a node line: 1431 * 1430
    // / 2 = 1023165. The squares as values keep the distances from being all alike.
    for (int i = 0; i < 54; ++i) rows.push_back({"S" + int_to_text(i), int_to_text(i * i)});
    datasheet_grid grid = sheet(rows);
    // The answer has to be set before the run, as the question comes up inside it.
    messages.answer = dialog_result::no;
    EXPECT_EQ(run(grid, 2, 2), "");
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text,
              "The analysis of 54 samples writes 1023165 node lines. Do you want to go on?");
    EXPECT_EQ(messages.questions[0].default_result, dialog_result::yes);
    // A No is no failure, and no file is written.
    EXPECT_FALSE(outcome.failure.failed());
    EXPECT_FALSE(outcome.written);
}

TEST_F(ClusterAnalysis, FortyRandomSamplesAgreeWithPython)
{
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> value(-50000, 50000);
    const int samples = 40, columns = 5;
    // Column 0 and the ID column come before the data, which therefore fills columns 2 to 6.
    datasheet_grid grid(columns + 2, samples + 1);
    QJsonArray names;
    std::vector<QJsonArray> data(columns);
    for (int r = 1; r <= samples; ++r) {
        const std::string name = "R" + int_to_text(r);
        grid.SetCell(1, r, name);
        names.append(QString::fromStdString(name));
        for (int c = 0; c < columns; ++c) {
            const double v = value(random) / 100.0;
            const std::string text = format_real(2, v);
            grid.SetCell(c + 2, r, text);
            // Python gets the value read back from the cell text and not v itself, so both sides
            // start from the same numbers.
            data[static_cast<size_t>(c)].append(str_to_real_def(text, 0));
        }
    }
    QJsonArray cols;
    for (const auto& c : data) cols.append(c);
    const std::string ours = run(grid, 2, columns + 1);

    QProcess python;
    python.start("/usr/bin/python3", {QString(OV_SOURCE_DIR) + "/tests/datasheet/cluster_reference.py"});
    ASSERT_TRUE(python.waitForStarted(60000));
    python.write(QJsonDocument(QJsonObject{{"names", names}, {"columns", cols}}).toJson(QJsonDocument::Compact));
    // Closing the channel gives the script the end of its input; a script that reads until then
    // would otherwise wait on.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(120000)) << "python3 did not finish";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const std::string theirs = python.readAllStandardOutput().toStdString();

    std::istringstream a(ours), b(theirs);
    std::string la, lb;
    int line = 0, differences = 0;
    while (std::getline(b, lb)) {
        ++line;
        ASSERT_TRUE(std::getline(a, la)) << "our file ends at line " << line;
        // Every difference is counted, but only the first five are printed, as the files run to
        // hundreds of thousands of lines.
        if (la != lb && ++differences <= 5) ADD_FAILURE() << "line " << line << ": " << la << " | " << lb;
    }
    EXPECT_FALSE(std::getline(a, la)) << "our file is longer than " << line << " lines";
    // 40 samples give 780 pairs, then come the "nodes" line and 303810 node lines. An empty output
    // of the script would match nothing above and be caught here.
    EXPECT_EQ(line, 780 + 1 + 780 * 779 / 2);
    EXPECT_EQ(differences, 0);
}

} // namespace
