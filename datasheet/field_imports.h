#pragma once
// Registers the program routines of the delimited-text and field
// instrument imports into the utilities datasheet.
void register_field_import_routines();
