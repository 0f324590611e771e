"""The section, profile, fence, plan, model and scene commands run over
projects that give them nothing to draw: no boreholes, no enabled
borehole, and no Section or Fence rows. Each command either writes its
output (its own plot, scene or shapefile name under out/) or says why in a
message of the log (or names its failed line); the commands that draw
from the Section and Fence tables name what was missing in one form,
"<COMMAND> makes no <output>: <why>."."""
import os
import re
import unittest

from ov_run import ProgramRun, fixture_project_lines

# The commands that draw from the boreholes, the Section and Fence tables
# or grids and models made from them.
COMMANDS = [
    "AQ_FENCE", "AQ_MODEL", "AQ_PLAN", "AQ_PROFILE", "AQ_SECTION",
    "FRAC_FENCE", "FRAC_MODEL", "FRAC_PLAN", "FRAC_PROFILE", "FRAC_SECTION", "FRAC_SURFACE",
    "IDATA_FENCE", "IDATA_MODEL", "IDATA_PLAN", "IDATA_PROFILE", "IDATA_SECTION", "IDATA_SURFACE",
    "PDATA_FENCE", "PDATA_MODEL", "PDATA_PLAN", "PDATA_PROFILE", "PDATA_SECTION", "PDATA_SURFACE",
    "LITH_FENCE", "LITH_MODEL", "LITH_PLAN", "LITH_PROFILE", "LITH_SECTION", "LITH_SURFACE",
    "STRAT_FENCE", "STRAT_MODEL", "STRAT_PLAN", "STRAT_PROFILE", "STRAT_SECTION", "STRAT_SURFACE",
    "STRAT_XFENCE", "STRAT_EFENCE", "STRAT_EXFENCE", "STRAT_XSECT",
    "SOLID_FENCE", "SOLID_MODEL", "SOLID_PROFILE", "SOLID_SECTION",
    "LOG_FENCE", "LOG_PROFILE", "LOG_SECTION", "STRIPLOG_2D", "STRIPLOG_3D",
    "ISOPACH", "ISOPACH_3D", "2D_STRUCTURE", "3D_STRUCTURE", "3D_CONTACTS",
    "GRID_FENCE", "GRID_PROFILE", "GRIDS_2_FENCE", "GRIDS_2_STACK", "GRIDS_2_STRAT", "GRIDS_2_LOGS",
    "LOGS2ROSE", "CAGE", "PRISMGRAM", "URCHINGRAM", "SURFACEOBJ",
]

# A section and a fence across the fixture's boreholes.
SECTION_AND_FENCE = [
    "SQL:",
    "INSERT INTO Section (X, Y) VALUES (100, 100), (150, 600), (700, 120);",
    "INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (110, 100, 690, 120), (700, 130, 790, 800);",
    "SQL-END",
]

NO_SECTION_POINTS = "the Section table holds no points (locate the section first)."
NO_FENCE_PANELS = "the Fence table holds no panels (locate the fence first)."
NO_UNIT_NAMED = "the datasheet's unit name column (UNIT_NAME_COLUMN 1) names no unit."


# name: (the lines that make the project, what the programs of the Section
# and Fence tables say).
CASES = {
    "no boreholes": (["PROJECT: fixture", "DIMENSIONS: 0 1000 50 0 1000 50"] + SECTION_AND_FENCE, {
        "LOG_SECTION": "section: the project has no boreholes.",
        "STRAT_XSECT": "section: the project has no boreholes.",
        "STRAT_XFENCE": "fence: the project has no boreholes.",
        "STRAT_EXFENCE": "fence: the project has no boreholes.",
        "STRAT_EFENCE": "fence: the project has no stratigraphic units.",
        "GRIDS_2_LOGS": "logs: " + NO_UNIT_NAMED,
    }),
    "no borehole enabled": (fixture_project_lines() + SECTION_AND_FENCE + [
        "SQL:", "UPDATE Location SET Enabled = 0;", "SQL-END"], {
        "LOG_SECTION": "section: none of the project's boreholes is enabled.",
        "STRAT_XSECT": "section: none of the project's boreholes is enabled.",
        "STRAT_XFENCE": "fence: none of the project's boreholes is enabled.",
        "STRAT_EXFENCE": "fence: none of the project's boreholes is enabled.",
        "STRAT_EFENCE": "fence: no unit has both its top and its base grid",
        "GRIDS_2_LOGS": "logs: " + NO_UNIT_NAMED,
    }),
    "no section or fence rows": (fixture_project_lines(), {
        "LOG_SECTION": "section: " + NO_SECTION_POINTS,
        "STRAT_XSECT": "section: " + NO_SECTION_POINTS,
        "STRAT_XFENCE": "fence: " + NO_FENCE_PANELS,
        "STRAT_EXFENCE": "fence: " + NO_FENCE_PANELS,
        "STRAT_EFENCE": "fence: " + NO_FENCE_PANELS,
    }),
}

