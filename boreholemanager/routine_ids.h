#pragma once
// The Borehole Manager frame.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include "commands/program_routines.h"

namespace routine {

namespace TBM {
inline constexpr plain_routine show_location_page{"TBM.show_location_page"};
inline constexpr routine_id<bool()> location_page_is_current{"TBM.location_page_is_current"};
inline constexpr routine_id<void(bool visible)> set_borehole_list_visible{"TBM.set_borehole_list_visible"};
inline constexpr routine_id<TAbstractDbWex&()> current_sheet{"TBM.current_sheet"};
inline constexpr routine_id<int()> current_borehole_id{"TBM.current_borehole_id"};
inline constexpr routine_id<void(bool report)> AdjustTotalDepths{"TBM.AdjustTotalDepths"};
inline constexpr plain_routine BhSummary_Execute{"TBM.BhSummary_Execute"};
}

} // namespace routine
