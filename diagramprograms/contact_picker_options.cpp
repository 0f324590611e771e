/*
 * Fills the two option structs from the settings through tables that tie a section and key to a
 * struct member. The same tables feed the registered key list, so a row added to one of them is
 * both declared and read.
 */
#include "diagramprograms/contact_picker_options.h"

#include <vector>

#include "commands/declared_options.h"
#include "core/settings_store.h"

namespace {

constexpr option_field<pick_contacts_options> pick_contacts_fields[] = {
    {"PICK_CONTACTS", "HANG_FROM_KB", &pick_contacts_options::hang_from_kb},
    {"PICK_CONTACTS", "LOG_SPACING", &pick_contacts_options::log_spacing},
    {"PICK_CONTACTS", "MANUAL_SPACING", &pick_contacts_options::manual_spacing},
};
constexpr option_field<contact_picker_view_options> picker_view_fields[] = {
    {"PICK_CONTACTS", "HANG_FROM_KB", &contact_picker_view_options::hang_from_kb},
};

// PICKOPS DECIMALS is read by the window itself, quietly, and is listed
// here so that the menus test knows it.
const option_table_registration contact_picker_tables("contact picker", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, pick_contacts_fields);
    append_declared_keys(keys, picker_view_fields);
    // No table row covers this key, so its name and kind must be kept in step by hand with the
    // read_integer call below.
    keys.push_back({"PICKOPS", "DECIMALS", option_kind::integer});
    return keys;
});

} // namespace

pick_contacts_options read_pick_contacts_options()
{
    pick_contacts_options o;
    o.frame = read_diagram_frame_options();
    read_options(o, pick_contacts_fields);
    return o;
}

contact_picker_view_options read_contact_picker_view_options()
{
    contact_picker_view_options o;
    // Without a settings store the value is 1, the same as for a missing key.
    o.decimals = settings_store ? settings_store->read_integer("PICKOPS", "DECIMALS", 1) : 1;
    read_options(o, picker_view_fields);
    return o;
}
