#pragma once
// TLASReader: well-log files in the Log ASCII Standard, versions 1.2 and
// 2.0. It parses the header sections (~V, ~W, ~P, ~C, ~O), checks them,
// scans the value range of every curve and delivers the selected curves of
// the data section (~A) as rows of doubles. It knows nothing of the
// database: callers mark the items and curves and decide where they go.
//
// Values are read with "." as the decimal separator whatever the locale;
// a value written with a decimal comma ("12,5", no point) reads as well.
// A physical line longer than las_max_line_length is refused with an
// ELASException naming the line, so a damaged file cannot exhaust memory.
//
// Text: a UTF-8 byte-order mark is skipped, UTF-16 files (by their mark,
// or without one by their zero bytes) are decoded, and a line that is not
// UTF-8 is read as Windows-1252. LF, CR LF and a lone CR end a line.
//
// One file may hold several logs in sequence (~V ... ~A, then ~V ... ~A
// again): the data section ends at the next line that begins with '~', a
// reader loads one log at a time (ReadHeader's log number) and
// NextLogLine tells where the next one begins. Curves that share a
// mnemonic are told apart: the second and later take ":2", ":3"; a curve
// without a mnemonic is named "CURVE" and its place in ~C ("CURVE4").
//
// Rows: when the rows of an unwrapped data section agree on a count of
// values other than the count of curves, the first curves take the
// columns and the curves without one read as nulls (DataMessages names
// them); a row whose count the others do not share is left out, named.
// Versions: 1.2 and 2.0; a later 2.x is read as 2.0 (a warning in
// HeaderMessages and the log), 3.0 and later are refused.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

inline constexpr size_t las_max_line_length = 1 << 20;

// One header item: a ~W, ~P or ~C line.
struct TLASVar {
    std::string Mnemonic;
    std::string UnitText;
    std::string DataText;
    std::string DescText;
    // A Location field name, "Comments", a P-Data type name, "TotalDepth",
    // "Depth" or " none".
    std::string ImportTarget = "Comments";
    bool IsSelected = false;
    std::string SectionName;

    TLASVar() = default;
    // Parses one header line: MNEM.UNIT DATA : DESCRIPTION. A DATE item's
    // data runs to the last colon (a time of day keeps its colons). A
    // curve line's mnemonic may hold a dot and blanks when a doubled dot
    // ends it ("I. Res..OHM-M").
    explicit TLASVar(const std::string& line, bool curve_line = false);
    virtual ~TLASVar() = default;
};

// One curve of ~C.
struct TLASColVar : TLASVar {
    int32_t PointTypeId = -1;
    double CurveMin = -1e300;
    double CurveMax = 1e300;

    explicit TLASColVar(const std::string& line);
};

class ELASException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A LAS file that cannot be opened or read.
class las_file_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class run_context;

class TLASReader {
public:
    // Tells what it notes and a data read error through the context.
    explicit TLASReader(run_context& context);
    // Under the program's run context: the LAS dialog's form state.
    TLASReader();
    ~TLASReader();
    TLASReader(const TLASReader&) = delete;
    TLASReader& operator=(const TLASReader&) = delete;

    std::string LasFileName;
    // The log of the file whose header is loaded, 1 for the first.
    int32_t LogNumber = 1;
    std::string CurrentLine;
    int32_t LineCount = 0;
    bool IsWrapped = false;
    std::string WellName;
    double LasVersion = 0;
    double StartDepth = 0, StopDepth = 0, DepthStep = 0;
    double NullValue = -999.25;
    // 0 feet, 1 metres, 2 unknown.
    uint8_t DepthUnits = 2;
    // 0 none, 1-6 warnings, 101-106 fatal.
    int32_t ErrorCode = 0;
    bool FilterDepth = false;
    double DepthMax = 0, DepthMin = 0;
    bool ConvertDepth = false;
    double DepthFactor = 0;
    bool ConvertNull = false;
    double NullReplacement = 0;
    std::vector<std::string> OtherLines;
    // ~W and ~P items in file order (callers may insert items at the front).
    std::vector<std::unique_ptr<TLASVar>> HeaderItems;
    // ~C items in file order; the first curve is the depth.
    std::vector<std::unique_ptr<TLASColVar>> CurveItems;
    // What the last pass over the data (ScanMinMax, ReadData) left out,
    // each naming the file and the line: rows whose count of values is not
    // the count of curves, and a section after the data that begins no
    // new log.
    std::vector<std::string> DataMessages;
    // What the header read noted without refusing the file (a version
    // 2.x above 2.0 read as 2.0); each is a status line of the context as
    // well.
    std::vector<std::string> HeaderMessages;

