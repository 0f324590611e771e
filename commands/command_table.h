#pragma once
// The command table: every command name that the dispatcher knows, with
// the project-dimension checks around it and the id of its command
// routine, the branch that reads the values it hands over and runs its
// program routines. The table is data; each subsystem registers the
// command routines of its commands beside the routines they feed
// (register_gridding_commands() in gridding/commands.cpp, ...).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/program_routines.h"
#include "core/io_error.h"
#include "core/run_context.h"
#include "core/style_records.h"

// The checks around a command's branch.
enum command_check : uint8_t {
    check_none = 0,
    // confirm_project_dimensions first; Cancel ends the command.
    check_guard = 1u << 0,
    // confirm_project_dimensions after the branch, its answer ignored.
    check_ask_after = 1u << 1,
    // offer_dimensions_update after the branch.
    check_offer_after = 1u << 2,
    // The step after the branch is left out in batch mode.
    check_not_in_batch = 1u << 3,
    // The branch runs its step after the import itself, at its own place
    // in the sequence.
    check_in_branch = 1u << 4,
};

// "<caption> is not available in this build." for a command: the caption
// of its options dialog (the block of its name in Tables/menus.txt) when
// it has one, else the command's name.
void report_command_not_available(std::string_view command);

// Raised when a branch calls a routine that is not registered.
class routine_not_available : public std::runtime_error {
public:
    explicit routine_not_available(std::string_view routine)
        : std::runtime_error(std::string(routine) + " is not registered") {}
};

// What a branch works with during one call: the command's name, whose
// section its settings come from unless another is named, and the
// borehole list's bookmark of the call.
class command_call {
public:
    command_call(std::string_view name, std::optional<borehole_bookmark>& bookmark)
        : name_(name), bookmark_(bookmark) {}

    const std::string& name() const { return name_; }

    bool b(const std::string& key) const { return b(name_, key); }
    int i(const std::string& key) const { return i(name_, key); }
    double r(const std::string& key) const { return r(name_, key); }
    std::string s(const std::string& key) const { return s(name_, key); }
    TLineTypeRec t(const std::string& key) const { return t(name_, key); }
    TFont3DRec f(const std::string& key) const { return f(name_, key); }
    static bool b(const std::string& section, const std::string& key);
    static int i(const std::string& section, const std::string& key);
    static double r(const std::string& section, const std::string& key);
    static std::string s(const std::string& section, const std::string& key);
    static TLineTypeRec t(const std::string& section, const std::string& key);
    static TFont3DRec f(const std::string& section, const std::string& key);

    // Runs a registered routine.
    template <class Signature, class... Args>
    decltype(auto) operator()(const routine_id<Signature>& id, Args&&... args) const
    {
        const auto* routine = find_routine(id);
        if (!routine) throw routine_not_available(id.name);
        return (*routine)(std::forward<Args>(args)...);
    }

    // True when every routine is registered; otherwise reports the
    // command as not available and gives false.
    template <class... Ids>
    bool require(const Ids&... ids) const
    {
        if ((routine_registered(ids.name) && ...)) return true;
        report_command_not_available(name_);
        return false;
    }

    // The utilities datasheet grid.
    datasheet_grid& grid() const { return (*this)(routine::TQU::Grid); }

    // The borehole list stays on its current row when the command ends:
    // the saved bookmark is replaced by one of the current row.
    void keep_current_row() const;

private:
    std::string name_;
    std::optional<borehole_bookmark>& bookmark_;
};

// A command's branch. It gives false when it ended early, which leaves
// out the steps after it.
using command_routine = std::function<bool(const command_call&)>;

// One command: its exact name, its checks, the boolean setting that
// switches its guard on (section and key, for the guard only under a
// setting), and the id of its command routine.
struct command_entry {
    std::string_view name;
    uint8_t checks = check_none;
    std::string_view guard_section, guard_key;
    std::string_view routine;
};

// Every command, in the dispatcher's order of comparison.
const std::vector<command_entry>& command_table();
// The command of exactly this name (case included), or null.
const command_entry* find_command(std::string_view name);

// ---- The command routines ----

// Registers the command routine under its id; an empty callable removes
// it. A row whose routine is not registered ends with "<command> is not
// available in this build."
void register_command_routine(std::string_view id, command_routine routine);
struct command_registration {
    std::string_view id;
    command_routine routine;
};
void register_command_routines(std::initializer_list<command_registration> routines);
// The registered command routine, or null.
const command_routine* find_command_routine(std::string_view id);

// ---- A routine's outcome ----

// What a routine gives back decides whether its command failed. A routine
// that gives nothing leaves the command as it is; false (the routine has
// shown why) fails it; an error fails it with the error's text. Each
// gives false when the command failed.
bool take_routine_outcome(bool done);
bool take_routine_outcome(const io_error& error);
// An error shown at once with its own text through the program's run
// context (one without a text has been told already); it fails the
// command. False when the command failed.
bool take_shown_outcome(const io_error& failure);

// Runs the routine and takes its outcome; false when the command failed.
template <class Signature, class... Args>
bool run_routine_for_outcome(const command_call& c, const routine_id<Signature>& id, Args&&... args)
{
    using result = typename std::function<Signature>::result_type;
    static_assert(std::is_void_v<result> || std::is_same_v<result, bool> || std::is_same_v<result, io_error>,
                  "a command takes nothing, a boolean or an io_error from its routine");
    if constexpr (std::is_void_v<result>) {
        c(id, std::forward<Args>(args)...);
        return true;
    } else {
        return take_routine_outcome(c(id, std::forward<Args>(args)...));
    }
}

// Command routines of the common shapes. Each fails its command when its
// routine gives false or an error, and then leaves out the steps after it.
// One routine over the utilities datasheet.
template <class Result>
command_routine grid_command(const routine_id<Result(datasheet_grid& grid)>& id)
{
    return [id](const command_call& c) {
        return c.require(id, routine::TQU::Grid) && run_routine_for_outcome(c, id, c.grid());
    };
}
// One routine without arguments.
template <class Result>
command_routine plain_command(const routine_id<Result()>& id)
{
    return [id](const command_call& c) { return c.require(id) && run_routine_for_outcome(c, id); };
}
// A program with the options its reader gives as the command starts and
// the program's run context; its failure is shown and fails the command.
template <class Options>
command_routine options_command(const routine_id<io_error(const Options&, run_context&)>& id, Options (*read)())
{
    return [id, read](const command_call& c) {
        return c.require(id) && take_shown_outcome(c(id, read(), program_run_context()));
    };
}
// The same over the utilities datasheet.
template <class Options>
command_routine options_grid_command(const routine_id<io_error(const Options&, datasheet_grid&, run_context&)>& id,
                                     Options (*read)())
{
    return [id, read](const command_call& c) {
        return c.require(id, routine::TQU::Grid) &&
               take_shown_outcome(c(id, read(), c.grid(), program_run_context()));
    };
}
// A datasheet import, after which the datasheet counts as modified so
// that closing or replacing it offers to save it (also after a failed
// import, which may have filled part of it).
template <class Result>
command_routine import_command(const routine_id<Result(datasheet_grid& grid)>& id)
{
    return [id](const command_call& c) {
        if (!c.require(id, routine::TQU::Grid, routine::TQU::set_modified_flag)) return false;
        const bool done = run_routine_for_outcome(c, id, c.grid());
        c(routine::TQU::set_modified_flag, 1);
        return done;
    };
}
