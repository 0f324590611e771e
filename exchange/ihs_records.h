#pragma once
// Well records of the IHS well data exchange file (record format 297,
// version 1.1), comma-delimited or fixed-width: the record kinds the
// program takes, their fields with the database columns they feed, the
// two tokenizers that cut a line into a record code and field values,
// and the file header.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Bad input of an IHS file.
class EIhsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TIhsFieldType { IhsFtString, IhsFtNum, IhsFtDate };
// Ignored, written to the column DataFieldName, or a comment line.
enum class TIhsFieldMap { IhsFmIgnore, IhsFmField, IhsFmComment };

class TIhsField {
public:
    virtual ~TIhsField() = default;
    virtual std::string GetText() const = 0;
    // Raises EIhsError for a text the field cannot hold.
    virtual void SetText(const std::string& text) = 0;

    std::string DisplayName;
    TIhsFieldType FieldType = TIhsFieldType::IhsFtString;
    int FieldSize = 0;  // width in the fixed form
    TIhsFieldMap FieldMap = TIhsFieldMap::IhsFmIgnore;
    std::string DataFieldName;
};

class TIhsStringField : public TIhsField {
public:
    std::string GetText() const override { return Value; }
    void SetText(const std::string& text) override { Value = text; }
    std::string Value;
};

// The blank marker of a number field.
inline constexpr double ihs_blank_number = -1.7e308;

class TIhsNumField : public TIhsField {
public:
    // The shortest text that reads back as the value, "." as the decimal
    // point (it is stored in the database); empty for blank.
    std::string GetText() const override;
    void SetText(const std::string& text) override;
    double Value = 0;
};

class TIhsDateField : public TIhsField {
public:
    // The locale's short date; empty for blank and for the value a new
    // field holds.
    std::string GetText() const override;
    // YYYYMMDD; empty text gives blank.
    void SetText(const std::string& text) override;
    // Days from 30 December 1899; blank is ihs_blank_number.
    double Value = 0;
};

// The value of a number or date field (0 for a text field).
double ihs_field_value(const TIhsField& field);

class TCustomIhsRecord {
public:
    virtual ~TCustomIhsRecord() = default;
    std::string RecordName, RecordType, TableName;
    // In creation order.
    std::vector<std::unique_ptr<TIhsField>> Fields;
};

class TIhsStartRecord : public TCustomIhsRecord { public: TIhsStartRecord(); };
class TIhsEndRecord : public TCustomIhsRecord { public: TIhsEndRecord(); };
class TIhsGenInfoRecord : public TCustomIhsRecord { public: TIhsGenInfoRecord(); };
class TIhsFootageLocRecord : public TCustomIhsRecord { public: TIhsFootageLocRecord(); };
class TIhsCCLocationRecord : public TCustomIhsRecord { public: TIhsCCLocationRecord(); };
class TIhsOperatorRecord : public TCustomIhsRecord { public: TIhsOperatorRecord(); };
class TIhsFormationTopsRecord : public TCustomIhsRecord { public: TIhsFormationTopsRecord(); };
class TIhsFormationBottomsRecord : public TCustomIhsRecord { public: TIhsFormationBottomsRecord(); };
class TIhsDirectSurveyRecord : public TCustomIhsRecord { public: TIhsDirectSurveyRecord(); };

// kind: 1 number, 2 date, any other a text field.
void add_ihs_field(TCustomIhsRecord& record, const std::string& display_name, int field_size,
                   const std::string& data_field_name, TIhsFieldMap field_map, int kind);

struct TIhsMakeRecord {
    // A new record of the kind of STA, END, A, BC, BF, C, EB, ET or U2;
    // null for any other code.
    static std::unique_ptr<TCustomIhsRecord> MakeRecord(const std::string& code);
};

class TIhsTokenizer {
public:
    virtual ~TIhsTokenizer() = default;
    virtual std::string NextToken() = 0;
    virtual void ReadField(TIhsField& field) = 0;
    // The line becomes the rest; the record code, upper-cased.
    virtual std::string RecordCode(const std::string& line) = 0;
    std::string Rest;
};

class TIhsCommaTokenizer : public TIhsTokenizer {
public:
    std::string NextToken() override;
    // A token or value that cannot be read leaves the field as it was.
    void ReadField(TIhsField& field) override;
    std::string RecordCode(const std::string& line) override;
};

class TIhsFixedTokenizer : public TIhsTokenizer {
public:
    std::string NextToken() override { return take(1); }
    // A value the field cannot hold raises EIhsError.
    void ReadField(TIhsField& field) override;
    std::string RecordCode(const std::string& line) override;

private:
    std::string take(int count);
};

void set_tokenizer_line(TIhsTokenizer& tokenizer, const std::string& line);
void fill_ihs_record(TIhsTokenizer& tokenizer, TCustomIhsRecord& record);

// The first line of the file.
struct ihs_file_header {
    std::string record_key, data_type, format, line_form, version_text;
    double version = 0;
    int year = 0, month = 0, day = 0;
    int well_count = 0;
};
// Raises EIhsError for a version, date or count that is not a number or
// not a date.
ihs_file_header read_ihs_header(const std::string& line);
