#pragma once
// GPS receiver logs into the utilities datasheet: the binary track log of
// a DeLorme receiver and the tab-separated text export of Garmin
// MapSource (waypoints or track points), with longitude and latitude
// converted to UTM.
#include <cstdint>
#include <fstream>
#include <string>

#include "core/io_error.h"

class datasheet_grid;
class run_context;

// The DeLorme log: 56-byte little-endian records without a header.
class TDelormeReader {
public:
    static constexpr int record_size = 56;
    explicit TDelormeReader(const std::string& file_name);
    bool is_open() const { return stream_.is_open(); }
    // count = file size div 56; true when the size is a whole multiple.
    bool record_count(int64_t& count);
    // The next 56 bytes; false when fewer could be read.
    bool read_record(unsigned char* buffer);
    // 1970-01-01 00:00 plus the seconds, as milliseconds since then.
    static int64_t unix_time_to_datetime(uint32_t seconds) { return int64_t{seconds} * 1000; }
    const std::string& file_name() const { return file_name_; }
    int64_t file_size() const { return size_; }

private:
    std::ifstream stream_;
    std::string file_name_;
    int64_t size_ = -1;
};

// The fields of one DeLorme record.
struct delorme_record {
    double latitude = 0, longitude = 0, elevation = 0, heading = 0;
    uint32_t time = 0;
};
delorme_record decode_delorme_record(const unsigned char* bytes);

// The time of a record, GMT_OFFSET hours added, in the Qt date-time
// pattern (an empty pattern: yyyy-MM-dd hh:mm:ss).
std::string delorme_time_text(uint32_t seconds, double gmt_offset_hours, const std::string& pattern);

io_error import_delorme_log(const std::string& file, bool include_time, const std::string& time_format,
                            double gmt_offset, bool include_lon_lat, bool include_utm, int ellipsoid,
                            bool automatic_zone, int zone, bool metric, double x_offset, double y_offset,
                            bool include_elevation, bool include_heading, datasheet_grid& grid,
                            run_context& context);

io_error import_garmin_text(const std::string& file, bool import_waypoints, int ellipsoid, bool metric, int zone,
                            bool automatic_zone, datasheet_grid& grid,
                            run_context& context);

// A Garmin position token: N and E dropped, S and W a minus sign; false
// when the rest is no number.
bool garmin_coordinate(std::string_view token, double& degrees);
// A Garmin track time field ("1/2/2006 3:45:07 PM") as hours, minutes and
// seconds joined by colons ("15:45:7").
std::string garmin_time_text(const std::string& field);

// The two e1_object routines: their options read as the command starts
// and the reader called; false when the import failed, its reason shown.
bool run_delorme_import(datasheet_grid& grid);
bool run_garmin_text_import(datasheet_grid& grid);
