#pragma once
// Cutting a simple polygon, given as a file of plan points, into triangles
// written to a second file. The surface-object builder roofs its buildings
// with it: it writes an outline, calls this, and reads the triangles back.
//
// Both files hold 16-byte point records (x then y, little-endian doubles)
// with no header: the record count is the file size divided by 16.
#include <string>

class run_context;

// Triangulates the polygon of polygon_file into triangle_file (rewritten:
// three records per triangle, in corner order) and gives the polygon's
// area, never negative.
//
// The outline is closed (its first point appended when the last lies
// farther than 0.001 of the extent's diagonal from it), turned counter-
// clockwise, and cleared of vertices on straight runs; the cleaned ring
// is written back to polygon_file, whose contents are scratch afterwards.
// Ears are clipped while one can be found. An ear turns counter-clockwise
// (or has no area), its corners moved a tenth of the way to its centroid
// lie inside the cleaned outline, and no other vertex lies inside it (a
// vertex on one of its corners, like the closing copy of the first, does
// not count). An outline that crosses itself keeps the triangles found so
// far and the rest stays uncovered. Fewer
// than three vertices give an empty triangle file.
//
// A polygon file that cannot be read, or a file that cannot be written,
// throws std::system_error naming the file; the triangles written before
// the failure stay in triangle_file.
// Its steps go to the context as status lines.
void triangulate_polygon_file(const std::string& polygon_file, const std::string& triangle_file, double& area,
                              run_context& context);
// The same reporting through the program's context.
void triangulate_polygon_file(const std::string& polygon_file, const std::string& triangle_file, double& area);
