"""OV2006 running every command of the utilities mode once from one
command file (/HIDE), with the installed default settings: the commands
are those the utilities frame's actions name (datasheet/ui/
utilities_actions.cpp). The run ends normally; the 3D object, EZMAP,
grid and solid utility commands are all built, and what still answers
"is not available in this build" belongs to the diagram programs, the
Borehole Manager transfers and the plot tools that are not built yet.
STRIVEX_2_BM of the Borehole Manager reaches its import too."""
import os
import re
import unittest

from ov_run import ProgramRun

HERE = os.path.dirname(os.path.abspath(__file__))
ACTIONS = os.path.join(HERE, "..", "..", "datasheet", "ui", "utilities_actions.cpp")

BUILT_HERE = {
    "DISC_PLOT", "DRAPE", "EZMAP", "FLOAT", "FLOWLINES", "PERIMETER_3D", "H_PANELS", "V_PANELS", "H_TANKS",
    "V_TANKS", "PIC_CUBE", "POINTERS", "SPHERES", "TRIANGLES_3D", "TUBES", "GRID_BOOL", "GRID_CMATH", "GRID_GMATH",
    "GRID_NORM", "GRID_POLYFILT", "GRID_RESAMPLE", "GRID_RNGFILT", "GRID_ROUND", "GRID_SMOOTH", "GRID_STAN",
    "SOLID_BOOLFLT", "SOLID_CMATH", "SOLID_DENSITY", "SOLID_DISTFLT", "SOLID_GFILT1", "SOLID_GFILT2",
    "SOLID_MAXWSTE", "SOLID_MINORE", "SOLID_MINTORE", "SOLID_OREGRID", "SOLID_POLYFLT", "SOLID_RESAMPLE",
    "SOLID_RNGFILT", "SOLID_ROUND", "SOLID_SMATH", "SOLID_SMOOTH", "SOLID_STRPRAT", "SOLID_WSTGRID",
}
# Commands of other subsystems whose routines are not built yet.
NOT_BUILT_ELSEWHERE = {
    "APPEND_2D", "GRIDS_2_FENCE", "GRIDS_2_LOGS", "GRIDS_2_STACK", "GRIDS_2_STRAT", "GRID_FENCE", "GRID_PROFILE",
    "GU_2_BM", "GU_LOC_2_BM",
}


def utilities_commands():
    """The command of every action of the utilities frame that runs one."""
    with open(ACTIONS, encoding="utf-8") as f:
        text = f.read()
    return sorted(set(re.findall(r'R::(?:options_run|run|preset_then_options), "[A-Z0-9_]*", "([A-Z0-9_]+)"', text)))


