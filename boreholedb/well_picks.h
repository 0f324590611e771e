#pragma once
// The picked boreholes: the user's ordered set of boreholes for fences,
// sections and some model programs. One list for the run, reached through
// WellPicks(), loaded from the table WellPick of the open project on first
// use and written back when the data module is destroyed.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// An index, count or capacity outside the list raises EListError, the
// list-index error that the borehole paths raise too.
#include "boreholedb/borehole_path.h"

class TWellPick {
public:
    // Refused: raises std::logic_error "TWellPick's constructor cannot be
    // called directly! Reference 'WellPicks' instead." unless WellPicks()
    // is creating the list.
    TWellPick();
    virtual ~TWellPick() = default;
    TWellPick(const TWellPick&) = delete;
    TWellPick& operator=(const TWellPick&) = delete;

    // Appends (growing first when full); the new item's index.
    int Add(int32_t borehole);
    int32_t GetBhId(int index) const;
    // The first index holding the borehole, -1 when none.
    int IndexOf(int32_t borehole) const;
    void Delete(int index);
    // Shrinks from the end or grows with zero items.
    void SetCount(int count);
    void SetCapacity(int capacity);
    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    int Cursor() const { return cursor_; }

    // Sequential reading: Reset, then GetBhId(Cursor()) while Next().
    void Reset() { cursor_ = -1; }
    // Moves to the next item; at the end the cursor stays on the last
    // item and the result is false.
    bool Next();

    // Capacity + a quarter above 64, + 16 from 9 to 64, + 4 below 9.
    virtual void Grow();
    // Count 0, then capacity 0.
    virtual void Clear();
    // Replaces the rows of WellPick with the items in list order in the
    // database the list was loaded from; database_error when refused (the
    // table is then as it was).
    virtual void Save();

private:
    friend TWellPick& WellPicks();
    friend void close_well_picks();
    void Load();

    std::vector<int32_t> items_;
    int count_ = 0;
    int capacity_ = 0;
    int cursor_ = -1;
    std::string database_file_;
};

// The list, created and loaded (ascending BhId) on the first call. When
// the data module has since opened another database, the list is first
// saved into its own database and then loaded from the open one.
TWellPick& WellPicks();
// Moves the picked data set (rows of the picked boreholes ordered by BhId,
// one row for each time a borehole is picked) to the row of the pick at
// the index: the n-th row of its borehole for the borehole's n-th pick in
// the list, its last row when there are fewer. False, the position
// undefined, when the borehole has no row.
class db_record_set;
bool locate_picked_row(db_record_set& rows, const TWellPick& picks, int index);

// Saves the list when it exists and frees it; a refused save is reported.
// The data module calls it when it is destroyed.
void close_well_picks();
