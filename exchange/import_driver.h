#pragma once
// The exchange import driver is TdmLoad::ImportExchange
// (exchange/load_data_module.h); this is its penetrometer header reader.
#include <string>

// The last line holding "Soil" before the first line holding "Longitude"
// is the soil description; the sixth comma-text item of that "Longitude"
// line is the depth increment ("." as the decimal separator). Raises
// std::runtime_error naming the file when the increment is not a number
// or the file has no such line.
void read_pen_header(const std::string& file, std::string& soil_description, double& depth_increment);
