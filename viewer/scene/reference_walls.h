#pragma once
// The walls of the reference cage in the scene documents: the OUTLINE
// element of the REFERENCE section with one OGRID per wall.
//
//   tree position  node text  XML position name
//   4              "Top"      "Up"
//   5              "Base"     "Down"
//   6              "West"     "West"
//   7              "North"    "North"
//   8              "East"     "East"
//   9              "South"    "South"
//
// The writer emits the walls in this order (xml_write_ogrid, xml_writer.h).
#include <string>

struct _xmlNode;
struct scene_document;
struct TGridOpRec;

// The XML position name of wall i (0 Top to 5 South).
const char* wall_xml_position(int wall);
// The wall (0 to 5) an OGRID's Position names, compared case-sensitively;
// -1 for none ("Top" names none: the top wall is "Up").
int wall_of_xml_position(const std::string& position);

// OUTLINE: every attribute sets the "World Outline" node's check box from
// its y/n value (an OUTLINE without attributes leaves it); then each child
// named OGRID is read by read_ogrid_node.
void read_reference_node(const _xmlNode* outline, scene_document& scene);
// OGRID: the wall its Position names gets its check box from "Enabled"
// (y when absent), its "Rows" and "Columns" (10 when absent) and its
// colours; what the element does not give keeps the wall's value. An OGRID
// naming no wall is skipped. Rows or Columns that are not an integer, or
// outside 1 to 10,000 (the cage would draw billions of lines), throw
// scene_error with the element's line.
void read_ogrid_node(const _xmlNode* ogrid, scene_document& scene);
// The OGRID's children: COLOR the line colour; FILL its "Enabled" the fill
// flag, its COLOR the fill colour, its TRANSPARENCY the fill opacity
// (clamped to 0..1). Colours take alpha 1; other children are ignored.
void read_ogrid_colors(TGridOpRec& wall, const _xmlNode* ogrid);
