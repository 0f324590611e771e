#pragma once
// The project dimensions: twelve values with their defaults and the
// diagram size (TCustomProjectData), stored in the project database as
// ProjectInfo items of the category "Dimensions" (TProjectDataDB, the
// global object of the open project) or in the text files of older
// projects (TProjectData with a strategy: "OV_PROJECT.dat" key lines or a
// ".txt" file of nested tags).
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/borehole_options.h"
#include "core/io_error.h"
#include "core/project_dimensions.h"

class db_connection;

class TCustomProjectData : public project_dimension_values {
public:
    TCustomProjectData() { SetDefaults(); }
    virtual ~TCustomProjectData() = default;
    // 0, 100, 10 and 11 on every axis.
    void SetDefaults();
    // By the scheme: 2 the planar diagonal of the box, 3 the custom
    // size, otherwise the diagonal in 3D. Without options, the options
    // of the settings (GENERAL/DIAGRAM_UNIT_SCHEME, CUSTOM_DIAGRAM_SIZE).
    double DiagramSize(const diagram_size_options& options) const;
    double DiagramSize() const;
    virtual bool Save() = 0;
};

class TProjectDataDB : public TCustomProjectData {
public:
    // Sets the defaults and loads the stored items from the database.
    explicit TProjectDataDB(db_connection& connection);
    // Reads every stored item; a missing or unreadable real keeps its
    // current value, and so does a count that is not an integer (that one
    // is named in Problems()).
    void Load();
    // The defaults, then the stored items of this connection, in the same
    // object.
    void Reload(db_connection& connection);
    // Writes the twelve items (reals in the 23-character long real form,
    // counts as decimal digits), updating each existing one or adding it;
    // false when the database refused.
    bool Save() override;
    // One text for each stored count that was not an integer at the last load.
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    db_connection* connection_;
    std::vector<std::string> problems_;
};

class TProjectData;

// How a TProjectData object reads and writes its file.
class TProjectFileStrategy {
public:
    explicit TProjectFileStrategy(TProjectData& owner) : owner_(owner) {}
    virtual ~TProjectFileStrategy() = default;
    virtual io_error Load() = 0;
    virtual io_error Save() = 0;

protected:
    TProjectData& owner_;
};

// Key lines "X_MIN=..." to "Z_NODES=...".
class TDatStrategy : public TProjectFileStrategy {
public:
    using TProjectFileStrategy::TProjectFileStrategy;
    io_error Load() override;
    io_error Save() override;
};

// Nested tags <DIMENSIONS>, <X>, <MIN> ... with one value line each.
class TXmlStrategy : public TProjectFileStrategy {
public:
    using TProjectFileStrategy::TProjectFileStrategy;
    io_error Load() override;
    io_error Save() override;
};

class TProjectData : public TCustomProjectData {
public:
    // The project folder's "OV_PROJECT.dat".
    TProjectData();
    // The strategy follows the extension, compared exactly: ".dat" key
    // lines, ".txt" tags; any other gives none (the defaults stay and Save
    // does nothing). With a strategy the file is loaded at once: a file
    // that cannot be read is in LastError().
    explicit TProjectData(std::string file_name);
    ~TProjectData() override;

    // Rewrites the file through the strategy; false with LastError().
    bool Save() override;

    const std::string& FileName() const { return file_name_; }
    bool HasStrategy() const { return strategy_ != nullptr; }
    const io_error& LastError() const { return last_error_; }
    // What the last load had to say: "Unknown Command = ..." for a key or
    // tag path it does not know, and the text of each closing tag without
    // its opening one. The caller shows them.
    const std::vector<std::string>& Messages() const { return messages_; }

    // For the strategies: a message of the load (the first 100 are kept).
    void AddMessage(std::string text);

private:
    std::string file_name_;
    std::unique_ptr<TProjectFileStrategy> strategy_;
    io_error last_error_;
    std::vector<std::string> messages_;
};

// The object of the open project; null before the first database refresh.
extern std::unique_ptr<TProjectDataDB> project_data;

// Replaces the global object with one loaded from the database; a stored
// count that is not an integer is reported (naming its item) and keeps its
// default.
void rebuild_project_dimensions(db_connection& connection);
// Saves the global object when there is one.
void save_project_dimensions();
// Frees the global object.
void free_project_dimensions();
// The diagram size of the global object (of the defaults when there is none).
double project_diagram_size(const diagram_size_options& options);
// The diagram size of a project box by the scheme (as DiagramSize).
double diagram_size_of(const project_dimension_values& box, const diagram_size_options& options);
double project_diagram_size();
