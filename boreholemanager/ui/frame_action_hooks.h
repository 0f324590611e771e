#pragma once
// What the frame's actions reach through the database sheets' layer.
#include <functional>
#include <string>

class TAbstractDbWex;

struct frame_action_services {
    // The spreadsheet editor of a data tab's sheet, shown modally with
    // the caption (page caption + " for Borehole " + name). Without one
    // the action says it is not available in this build.
    std::function<void(TAbstractDbWex& sheet, const std::string& caption)> edit_sheet_as_spreadsheet;
};
frame_action_services& frame_action_hooks();
