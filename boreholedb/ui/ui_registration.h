#pragma once
// What the database sheets' forms hand the borehole database below them:
// the sheet and lookup editor forms, the file dialog of the database
// commands and the progress window of a coordinate recomputation.
void register_boreholedb_ui();
