"""The locale sweep: one set of command files run by OV2006 once under
LC_ALL=C and once under de_DE.UTF-8, each in a fresh home, writing the
file kinds the suite writes: grids of every export format, a solid
export, datasheet text (QU2TXT with and without comma removal), exchange
text, point exports, the I-Data and P-Data reports, plots, DXF, scenes, a
shapefile and the settings file itself. They also read the outside kinds
whose numbers are text or binary reals: a LAS file imported into the
project (its values then reported as a P-Data track), the shapefile read
back as a plot, and an .xls workbook of reals loaded into the datasheet
(then written as text). Every output is equal byte for
byte between the two runs once the run's home folder is written the same
in both. The runs also read installed tables: the land-grid table drawn
by SECTION_MAP and the menu definitions (Tables/menus.txt), whose
defaults the settings file holds, so the same bytes show they read the
same values under both locales. The other installed tables that hold
numbers are read under both locales by the tests of their readers:

    Samples/xy.tab, x1y1x2y2.tab, polygon.tab, color_fill.tab
        xy_object, xy_pair_object, polystream_object,
        load_colour_fill_table (tests/plotfile/xy_readers_test.cpp)
    Samples/custom_*_scale.tab   bargraph_scaling_table (striplogs)
    Samples/borehole_survey.tab  read_survey_file (striplogs)
    Samples/contours.tab, Tables/contours.tab
                                 parse_contour_line_table (gridtools)
    Samples/symbol_range.tab     read_symbol_range_table (diagrams)
    Samples/idwtb_sectors.tab, Tables/idwtb_sectors.tab
                                 read_idwtb_table (gridding)
    Samples/land_grid.tab        read_land_table (hydrosurvey)
    Samples/lithology_types.tab  TdmLoad.ImportTypesFromTab (exchange)
    Tables/geo_time.txt          parse_geo_time_table (toolbox)
    Tables/unit_conversions.tab  read_conversion_category (toolbox; read
                                 without the locale, checked against
                                 GNU units)

The index tables, colour names, DLG attributes, well status symbols,
keyword files, Template.Dat and Orvane.Err hold whole numbers alone
(colours, symbols, codes), which read the same in every locale.

The reports that rewrite one fixed file of the project folder (the
grid, solid model, track and datasheet-column statistics, the
volumetric report and kriging's variogram report in Untitled.Txt, the
trend surface report in TRENDREP.TXT, the expense report in report.txt, the
2D reserves and pit extraction reports in the user folder's Untitled.Txt) are made by runs of their own. The
statistics reports and CLUSTER's dissimilarities are texts a person reads
and write their numbers with the locale's separators on purpose, so they
are listed in TIME_OR_LOCALE_FILES and compared number by number with
the separators swapped; the expense report is equal byte for byte. The workbooks (.xlsx carry the time they were
made) are left out of the run. The texts that a drawing shows a person
(the acreage labels of SECTION_MAP, "(640,0)" under German settings, and
the axis labels of a profile's border, which its DXF drawing and its scene
carry as their texts) follow the locale on purpose, so the sweep draws
without them."""
import os
import re
import subprocess
import unittest

from grid_map_test import write_grid
from solidtools_test import write_model
import pit_test
from ov_run import FIXTURE_PROJECT, ProgramRun, require_locale

# Grid export formats (GRID_EXPORT FORMAT): ESRI ASCII, Surfer ASCII and
# binary, DXF, GXF, XYZ text and the other formats the command writes.
GRID_FORMATS = (3, 4, 11, 12, 16, 20, 21, 24, 25, 26, 29, 37)
# Outputs that differ between runs by design: the statistics reports are
# texts a person reads, written with the locale's decimal and thousand
# separators as their commands lay them out (grid, solid model and track
# statistics, the univariate statistics of a datasheet column, the
# volumetric reports of EZ_VOLUME and RESERVES_2D, the pit extraction's
# report, kriging's automatic variogram report, the trend surface report
# and the dissimilarities of CLUSTER), and so is the datasheet filled from
# a workbook, whose numbers go into the sheet in the locale's form as a
# user types them (then written as text). They are compared number by
# number with the separators swapped instead.
TIME_OR_LOCALE_FILES = {"report/grid_stats.txt", "report/solid_stats.txt", "report/idata_stats.txt",
                        "report/pdata_stats.txt", "report/univariate.txt", "report/volume.txt",
                        "report/pit.txt", "report/reserves.txt", "report/variogram.txt", "report/trend.txt",
                        "out/cluster.txt", "out/workbook.txt"}
