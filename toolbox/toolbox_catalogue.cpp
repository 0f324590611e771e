/*
 * Holds the toolbox tree as one flat table and finds a node in it by its caption. Nesting is not
 * stored as links: it follows from row order together with each row's level, so the rows read as a
 * depth-first walk of the tree. The lookup scans the same table that callers can iterate, so an
 * entry it returns is an element of that table and not a copy.
 */
#include "toolbox/toolbox_catalogue.h"

// The table is a function-local static, built on the first call and shared by later ones. Callers
// get a const reference, so entry addresses stay the same until the program shuts down.
const std::vector<toolbox_entry>& toolbox_catalogue()
{
    // A row belongs to the nearest earlier row with a smaller level, so moving a row can change
    // its parent. For example, "Distance-Based" (2) falls under "Map Thickness" (1), which falls
    // under "Trigonometry" (0); the next level 1 row, "Polar -> XYZ", is back under
    // "Trigonometry". Level alone does not mark a group: "Map Thickness" is a level 1 group, while
    // "Igneous" is level 0 with its own page and frame. Picture numbers are not unique either, as
    // 18 appears twice, so they cannot serve as keys.
    static const std::vector<toolbox_entry> entries = {
        {"Area/Volume", 0, 8, "BlankPage", "", "area_volume_calculators"},
        {"Box/Cube", 1, 20, "BoxCubePage", "TBoxCubeCalcFrame", "parallelopiped_calculator"},
        {"Circle", 1, 21, "CirclePage", "TCircleCalcFrame", "circle_calculator"},
        {"Cone", 1, 22, "ConePage", "TConeCalcFrame", "cone_calculator"},
        {"Cylinder", 1, 23, "CylinderPage", "TCylinderCalcFrame", "cylinder_calculator"},
        {"Ellipse", 1, 24, "EllipsePage", "TEllipseCalcFrame", "ellipse_calculator"},
        {"Polygon", 1, 25, "PolygonPage", "TPolygonCalcFrame", "polygon_calculator"},
        {"Pyramid", 1, 26, "PyramidPage", "TPyramidCalcFrame", "pyramid_calculator"},
        {"Rectangle", 1, 27, "RectanglePage", "TRectangleCalcFrame", "rectangle_calculator"},
        {"Sphere", 1, 28, "SpherePage", "TSphereCalcFrame", "sphere_calculator"},
        {"Toroid", 1, 29, "ToroidPage", "TToroidCalcFrame", "toroid_calculator"},
        {"Colors", 0, 34, "BlankPage", "", "color_converters"},
        {"Color Numbers", 1, 4, "ColorNumbersPage", "TColorNumberForm", "color_numbers"},
        {"RGB -> Windows", 1, 35, "RGB2WindowsPage", "TRGB2WindowsForm", "rgb_to_windows"},
        {"Finance", 0, 6, "BlankPage", "", "finance"},
        {"Breakeven Analysis", 1, 11, "BreakevenPage", "TBreakevenFrame", "break_even_analysis"},
        {"Lease Analysis", 1, 30, "LeasePage", "TFrame1", "lease_analysis"},
        {"Loan Analysis", 1, 31, "LoanPage", "TLoanFrame", "loan_analysis"},
        {"Geological Time Chart", 0, 10, "GeoTimePage", "TGeoTimerForm", "geological_time_chart"},
        {"Igneous", 0, 7, "IgneousPage", "TIgneousIDForm", "igneous_rock_id"},
        {"Periodic Table", 0, 32, "PeriodicPage", "TPeriodicTableFrame", "periodic_table"},
        {"Trigonometry", 0, 0, "BlankPage", "", "trigonometry_calculators"},
        {"2-Points", 1, 15, "TwoPointsPage", "TTwoPtsFrame", "two_points"},
        {"3-Points", 1, 16, "ThreePointsPage", "TThreePtsFrame", "three_points"},
        {"Apparent Dip", 1, 14, "ApparentDipPage", "TAppDipFrame", "apparent_dip_calculator"},
        {"Height Estimator", 1, 12, "HeightEstimatorPage", "THeightEstimatorFrame", "height_estimator"},
        {"Map Thickness", 1, 18, "BlankPage", "", "map_thickness_calculators"},
        {"Distance-Based", 2, 19, "MapThickDistPage", "TMapThk1Frame", "map_thickness_distance"},
        {"XYZ-Based", 2, 18, "MapThickXYZPage", "TMapThk2Frame", "map_thickness_xyz"},
        {"Polar -> XYZ", 1, 17, "Polar2XYZPage", "TPolar2XyzFrame", "polar_to_xyz"},
        {"True Dip", 1, 2, "TrueDipPage", "TTrueDipFrame", "true_dip_calculator"},
        {"True Thickness", 1, 1, "TrueThicknessPage", "TDThickFrame", "true_thickness_calculator"},
        {"Vertical Exaggeration", 1, 13, "VerticalExagPage", "TVertExagFrame", "vertical_exag_calculator"},
        {"Unit Conversions", 0, 33, "BlankPage", "", "unit_conversions"},
        {"Angle", 1, 36, "AnglePage", "TAngleCalcFrame", "angle_converter"},
        {"Angular Velocity", 1, 37, "AngularVelocityPage", "TAngularVelocityFrame", "angular_velocity_converter"},
        {"Area", 1, 38, "AreaPage", "TAreaCalcFrame", "area_converter"},
        {"Bearing", 1, 39, "BearingPage", "TBearingCalcFrame", "bearing_converter"},
        {"Density", 1, 40, "DensityPage", "TDensityCalcFrame", "density_converter"},
        {"Energy", 1, 41, "EnergyPage", "TEnergyCalcFrame", "energy_converter"},
        {"Flow", 1, 42, "FlowPage", "TFlowCalcFrame", "flow_converter"},
        {"Force", 1, 43, "ForcePage", "TForceCalcFrame", "force_converter"},
        {"Length", 1, 44, "LengthPage", "TLengthCalcFrame", "length_converter"},
        {"Longitude/Latitude", 1, 45, "LonLatPage", "TLonLatCalcFrame", "lon_lat_converter"},
        {"Lon/Lat->UTM", 1, 54, "LonLat2UTMPage", "TLonLat2UtmFrame", "lon_lat_to_utm_converter"},
        {"Mass", 1, 46, "MassPage", "TMassCalcFrame", "mass_converter"},
        {"Power", 1, 47, "PowerPage", "TPowerCalcFrame", "power_converter"},
        {"Pressure", 1, 48, "PressurePage", "TPressureCalcFrame", "pressure_converter"},
        {"Temperature", 1, 49, "TemperaturePage", "TTemperatureCalcFrame", "temperature_converter"},
        {"Time", 1, 50, "TimePage", "TTimeCalcFrame", "time_converter"},
        {"UTM->Lon/Lat", 1, 55, "UTM2LonLatPage", "TUTM2LonLatFrame", "utm_to_lon_lat_converter"},
        {"Velocity", 1, 51, "VelocityPage", "TVelocityCalcFrame", "velocity_converter"},
        {"Volume", 1, 52, "VolumePage", "TVolumeCalcFrame", "volume_converter"},
    };
    return entries;
}

// Captions must stay unique across the whole tree, not just within a group, because the search
// ignores levels and returns the first match.
const toolbox_entry* find_toolbox_entry(const std::string& caption)
{
    // The comparison is on the full text and case-sensitive: "Area" finds the converter and not
    // "Area/Volume", while "area" finds nothing.
    for (const toolbox_entry& e : toolbox_catalogue())
        if (caption == e.caption) return &e;
    // An empty caption also ends here, since no row has one.
    return nullptr;
}
