#pragma once
// The utilities datasheet, the one datasheet of the main window that the
// commands of every subsystem read and write, and the routines that grow,
// clear and type a datasheet grid.
//
// The utilities frame attaches its grid and column kinds while it lives;
// without a frame (command-file runs without a window, tests) the run
// keeps a grid and kinds of its own, so datasheet commands always have a
// sheet to work on.
#include <functional>
#include <string>

#include "core/datasheet_grid.h"

datasheet_grid& utilities_datasheet();
datasheet_column_kinds& utilities_column_kinds();
// The frame's grid and kinds (both null: the run's own again), and how
// the frame repaints the sheet after a routine changed it.
void attach_utilities_datasheet(datasheet_grid* grid, datasheet_column_kinds* kinds,
                                std::function<void()> repaint = {});
// Repaints the attached frame's sheet (nothing without a frame).
void repaint_utilities_datasheet();

// The kinds of columns 1 to 101 from datasheet_column_type_letters
// (P 4, S 5, C 6, L 7, F 8, H 9, D 11, any other letter 3); column 0 is 3.
void decode_column_types(datasheet_column_kinds& kinds);

// The letters of columns 1 to 101 from the kinds (4 P, 5 S, 6 C, 7 L,
// 8 F, 9 H, 11 D, any other kind, 10 included, T).
void encode_column_types(const datasheet_column_kinds& kinds);

// A new sheet: 100 columns and 100 rows, titles "1" to "99" over "Row#",
// rows numbered plain, every letter T (layout flag 1: column 8 a colour
// column), not modified.
void new_datasheet(datasheet_grid& grid, int layout_flag);
// Two rows left, row 1 emptied and numbered "1".
void clear_rows(datasheet_grid& grid);

// Adds 1000 rows, renumbers column 0 (grouped digits), posts "Number of
// rows increased to " and the new row count, and marks the sheet modified.
void grow_datasheet_rows(datasheet_grid& grid);