# The triangulation under EZ_VOLUME raises every point by a random step of
# at most a 100,000th of the thickness range, drawn afresh in each run, so
# its volumes agree to that part only.
RANDOM_STEP_FILES = {"report/volume.txt": 1e-4}
# What the program keeps of its own run rather than writes for the user.
RUN_FILES = {"OV2006_Log.txt", "Version.txt", "MenuItems.tmp"}


def sweep_commands(folder):
    """The lines after the fixture project's: every kind of output into folder."""
    out = lambda name: os.path.join(folder, name)
    lines = ["DEFINE: GENERAL 2D_DISPLAY no", "DEFINE: GENERAL 3D_DISPLAY no"]
    # Grids of every export format from a grid with fractional nodes and nulls.
    lines += ["DEFINE: GRID_EXPORT INPUT_FILE " + out("nodes.grd"), "DEFINE: GRID_EXPORT DELIMITER 44",
              "DEFINE: GRID_EXPORT XY_DECIMALS 3", "DEFINE: GRID_EXPORT Z_DECIMALS 3",
              "DEFINE: GRID_EXPORT ASCII_HEADER T", "DEFINE: GRID_EXPORT DXF_LAYER 5",
              "DEFINE: GRID_EXPORT DXF_COLOR 2", "DEFINE: GRID_EXPORT DXF_RESCALE F",
              "DEFINE: GRID_EXPORT DXF_SKIRT T", "DEFINE: GRID_EXPORT DXF_AUTOSKIRT F",
              "DEFINE: GRID_EXPORT DXF_SKIRT_ELEVATION -50.25"]
    for code in GRID_FORMATS:
        lines += ["DEFINE: GRID_EXPORT FORMAT %d" % code,
                  "DEFINE: GRID_EXPORT OUTPUT_FILE " + out("grid.%d" % code), "EXECUTE: GRID_EXPORT"]
    # Lithology and stratigraphy points as text.
    lines += ["DEFINE: LOG_OPS AUTOMATIC_RESOLUTION F", "DEFINE: LOG_OPS RESOLUTION 0.5",
              "DEFINE: LITH_EXPORT REGULAR_INTERVALS T", "DEFINE: LITH_EXPORT DECIMALS 3",
              "DEFINE: LITH_EXPORT OUTPUT_FILE " + out("lith.txt"), "DEFINE: LITH_EXPORT EDIT_FILE F",
              "EXECUTE: LITH_2_TEXT",
              "DEFINE: STRAT2ASCII TARGET 1", "DEFINE: STRAT2ASCII DATA_TYPE 3", "DEFINE: STRAT2ASCII DECIMALS 2",
              "DEFINE: STRAT2ASCII REPORT_NAME " + out("strat.txt"), "DEFINE: STRAT2ASCII VIEW_IN_EDITOR F",
              "EXECUTE: STRAT2ASCII"]
    # Exchange text of the whole project, with and without coordinates.
    lines += ["DEFINE: BM_EXCHANGE EXPORT_TO_ONE_FILE T", "DEFINE: BM_EXCHANGE EXPORT_ALL_LOGS 3",
              "DEFINE: BM_EXCHANGE INCLUDE_XYZ T", "DEFINE: BM_EXCHANGE INCLUDE_COLUMN_TITLES T",
              "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + out("exchange.txt"), "EXECUTE: BM_2_TEXT"]
    # A profile plot and a fence scene over the grid.
    lines += ["DEFINE: GENERAL 2D_OUTPUT " + out("profile.vs6"), "DEFINE: GENERAL 3D_OUTPUT " + out("fence.xml"),
              "DEFINE: FENCELOC STYLE 2", "DEFINE: FENCELOC SHOW_MAP no",
              "DEFINE: PROFILE X1 -5.5", "DEFINE: PROFILE Y1 2.25", "DEFINE: PROFILE X2 35.75",
              "DEFINE: PROFILE Y2 30.5",
              "DEFINE: GRID_PROFILE GRID_NAME " + out("surface.grd"), "DEFINE: GRID_PROFILE SMOOTHING_PASSES 2",
              "DEFINE: PROFILE_BORDER INCLUDE_BORDER no", "DEFINE: PROFILE_OPTIONS VERTICAL_EXAGGERATION 2.5",
              "DEFINE: PROFILE_MAP INCLUDE yes", "DEFINE: PROFILE_MAP INCLUDE_BOREHOLES no",
              "EXECUTE: GRID_PROFILE",
              "DEFINE: SURFACE_FENCE GRID_NAME " + out("surface.grd"), "DEFINE: SURFACE_FENCE SMOOTHING 0",
              "DEFINE: SURFACE_FENCE PLOT_SIDES yes", "DEFINE: SURFACE_FENCE PLOT_BASE no",
              "EXECUTE: GRID_FENCE"]
    # The contact fence of the boreholes along a line as a shapefile
    # (coordinates, names and the attribute table's numbers).
    lines += ["DEFINE: PROFILE X1 100", "DEFINE: PROFILE Y1 100", "DEFINE: PROFILE X2 700.5",
              "DEFINE: PROFILE Y2 120.25", "DEFINE: HANG ACTIVATED no", "DEFINE: FILL_GAPS ACTIVATED no",
              "DEFINE: STRAT_EXFENCE ESRI_FILE " + out("contacts.shp"), "EXECUTE: STRAT_EXFENCE"]
    # The installed land-grid table drawn as a plot, and the datasheet
    # it leaves written as text with and without comma removal.
    lines += ["DEFINE: GENERAL 2D_OUTPUT " + out("sections.vs6"), "DEFINE: LAND_MAP PLOT_SECTION_BORDERS T",
              "DEFINE: LAND_MAP PLOT_TOWNSHIP_BORDERS T", "DEFINE: LAND_MAP PLOT_ACREAGES F",
              "DEFINE: LAND_MAP FILTER F", "EXECUTE: SECTION_MAP",
              "DATASHEET: " + out("sheet.atd"),
              "DEFINE: QU2TXT OUTPUT_FILE " + out("sheet_tab.txt"), "DEFINE: QU2TXT DELIMITER 3",
              "DEFINE: QU2TXT EXPORT_TITLES yes", "DEFINE: QU2TXT REMOVE_COMMAS yes", "DEFINE: QU2TXT EDIT_FILE no",
              "EXECUTE: QU2TXT",
              "DEFINE: QU2TXT OUTPUT_FILE " + out("sheet_comma.txt"), "DEFINE: QU2TXT DELIMITER 1",
              "DEFINE: QU2TXT REMOVE_COMMAS no", "EXECUTE: QU2TXT"]
    # The profile plot as a DXF drawing, and as a scene floating at a
    # fractional elevation (the value that a settings file of the other
    # locale once made ten times larger).
    lines += ["DEFINE: VSK2DXF INPUT_FILE " + out("profile.vs6"), "DEFINE: VSK2DXF OUTPUT_FILE " + out("profile.dxf"),
              "EXECUTE: VSK2DXF",
              "DEFINE: VSD_TO_VS3D INPUT_FILE " + out("profile.vs6"), "DEFINE: VS2D_TO_VS3D FLOAT T",
              "DEFINE: VS2D_TO_VS3D ELEVATION 100.5", "DEFINE: GENERAL 3D_OUTPUT " + out("plot3d.xml"),
              "EXECUTE: VS2D_VS3D"]
    # The I-Data and P-Data reports: point lists that other programs read.
    for kind in ("IDATA", "PDATA"):
        section = kind + "_EXPORT"
        lines += ["DEFINE: %s TRACK 1" % section, "DEFINE: %s DECIMALS 3" % section,
                  "DEFINE: %s EDIT_FILE F" % section, "DEFINE: %s OUTPUT_TYPE 2" % section,
                  "DEFINE: %s DELIMITER 9" % section, "DEFINE: %s INCLUDE_TITLES T" % section,
                  "DEFINE: %s REPORT_NAME %s" % (section, out(kind.lower() + ".txt")), "EXECUTE: " + section]
    # The dissimilarities of the samples' two value columns.
    lines += ["DATASHEET: " + out("samples.atd"), "DEFINE: CLUSTER ID_COLUMN 1", "DEFINE: CLUSTER START_COLUMN 2",
              "DEFINE: CLUSTER END_COLUMN 3", "DEFINE: CLUSTER OUTPUT_FILE " + out("cluster.txt"), "EXECUTE: CLUSTER"]
    # A LAS file's curve imported into BH-1 and reported as its own track
    # (the fixture's Gamma is the first).
    lines += ["DEFINE: LAS_BIMPORT DATA_FOLDER " + out("las"), "DEFINE: LAS_BIMPORT LINK_NAME T",
              "DEFINE: LAS_BIMPORT ADD_WELLS F", "DEFINE: LAS_BIMPORT CURVE RES", "EXECUTE: LAS_BULK_IMP",
              "DEFINE: PDATA_EXPORT TRACK 2", "DEFINE: PDATA_EXPORT REPORT_NAME " + out("las_points.txt"),
              "EXECUTE: PDATA_EXPORT"]
    # The contact fence's shapefile read back as a plot.
    lines += ["DEFINE: SHAPE2VSK SHP_NAME " + out("contacts.shp"), "DEFINE: SHAPE2VSK 2D_OUTPUT " + out("shape.vs6"),
              "DEFINE: SHAPE2VSK FILL_TYPE 1", "EXECUTE: SHAPE2VSK"]
    # A workbook of reals in the datasheet, written as text.
    lines += ["DEFINE: XLS2DATAGRID INPUT_FILE " + out("reals.xls"), "DEFINE: XLS2DATAGRID DATASHEET 1",
              "DEFINE: XLS2DATAGRID INCLUDES_HEADER yes", "DEFINE: XLS2DATAGRID PROCESS_HEADER yes",
              "EXECUTE: XLS_2_GU",
              "DEFINE: QU2TXT OUTPUT_FILE " + out("workbook.txt"), "DEFINE: QU2TXT DELIMITER 3",
              "EXECUTE: QU2TXT"]
    # Settings of every kind of number, written back into the settings file.
    lines += ["DEFINE: GRID_EXPORT DXF_SKIRT_ELEVATION -0.125"]
    return lines


def report_runs(folder):
    """The reports that each run writes to one fixed file of the project
    folder ("Untitled.Txt", "report.txt"): report name -> the lines of a run
    of its own on the project the sweep made, and the file's name (in any
    case)."""
    out = lambda name: os.path.join(folder, name)
    univariate = ["DEFINE: UNIVARIATE MIN_FILTER F", "DEFINE: UNIVARIATE MAX_FILTER F"]
    return {
        "grid_stats.txt": (["DEFINE: GRID_STATS INPUT_FILE " + out("nodes.grd"),
                            "DEFINE: GRID_STATS COMPUTE_DEVIATION T", "DEFINE: GRID_STATS DIRECTIONAL_ANALYSES T",
                            "EXECUTE: GRID_STATS"], "untitled.txt"),
        "solid_stats.txt": (["DEFINE: MODSTATS INPUT_FILE " + out("stats.mod"), "DEFINE: MODSTATS OUTPUT_PERCENT T",
                             "DEFINE: MODSTATS CONVERSION_FACTOR 2.5", "EXECUTE: SOLID_STATS"], "untitled.txt"),
        "idata_stats.txt": (univariate + ["DEFINE: IDATA_STATS TRACK 1", "DEFINE: IDATA_STATS PRIMARY_TITLE Copper",
                                          "DEFINE: IDATA_STATS SECONDARY_TITLE ", "EXECUTE: IDATA_STATS"],
                            "untitled.txt"),
        "pdata_stats.txt": (univariate + ["DEFINE: PDATA_STATS TRACK 1", "DEFINE: PDATA_STATS PRIMARY_TITLE Gamma",
                                          "DEFINE: PDATA_STATS SECONDARY_TITLE ", "EXECUTE: PDATA_STATS"],
                            "untitled.txt"),
        "univariate.txt": (["DATASHEET: " + out("samples.atd"), "DEFINE: UNIVARIATE INPUT_COLUMN 2"] + univariate +
                           ["DEFINE: IDATA_STATS PRIMARY_TITLE Samples", "DEFINE: IDATA_STATS SECONDARY_TITLE ",
                            "EXECUTE: UNIVARIATE"], "untitled.txt"),
        "expenses.txt": (["DATASHEET: " + out("expenses.atd"), "EXECUTE: EXPENSES"], "report.txt"),
        "pit.txt": (["DEFINE: GRIDMAP CREATE_DIAGRAM F", "DEFINE: GENERIC_BLOCK_DIAGRAM INCLUDE_BLOCK_DIAGRAM F",
                     "DEFINE: EXTRACT INPUT_GRID " + out("ground.grd"), "DEFINE: EXTRACT INPUT_MODEL " + out("grades.mod"),
                     "DEFINE: EXTRACT OUTPUT_GRID " + out("pit.grd"), "DEFINE: EXTRACT OUTPUT_MODEL " + out("pit.mod"),
                     "DEFINE: EXTRACT THRESHOLD_MIN 1.5", "DEFINE: EXTRACT THRESHOLD_MAX 10",
                     "DEFINE: EXTRACT DENSITY 2.25", "DEFINE: EXTRACT TARGET_NAME Ore", "DEFINE: EXTRACT PIT_NAME Pit",
                     "DEFINE: EXTRACT LENGTH_UNITS Meters", "DEFINE: EXTRACT MASS_UNITS Tonnes",
                     "DEFINE: EXTRACT MAX_DEPTH_FILTER F", "DEFINE: EXTRACT MAX_SLOPE -42.5",
                     "DEFINE: EXTRACT ADD_BENCHES F", "DEFINE: EXTRACT ADD_BUFFER F", "DEFINE: EXTRACT OPTIMIZE F",
                     "EXECUTE: EXTRACT_SOLID"], "user:untitled.txt"),
        "reserves.txt": (["DATASHEET: " + out("reserves.atd"), "DEFINE: DECLUSTER DECLUSTER F",
                          "DEFINE: PROJECT HARDWIRE_DIMENSIONS F", "DEFINE: PROJECT CONFIRM_DIMENSIONS F",
                          "DEFINE: GRIDSIZE DIMENSIONING_METHOD 2", "DEFINE: GRIDSIZE NODE_DENSITY 5",
                          # Multiple linear regression, directional, with its
                          # rosette report beside the grid (reserves.txt).
                          "DEFINE: GRIDDING METHOD 9", "DEFINE: MLR DIRECTIONAL T", "DEFINE: MLR ANISOTROPY_FACTOR 2",
                          "DEFINE: MLR ROSETTE_REPORT T", "DEFINE: GRIDMAP CREATE_DIAGRAM F",
                          "DEFINE: RES2D X_COLUMN 1", "DEFINE: RES2D Y_COLUMN 2", "DEFINE: RES2D THICKNESS_COLUMN 3",
                          "DEFINE: RES2D OVERBURDEN_COLUMN 4", "DEFINE: RES2D A_COLUMN 5"] +
                         ["DEFINE: RES2D %s F" % key for key in (
                             "STRIPPING_FILTER", "FILTER_A", "FILTER_B", "FILTER_C", "FILTER_D", "FILTER_E",
                             "POLYCLIP", "DISTANCE_FILTER", "DISTANCE_REPORT", "DENSITY_CONVERSION")] +
                         ["DEFINE: RES2D THICKNESS_FILTER T", "DEFINE: RES2D THICKNESS_CUTOFF 2.5",
                          "DEFINE: RES2D VERBOSE_REPORT T", "DEFINE: RES2D CREATE_REPORT T",
                          "DEFINE: RES2D GRID_NAME " + out("reserves.grd"), "DEFINE: RES2D DECIMALS 2",
                          "DEFINE: RES2D LENGTH_UNITS Feet", "DEFINE: RES2D MASS_UNITS Tons",
                          "DEFINE: RES2D DENSITY_FACTOR 2.5", "EXECUTE: RESERVES_2D"], "user:untitled.txt"),
        "variogram.txt": (["DATASHEET: " + out("thickness.atd"), "DEFINE: MAP X_COLUMN 1", "DEFINE: MAP Y_COLUMN 2",
                           "DEFINE: MAP Z_COLUMN 3", "DEFINE: GRIDMAP CREATE_NEW_GRID T",
                           "DEFINE: GRIDMAP NEW_GRID_NAME " + out("kriged.grd"), "DEFINE: GRIDMAP DATAGRID_BASED T",
                           "DEFINE: GRIDMAP CREATE_DIAGRAM F", "DEFINE: GRIDDING METHOD 5",
                           "DEFINE: KRIG AUTOMATIC 1", "DEFINE: KRIG AUTOMATIC_REPORT T",
                           "DEFINE: DECLUSTER DECLUSTER F", "DEFINE: PROJECT HARDWIRE_DIMENSIONS F",
                           "DEFINE: PROJECT CONFIRM_DIMENSIONS F", "DEFINE: GRIDSIZE DIMENSIONING_METHOD 2",
                           "DEFINE: GRIDSIZE NODE_DENSITY 5", "EXECUTE: GRIDMAP"], "untitled.txt"),
        "trend.txt": (["DATASHEET: " + out("surface.atd"), "DEFINE: TRENDREP X_COLUMN 1",
                       "DEFINE: TRENDREP Y_COLUMN 2", "DEFINE: TRENDREP Z_COLUMN 3", "DEFINE: DECLUSTER DECLUSTER F",
                       "EXECUTE: TREND_REPORT"], "trendrep.txt"),
        "volume.txt": (["DATASHEET: " + out("thickness.atd"), "DEFINE: EZVOLUME X_COLUMN 1",
                        "DEFINE: EZVOLUME Y_COLUMN 2", "DEFINE: EZVOLUME THICKNESS_COLUMN 3",
                        "DEFINE: EZVOLUME DENSITY_FACTOR 2.5", "DEFINE: EZVOLUME FILTER F",
                        "DEFINE: DECLUSTER DECLUSTER F", "EXECUTE: EZ_VOLUME"], "untitled.txt"),
    }


# The LAS file of the sweep: a curve of fractional values down BH-1, one
# of them null.
SWEEP_LAS = ("~V\n VERS. 2.0 : v\n WRAP. NO : w\n~W\n STRT.M 2.5 : s\n STOP.M 4.0 : e\n STEP.M 0.5 : st\n"
             " NULL. -999.25 : n\n WELL. BH-1 : w\n~C\n DEPT.M : d\n RES.OHMM : r\n~A\n"
             "2.5 12.125\n3.0 -999.25\n3.5 0.25\n4.0 1234.5\n")
# The workbook of the sweep, written by xlwt: titles, reals and a text
# that reads as a number in neither locale's form alone.
SWEEP_WORKBOOK = (
    "import sys, xlwt\n"
    "book = xlwt.Workbook(); sheet = book.add_sheet('reals')\n"
    "for c, title in enumerate(['Name', 'X', 'Y']): sheet.write(0, c, title)\n"
    "for r, row in enumerate([['A, B', 100.5, -0.125], ['C', 1234.25, 2.0e-7], ['D', -75.0625, 1e21]]):\n"
    "    for c, v in enumerate(row): sheet.write(r + 1, c, v)\n"
    "book.save(sys.argv[1])\n")


def write_report_sheets(folder):
    """The datasheets of the reports: whole numbers, which a person types
    the same in every locale (the sweep's note on typed cells)."""
    with open(os.path.join(folder, "samples.atd"), "w", newline="") as f:
        f.write("".join("S-%d\t%d\t%d\r\n" % (i, (i * 37) % 101 - 20, 1000 + 7 * i) for i in range(1, 40)))
    with open(os.path.join(folder, "expenses.atd"), "w", newline="") as f:
        f.write("1\t12\tOV-Travel\tY\r\n2\t1234\tOV-TRAVEL\tN\r\n3\t7\tRR-Repairs\tY\r\n4\t5\tOther\tY\r\n")
    with open(os.path.join(folder, "reserves.atd"), "w", newline="") as f:
        f.write("".join("%d\t%d\t%d\t%d\t%d\r\n" % (10 * i, 10 * j, 1 + i + j, 2 * i, 10 * j)
                        for i in range(4) for j in range(3)))
    with open(os.path.join(folder, "surface.atd"), "w", newline="") as f:
        f.write("".join("%d\t%d\t%d\r\n" % (25 * i, 20 * j, 100 + 3 * i - 2 * j + (i * i * j) % 5)
                        for i in range(8) for j in range(7)))
    with open(os.path.join(folder, "thickness.atd"), "w", newline="") as f:
        f.write("".join("%d\t%d\t%d\r\n" % (x, y, 3 + (x * y) % 7) for x in (0, 40, 90, 150) for y in (0, 70, 130)))


# The numbers of a text: digits with separators between them.
NUMBER = re.compile(rb"\d+(?:[.,]\d+)*")
SWAP_SEPARATORS = bytes.maketrans(b".,", b",.")


def same_but_separators(plain, german, tolerance=0.0):
    """True when the two texts are the same but for numbers that the German
    one writes with the separators swapped ("1,234.5" and "1.234,5"); with a
    tolerance, numbers may differ by that part of their size."""
    if NUMBER.split(plain) != NUMBER.split(german):
        return False
    for a, b in zip(NUMBER.findall(plain), NUMBER.findall(german)):
        if a == b or a.translate(SWAP_SEPARATORS) == b:
            continue
        x, y = float(a.replace(b",", b"")), float(b.translate(SWAP_SEPARATORS).replace(b",", b""))
        if abs(x - y) > tolerance * abs(x):
            return False
    return True


class LocaleSweep(unittest.TestCase):
    def run_sweep(self, locale_name):
        """Runs the sweep under the locale in a fresh home; gives the files
        it wrote (name -> bytes, the home folder written as <HOME>) and
        the run's log."""
        run = ProgramRun(os.environ["OV2006"])
        self.addCleanup(run.cleanup)
        run.extra_env.update(LANG=locale_name, LC_ALL=locale_name)
        runs = os.path.join(run.home, "runs")
        folder = os.path.join(runs, "out")
        os.makedirs(folder)
        os.makedirs(os.path.join(runs, "fixture"))
        write_grid(os.path.join(folder, "nodes.grd"), 1000.5, 2000.25, 10.125,
                   [[-1e27 if (i, j) in ((0, 3), (2, 1)) else 10 * i + j + 0.375 for j in range(4)]
                    for i in range(3)])
        write_grid(os.path.join(folder, "surface.grd"), 0.0, 0.0, 10.0,
                   [[100.5 + 7 * i + 3.25 * j * j for j in range(5)] for i in range(5)])
        write_report_sheets(folder)
        os.makedirs(os.path.join(folder, "las"))
        with open(os.path.join(folder, "las", "bh1.las"), "w", newline="") as f:
            f.write(SWEEP_LAS)
        subprocess.run(["/usr/bin/python3", "-c", SWEEP_WORKBOOK, os.path.join(folder, "reals.xls")], check=True)
        # A ground surface over a model of grades for the pit's extraction.
        write_grid(os.path.join(folder, "ground.grd"), pit_test.X0, pit_test.Y0, pit_test.DX,
                   [[pit_test.ground(i, j) for j in range(pit_test.NY)] for i in range(pit_test.NX)])
        pit_test.write_model(os.path.join(folder, "grades.mod"))
        # A solid model of fractional values, one of them null.
        values = {(i, j, k): 1.5 * i + 0.25 * j + 1000.125 * k for i in range(3) for j in range(2) for k in range(2)}
        values[(2, 1, 1)] = -1e27
        write_model(os.path.join(folder, "stats.mod"), (100.5, 200.25, 50), (10.5, 10, 2.5), (3, 2, 2), values)
        with open(os.path.join(folder, "sheet.atd"), "w", newline="") as f:
            # Cells as a user's datasheet holds them: numbers with decimal
            # points and text with commas. (A cell "2,5" means 2.5 to a
            # German user and no number to an English one: what a person
            # typed is read by the person's locale, so the sweep holds none.)
            f.write("Name\tX\tY\r\nBH-1\t100.5\t2.5\r\nA, B\t1234.25\t-0.125\r\n")
        with open(FIXTURE_PROJECT, newline="") as f:
            fixture = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
        text = "\n".join(fixture + sweep_commands(folder) + ["EXIT:", ""])
        rc, out, log = run.run_command_file(os.path.join(runs, "sweep.kcl"), text, timeout=240)
        self.assertEqual(rc, 0, out + log[-3000:].encode())
        home = run.home.encode()
        files = {}
        project = os.path.join(runs, "fixture")
        for name, (lines, report) in report_runs(folder).items():
            # The user folder's reports are taken out of it, so that only
            # the report's own entry holds them.
            where = run.user_folder if report.startswith("user:") else project
            report = report.split(":")[-1]
            for old in os.listdir(where):
                if old.lower() == report:
                    os.remove(os.path.join(where, old))
            command_file = os.path.join(runs, name.replace(".txt", ".kcl"))
            rc, out, report_log = run.run_command_file(command_file, "\n".join(["PROJECT: fixture"] + lines +
                                                                             ["EXIT:", ""]))
            self.assertEqual(rc, 0, out + report_log[-3000:].encode())
            log += report_log
            written = [n for n in os.listdir(where) if n.lower() == report]
            self.assertEqual(len(written), 1, "%s: %s" % (name, report_log[-2000:]))
            with open(os.path.join(where, written[0]), "rb") as f:
                files["report/" + name] = f.read().replace(home, b"<HOME>")
            if where == run.user_folder:
                os.remove(os.path.join(where, written[0]))
        for base, label in ((folder, "out/"), (run.user_folder, "user/")):
            for name in sorted(os.listdir(base)):
                path = os.path.join(base, name)
                if not os.path.isfile(path) or name in RUN_FILES or name.startswith("."):
                    continue
                with open(path, "rb") as f:
                    data = f.read().replace(home, b"<HOME>")
                # A dBASE table's header holds the day it was written
                # (bytes 1 to 3): a sweep whose runs fall on both sides of
                # midnight writes two days.
                if name.lower().endswith(".dbf") and len(data) >= 4:
                    data = data[:1] + b"\0\0\0" + data[4:]
                files[label + name] = data
        return files, log

    def test_every_output_is_the_same_under_both_locales(self):
        require_locale(self, "de_DE.UTF-8")
        plain, plain_log = self.run_sweep("C")
        german, german_log = self.run_sweep("de_DE.UTF-8")
        for log in (plain_log, german_log):
            self.assertNotIn("is not available in this build", log)
        # The outputs the sweep is about are all there.
        for name in ["out/grid.%d" % code for code in GRID_FORMATS] + [
                "out/lith.txt", "out/strat.txt", "out/exchange.txt", "out/profile.vs6", "out/sections.vs6",
                "out/sheet_tab.txt", "out/sheet_comma.txt", "out/fence.xml", "out/profile.dxf",
                "out/plot3d.xml", "out/contacts.shp", "out/contacts.shx", "out/contacts.dbf",
                "out/idata.txt", "out/pdata.txt", "out/las_points.txt", "out/shape.vs6", "report/expenses.txt",
                "user/MenuSettings.ini"] + sorted(TIME_OR_LOCALE_FILES):
            self.assertIn(name, plain, sorted(plain))
        self.assertEqual(sorted(plain), sorted(german))
        differing = [name for name in sorted(plain)
                     if name not in TIME_OR_LOCALE_FILES and plain[name] != german[name]]
        details = []
        for name in differing[:5]:
            a, b = plain[name], german[name]
            at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            details.append("%s at byte %d: C %r / de_DE %r" % (name, at, a[max(0, at - 40):at + 40],
                                                                b[max(0, at - 40):at + 40]))
        self.assertEqual(differing, [], "\n".join(details))
        # The reports that follow the locale hold the same numbers, each
        # with the German separators where they have any.
        for name in sorted(TIME_OR_LOCALE_FILES):
            # A file listed here that no longer differs belongs with the others.
            self.assertNotEqual(plain[name], german[name], name)
            self.assertTrue(same_but_separators(plain[name], german[name], RANDOM_STEP_FILES.get(name, 0.0)),
                            "%s\nC:\n%s\nde_DE:\n%s" % (name, plain[name].decode("utf-8", "replace"),
                                                        german[name].decode("utf-8", "replace")))
        self.assertIn(b"Grid Model Statistics", plain["report/grid_stats.txt"])
        self.assertIn(b"Univariate Statistics:", plain["report/univariate.txt"])
        self.assertIn(b"   OV-TRAVEL", plain["report/expenses.txt"])
        self.assertIn(b"1246.00", plain["report/expenses.txt"])
        self.assertIn(b"Volumetric Report:", plain["report/volume.txt"])
        self.assertIn(b"Best Variogram = ", plain["report/variogram.txt"])
        self.assertIn(b"Trend Surface Analysis Report", plain["report/trend.txt"])
        self.assertIn(b"Tonnes", plain["report/pit.txt"])
        self.assertIn(b"Orvane 2D Volumetric Report", plain["report/reserves.txt"])
        self.assertIn(b"Cubic Feet", plain["report/reserves.txt"])
        self.assertGreater(plain["out/reserves.txt"].count(b"\r\n"), 18)  # the rosettes of the nodes
        self.assertIn("out/pit.grd", plain)
        self.assertIn(b"Maximum node value ..................... 1.003,125", german["report/solid_stats.txt"])
        # The track reports hold their values.
        self.assertGreater(plain["out/idata.txt"].count(b"\r\n"), 2)
        self.assertGreater(plain["out/pdata.txt"].count(b"\r\n"), 2)
        # The settings file keeps the reals of the command file in the file
        # form, so a file written under one locale reads the same under
        # the other.
        settings = plain["user/MenuSettings.ini"].decode("utf-8")
        self.assertIn("\r\nELEVATION=100.5\r\n", settings)
        self.assertIn("\r\nDXF_SKIRT_ELEVATION=-0.125\r\n", settings)
        # The datasheet's decimal points survive comma removal.
        self.assertIn(b"100.5", plain["out/sheet_tab.txt"])
        # The contact fence holds rings, not only its file header.
        self.assertGreater(len(plain["out/contacts.shp"]), 100)
        # The plot floats at the elevation the command file gave.
        self.assertIn(b"100.5", plain["out/plot3d.xml"])
        # The LAS values came in as written: the report holds each with its
        # depth (the null left out).
        las_points = plain["out/las_points.txt"]
        for value in (b"12.125", b"0.250", b"1234.500"):
            self.assertIn(value, las_points)
        self.assertNotIn(b"-999.25", las_points)
        # The workbook's reals reached the datasheet as the same numbers,
        # in the locale's form.
        workbook = [line.split("\t")[:3] for line in plain["out/workbook.txt"].decode("utf-8").split("\r\n")]
        self.assertEqual(workbook[:2], [["Name", "X", "Y"], ["A, B", "100.5", "-0.125"]], workbook)
        self.assertIn(b"A, B\t100,5\t-0,125\t", german["out/workbook.txt"])


if __name__ == "__main__":
    unittest.main()