    void Clear();
    // Loads the header of one log of the file (1 the first) unless it is
    // the one already loaded. Throws ELASException on a fatal header error
    // (its text names the file and the line of the fault) and
    // las_file_error when the file cannot be read.
    void ReadHeader(const std::string& file_name, int32_t log_number = 1);
    // The same on text held in memory under a name (no file is opened;
    // ScanMinMax and ReadData read the same text).
    void ReadHeaderFromText(const std::string& name, std::string text, int32_t log_number = 1);
    // The line at which the next log of the file begins (its "~V" line),
    // 0 when the loaded log is the last. Reads the data section unless a
    // pass over it has already found its end.
    int32_t NextLogLine();
    // Fills CurveMin and CurveMax of every curve; false when the file has
    // no data section.
    bool ScanMinMax(bool ignore_nulls);
    // One double per selected curve, in curve order, for every row of the
    // data section that passes the filter; the number of rows. Nothing
    // and 0 when fewer than two curves are selected. A read error is told
    // once through the context as an error and ends the read with the rows
    // so far (DataReadFailed).
    int64_t ReadData(std::vector<double>& rows);
    // Whether the last ReadData ended at a read error.
    bool DataReadFailed = false;
    int SelectedCurveCount() const;
    static std::string ErrorText(int32_t code);
    // Unit code of a unit text: 'F' feet 0, 'M' metres 1, else 2.
    static uint8_t DepthUnitCode(const std::string& unit);

    // The first header item of that mnemonic (any case), or null.
    TLASVar* FindHeaderItem(const std::string& mnemonic) const;

private:
    run_context* context_;
    struct source;
    // Closes the file when a read ends, however it ends.
    struct closer {
        TLASReader* reader;
        ~closer() { reader->close_source(); }
    };
    std::unique_ptr<source> src_;
    std::string memory_text_;
    bool from_memory_ = false;
    // Where a log begins: its "~V" line and the offset of that line in the
    // decoded text (line 0: the start of the file).
    struct log_start {
        int32_t line = 0;
        int64_t offset = 0;
    };
    // The loaded log's start (after the first log).
    log_start log_start_;
    // Offsets in the text: after the last character read, and the start of
    // the line last read.
    int64_t bytes_read_ = 0;
    int64_t line_start_ = 0;
    // The bytes of the line being read; kept from line to line so that a
    // line costs no allocation of its own.
    std::string line_bytes_;
    // Where the header's faults lie, for the fatal messages.
    int32_t error_line_ = 0;
    int32_t first_section_line_ = 0;
    int32_t curve_section_line_ = 0;
    // The end of the data section once a pass has reached it: the line that
    // begins with '~' after it (0 at the end of the file), and whether that
    // line begins the next log.
    bool data_end_known_ = false;
    int32_t next_log_line_ = 0;
    int64_t next_log_offset_ = 0;
    // A wrapped step met the end of the data section; CurrentLine holds
    // the line that ended it.
    bool data_stopped_ = false;
    // What the end of the data section said, reported after the rows.
    std::string after_data_message_;
    // One pass over the data section: every row's values one after
    // another, with each row's line and count of values.
    struct data_pass {
        struct row {
            int32_t line;
            uint32_t count;
        };
        std::vector<double> values;
        std::vector<row> rows;
        size_t row_end = 0;  // the end of the last whole row in values
    };

    void open_source();
    void close_source();
    bool at_end() const;
    void ReadLine();
    void NextLine();
    double ReadValue(size_t& pos, bool keep_nulls);
    bool skip_to_data_section();
    bool start_data_pass();
    void collect_rows(data_pass& pass, bool keep_nulls);
    // Keeps the rows of the width the file's rows share as rows of one
    // value per curve (curves without a column null), reports the rest
    // and what the section's end said; the number of rows kept.
    int64_t shape_rows(data_pass& pass);
    void end_of_data(int32_t line);
    void skip_to_log(int32_t log_number);
    log_start follow_on_start(const std::string& name, int32_t log_number, bool memory) const;
    void seek_to_line(const log_start& start);
    void read_header_lines(int32_t log_number, const log_start& start);
    void fail(int32_t code, int32_t line);
    std::string short_file_name() const;
    void ReadVersionSection();
    void ReadWellSection();
    void ReadParameterSection();
    void ReadCurveSection();
    void ReadOtherSection();
    bool section_goes_on() const;
};

// Reads a LAS number: "." as decimal separator, optional sign and
// exponent, surrounding blanks allowed; false for anything else (also for
// values out of the range of a double).
bool las_text_to_number(const std::string& text, double& value);
