#include "diagramprograms/section_locator.h"

#include "core/settings_store.h"

profile_line read_profile_line()
{
    profile_line line;
    line.x1 = read_setting_real("PROFILE", "X1");
    line.y1 = read_setting_real("PROFILE", "Y1");
    line.x2 = read_setting_real("PROFILE", "X2");
    line.y2 = read_setting_real("PROFILE", "Y2");
    return line;
}