# What counts as telling the user: a message box's line, or the line of the
# command file named as failed.
SAID = re.compile(r"^(ERROR|WARNING|INFORMATION): |in line \d+ failed")


class EmptyProjects(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)

    def run_commands(self, case, project_lines):
        """Runs every command once after the lines that make the case's own
        project, each command with its own output names under self.out; the
        log's lines of each command, by name."""
        self.runs = os.path.join(self.run_.home, case.replace(" ", "_"))
        self.out = os.path.join(self.runs, "out")
        os.makedirs(os.path.join(self.runs, "fixture"))
        os.makedirs(self.out)
        lines = project_lines + [
            "DEFINE: GENERAL 2D_DISPLAY no", "DEFINE: GENERAL 3D_DISPLAY no",
            "DEFINE: GENERAL REMINDERS no", "DEFINE: GRIDS_2_LOGS UNIT_NAME_COLUMN 1",
            "DEFINE: FENCELOC STYLE 1", "DEFINE: FENCELOC SHOW_MAP no"]
        for command in COMMANDS:
            stem = os.path.join(self.out, command)
            lines += ["DEFINE: GENERAL 2D_OUTPUT %s.vs6" % stem, "DEFINE: GENERAL 3D_OUTPUT %s.xml" % stem,
                      "DEFINE: STRAT_EXFENCE ESRI_FILE %s.shp" % stem, "DEFINE: STRAT_EFENCE ESRI_FILE %s.shp" % stem,
                      "EXECUTE: " + command]
        _, out, log = self.run_.run_command_file(os.path.join(self.runs, "empty.kcl"),
                                                 "\n".join(lines + ["EXIT:", ""]), timeout=110)
        self.assertIn('Primary Command = "EXIT:"', log, out)
        parts = re.split(r"\r\n[^\r\n]*Executing Subroutine: (\S+) MemLoad=\d+%", log)
        said = {}
        for command, body in zip(parts[1::2], parts[2::2]):
            said[command] = [re.sub(r"^-?\d+\.\d+:-?\d+: | MemLoad=\d+%$", "", line) for line in body.split("\r\n")]
        self.assertEqual(sorted(said), sorted(COMMANDS))
        return said

    def outputs(self, command):
        # The shapefile writer names its files in lower case.
        return [n for n in os.listdir(self.out) if os.path.splitext(n)[0].upper() == command]

    def test_every_command_makes_its_output_or_says_why(self):
        for case, (project_lines, reasons) in CASES.items():
            with self.subTest(case=case):
                said = self.run_commands(case, project_lines)
                for command in COMMANDS:
                    messages = [line for line in said[command] if SAID.search(line)]
                    self.assertTrue(self.outputs(command) or messages,
                                    "%s (%s) made nothing and said nothing:\n%s"
                                    % (command, case, "\n".join(said[command])))
                for command, why in reasons.items():
                    wanted = "ERROR: %s makes no %s" % (command, why)
                    self.assertTrue([line for line in said[command] if line.startswith(wanted)],
                                    "%s (%s): no %r in\n%s" % (command, case, wanted, "\n".join(said[command])))


if __name__ == "__main__":
    unittest.main()