class UtilityModeCommands(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "Everything")
        os.makedirs(self.folder)

    def test_every_command_of_the_utilities_mode_runs(self):
        commands = utilities_commands()
        self.assertTrue(BUILT_HERE <= set(commands), BUILT_HERE - set(commands))
        lines = ["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F"]
        lines += ["EXECUTE: " + c for c in commands + ["STRIVEX_2_BM"]]
        path = os.path.join(self.folder, "all.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines + ["EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        # The commands that need a person to pick a slice cannot run from a
        # command file: their lines fail, and the /HIDE program ends by
        # itself with status 1 after the run.
        rc, out = self.run_.wait_for_exit(110)
        self.assertEqual(rc, 1, out)
        with open(os.path.join(self.run_.user_folder, "OV2006_Log.txt"), encoding="utf-8", errors="replace") as f:
            log = f.read()
        failed = set(re.findall(r"EXECUTE: (\S+) in line \d+ failed\.", log))
        # DRAPE and FLOAT fail too: the default settings name no picture
        # that they can read, and they make no scene; so do the plot
        # conversions and the appends, whose default settings name no plot
        # or scene file to read (the plot window's compile, clip, rescale,
        # exports and imports among them, and the scene montage of a sheet
        # that lists none), the solid model programs, whose default model
        # file is not there, SURFACEOBJ, whose default command file is not
        # there either, and GRIDS_2_FENCE, whose datasheet names no top grid
        # that it can read; and the hydrology and survey commands that the
        # datasheet of this run gives nothing to work on: STIFF finds no
        # sample, DRAWDOWN_GRID no well, the survey commands no station,
        # HYDROGRAPH no date in its date column, LEASE_MAP no lease corners,
        # and TIME_MERGE's default fix file is not there; the DXF
        # conversions' default drawing is not there either, nor
        # SOLID_GFILT0's default model, nor the default ASCII file of
        # SOLID_IMPORT, nor the default input grid or model of the grid and
        # solid utilities, nor the default source file of the field imports
        # and of the fixed-column imports (ASCII2ATD, NEIC_IMPORT, SEGP1_IMP,
        # DNEST_IMP), nor IMPORT_DXFLIN's default drawing;
        # STARDATE meets a cell of this datasheet that is no date, and
        # POINT_DISTANCE_STATS finds no point in its columns;
        # SCATTERGRAM and TERNARY find no readable row in the empty datasheet;
        # the grid commands whose default grids are not there (the slope and
        # flow maps, the 3D drainage diagram and the limit filter) or whose
        # datasheet holds no point (TREND_RESID);
        # the solid tools whose default model or grid is not there fail as well
        # (SOLID_HIST, SOLID_EXPORT, EXTRACT_SOLID), and so do those that find
        # nothing to work on in this datasheet: MORPH_SOLIDS no model name,
        # DISCMOD no disc, TREND_REPORT and RESERVES_2D no point, ANOMALY_MAP no
        # grid; POLYPRO's default polyline file is not there, and the world
        # outline files that SPHERE2D and SPHERE3D draw by default are not
        # installed; NORMALIZE finds no variance in the empty datasheet's
        # column; and the imports into the datasheet whose default file is not
        # there (XLS_2_GU's workbook, TOBIN2GU's well file).
        self.assertEqual(failed,
                         {
                          "AGL2VSK", "ANOMALY_MAP", "APPEND_2D", "APPEND_3D", "APPEND_RASTER", "BITMAP_2_VSK",
                          "ASCII2ATD", "DNEST_IMP", "IMPORT_DXFLIN", "NEIC_IMPORT", "SEGP1_IMP",
                          "CLIP", "DISCMOD", "DOWNHILL_MAP", "DRAPE", "DRAWDOWN_GRID", "DXFIMPORT", "DXF_2_XYZA",
                          "DXF_2_XYZB", "EDIT_SOLID", "EXTRACT_GRID", "EXTRACT_SOLID", "FLOAT", "FLOW_DIAGRAM",
                          "FLOW_MAP", "GARMIN_TXT", "GEONICS_EM38", "GRIDS_2_FENCE", "GRID_GMATH", "GRID_LIMIT",
                          "GRID_NORM", "GRID_STAN", "GSM19_IMP", "HYDROGRAPH", "INSERT_GRID", "LASER_IMP",
                          "LEASE_MAP", "MODPATH_IMP", "MONTAGE_3D", "MORPH_SOLIDS", "NORMALIZE",
                          "POINT_DISTANCE_STATS", "POLYPRO", "RESCALE_2D", "RESERVES_2D", "SCATTERGRAM", "SHAPE2VSK",
                          "SOLID_BOOLFLT", "SOLID_CMATH",
                          "SOLID_DENSITY", "SOLID_DISTFLT", "SOLID_EXPORT", "SOLID_FENCE", "SOLID_GFILT0",
                          "SOLID_GFILT1", "SOLID_GFILT2", "SOLID_HIST", "SOLID_IMPORT", "SOLID_MAXWSTE",
                          "SOLID_MINORE", "SOLID_MINTORE", "SOLID_MODEL", "SOLID_OREGRID", "SOLID_PLAN",
                          "SOLID_PROFILE", "SOLID_SECTION", "SOLID_SMATH", "SOLID_STRPRAT", "SOLID_WSTGRID",
                          "SPHERE2D", "SPHERE3D", "STARDATE", "STIFF", "SURFACEOBJ", "SURVEY2XYZ", "SURVEY_2D",
                          "SURVEY_3D", "TERNARY", "TIME_MERGE", "TOBIN2GU", "TREND_REPORT", "TREND_RESID", "VS2D_EMF",
                          "VS2D_VS3D", "VS2D_WMF", "VSK2BMP", "VSK2DXF", "VSK2JPG", "VSK2PNG", "VSK2TIFF", "XLS_2_GU"
                         }
                         & set(commands))
        executed = set(re.findall(r"Executing Subroutine: (\S+) MemLoad", log))
        self.assertEqual(set(commands) - executed, set())
        self.assertIn('Primary Command = "EXIT:"', log)
        self.assertNotIn("Unrecognized Primary Command", log)
        unavailable = set(re.findall(r"(\S+) is not available in this build\.", log))
        self.assertFalse(unavailable & (BUILT_HERE | {"STRIVEX_2_BM"}), unavailable)
        self.assertLessEqual(unavailable, NOT_BUILT_ELSEWHERE)


if __name__ == "__main__":
    unittest.main()
