/*
 * Keeps a single process-wide list of borehole ids in memory and mirrors it in the table WellPick.
 * The first access through WellPicks() builds and loads the list, and later accesses return the
 * same object unless the open database has changed. The list remembers the file it was loaded
 * from, so a save reaches that database even after another has been opened. References to the list
 * become invalid when it is replaced or closed.
 */
#include "boreholedb/well_picks.h"

#include <algorithm>
#include <memory>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/data_module.h"
#include "core/error_object.h"

namespace {

constexpr int max_list_size = 134'217'727;

std::unique_ptr<TWellPick> the_list;
// Set only while WellPicks() constructs the list.
bool constructing_list = false;

[[noreturn]] void list_error(const char* what, int value)
{
    throw EListError(std::string("List ") + what + " out of bounds (" + std::to_string(value) + ")");
}

db_connection& open_project_connection()
{
    if (!dm || !dm->connection().is_open()) throw database_error("WellPick: no project database is open");
    return dm->connection();
}

void run_or_throw(db_connection& db, const std::string& sql)
{
    if (!db.execute(sql)) throw database_error("WellPick: " + db.last_error());
}

} // namespace

TWellPick::TWellPick()
{
    if (!constructing_list)
        throw std::logic_error("TWellPick's constructor cannot be called directly! Reference 'WellPicks' instead.");
}

int TWellPick::Add(int32_t borehole)
{
    if (count_ == capacity_) Grow();
    items_[static_cast<size_t>(count_)] = borehole;
    return count_++;
}

int32_t TWellPick::GetBhId(int index) const
{
    if (index < 0 || index >= count_) list_error("index", index);
    return items_[static_cast<size_t>(index)];
}

int TWellPick::IndexOf(int32_t borehole) const
{
    for (int i = 0; i < count_; ++i)
        if (items_[static_cast<size_t>(i)] == borehole) return i;
    return -1;
}

void TWellPick::Delete(int index)
{
    if (index < 0 || index >= count_) list_error("index", index);
    items_.erase(items_.begin() + index);
    // The zero refills the slot lost by erase, so items_ keeps exactly capacity_ elements and Add
    // can write by index without resizing.
    items_.push_back(0);
    --count_;
}

void TWellPick::SetCount(int count)
{
    if (count < 0 || count > max_list_size) list_error("count", count);
    if (count > capacity_) SetCapacity(count);
    // Shrinking leaves old ids in the slots past count_, so they are zeroed here before they
    // become visible again.
    for (int i = count_; i < count; ++i) items_[static_cast<size_t>(i)] = 0;
    count_ = count;
}

void TWellPick::SetCapacity(int capacity)
{
    if (capacity < count_ || capacity > max_list_size) list_error("capacity", capacity);
    items_.resize(static_cast<size_t>(capacity), 0);
    capacity_ = capacity;
}

bool TWellPick::Next()
{
    ++cursor_;
    if (cursor_ < count_) return true;
    // On an empty list this gives -1, the same position as after Reset.
    cursor_ = count_ - 1;
    return false;
}

void TWellPick::Grow()
{
    // Starting from 0, successive growth gives capacities 4, 8, 12, 28, 44, 60, 76 and 95 (76 + 76
    // / 4).
    const int delta = capacity_ > 64 ? capacity_ / 4 : capacity_ > 8 ? 16 : 4;
    SetCapacity(capacity_ + delta);
}

void TWellPick::Clear()
{
    // The count must drop first, because SetCapacity refuses a capacity below the count.
    SetCount(0);
    SetCapacity(0);
}

void TWellPick::Load()
{
    db_connection& db = open_project_connection();
    db_record_set& query = dm->qWellPick;
    query.close();
    if (!query.open()) throw database_error("qWellPick: " + query.last_error());
    Clear();
    SetCapacity(query.record_count());
    for (query.first(); !query.eof(); query.next()) Add(static_cast<int32_t>(query.field("BhId").as_integer()));
    query.close();
    Reset();
    database_file_ = db.file();
}

void TWellPick::Save()
{
    // The list belongs to the database it was loaded from, even when the
    // data module has opened another one since.
    db_connection own;
    db_connection* db = nullptr;
    if (dm && dm->connection().is_open() && dm->connection().file() == database_file_) {
        dm->qWellPick.close();
        db = &dm->connection();
    } else {
        if (database_file_.empty() || !own.open(database_file_, db_connection::open_mode::existing))
            throw database_error("WellPick: cannot open " + database_file_ + " " + own.last_error());
        db = &own;
    }
    // The delete and the inserts share one transaction, so a failure halfway cannot leave the
    // table emptied or partly filled.
    run_or_throw(*db, "BEGIN");
    try {
        run_or_throw(*db, "Delete from WellPick");
        // A pick whose borehole has been deleted since is not written back.
        db_statement insert =
            db->prepare("INSERT INTO WellPick (BhId) SELECT ?1 WHERE EXISTS (SELECT 1 FROM Location WHERE BhId = ?1)");
        if (!insert.valid()) throw database_error("WellPick: " + db->last_error());
        for (int i = 0; i < count_; ++i) {
            insert.reset();
            if (!insert.bind(1, int64_t{items_[static_cast<size_t>(i)]}).run())
                throw database_error("WellPick: " + db->last_error());
        }
        run_or_throw(*db, "COMMIT");
    } catch (...) {
        // The result is ignored so that the caller gets the original error.
        db->execute("ROLLBACK");
        throw;
    }
}

TWellPick& WellPicks()
{
    if (the_list && dm && dm->connection().is_open() && dm->connection().file() != the_list->database_file_) {
        // If this save throws, the old list stays in place and the next call tries again.
        the_list->Save();
        the_list.reset();
    }
    if (!the_list) {
        constructing_list = true;
        std::unique_ptr<TWellPick> list;
        try {
            list = std::make_unique<TWellPick>();
        } catch (...) {
            constructing_list = false;
            throw;
        }
        constructing_list = false;
        // The list is published only after loading succeeds; a failed load leaves the_list null,
        // and the next call starts afresh.
        list->Load();
        the_list = std::move(list);
    }
    return *the_list;
}

void close_well_picks()
{
    if (!the_list) return;
    try {
        the_list->Save();
    } catch (const std::exception& e) {
        report_io_error({io_error_code::cannot_write, std::string("The picked boreholes were not saved. ") + e.what()},
                        TErrorSeverity::error);
    }
    // The list is freed even when the save failed, so unsaved picks are then gone.
    the_list.reset();
}

bool locate_picked_row(db_record_set& rows, const TWellPick& picks, int index)
{
    const int32_t borehole = picks.GetBhId(index);
    int earlier = 0;
    // For picks 7, 3, 7 and index 2, earlier is 1, so with rows 3, 7, 7 the data set ends on the
    // second row of borehole 7.
    for (int k = 0; k < index; ++k) earlier += picks.GetBhId(k) == borehole;
    if (!rows.locate("BhId", int64_t{borehole})) return false;
    int count = 0;
    for (; !rows.eof() && rows.field("BhId").as_integer() == borehole; rows.next()) ++count;
    // Counting ran past the borehole's rows, so the position is set back before stepping forward.
    rows.locate("BhId", int64_t{borehole});
    for (int n = std::min(earlier, count - 1); n > 0; --n) rows.next();
    return true;
}
