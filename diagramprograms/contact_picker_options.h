#pragma once
// The contact picker's options: PICK_STRAT's layout of the picked
// boreholes (PICK_CONTACTS), read as the command starts, and the picker
// window's view of the depths (PICK_CONTACTS HANG_FROM_KB, PICKOPS
// DECIMALS), read when the window opens and after its options dialog.
#include <cstdint>

#include "diagramprograms/section_options.h"

// PICK_CONTACTS: how the picked logs are spaced (LOG_SPACING 0 the true
// distances between the collars, 1 uniform, 2 MANUAL_SPACING apart) and
// whether they hang from their collars; with the diagram's frame.
struct pick_contacts_options {
    diagram_frame_options frame;
    bool hang_from_kb = false;
    int32_t log_spacing = 0;
    double manual_spacing = 0;
};
pick_contacts_options read_pick_contacts_options();

// What the picker window shows: depths (hanging) or elevations, and the
// picked depths' decimals.
struct contact_picker_view_options {
    int32_t decimals = 1;
    bool hang_from_kb = false;
};
// PICKOPS DECIMALS is read without a message when it is missing (1).
contact_picker_view_options read_contact_picker_view_options();
