"""End-to-end run of the contact picker from a command file, on the shared
fixture project (tests/data/projects/fixture_project.kcl) with the section
of FENCELOC STYLE 3 along xy.tab through BH-1, BH-2 and BH-3.

- `OV2006 pick.kcl /HIDE` ends without any window waiting: the run reaches
  EXIT: and the program ends by itself.
- The log holds the line that the picker is not shown without a window,
  and no "not available in this build".
- The "Profile" plot is written (GENERAL 2D_OUTPUT) and the outside
  decoder reads it: each log's red axis at its laid-out distance.
- sqlite3 shows the WellPick rows of the section (the boreholes nearest
  the vertices, in order) and the Stratigraphy unchanged.
- A section that cannot be located fails its line, and the /HIDE run ends
  with status 1."""
import math
import os
import unittest

from ov_run import FixtureProjectRuns

STRATIGRAPHY = "SELECT StratId, BhId, StratTypeId, Depth1, Depth2, Comment FROM Stratigraphy ORDER BY StratId;"
NOT_SHOWN = ("PICK_STRAT: the contact picker is not shown without a window; the section was drawn and no picks "
             "were changed.")


class PickStrat(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()

    def test_a_command_file_draws_the_section_and_shows_no_picker(self):
        self.run_fixture_commands([], timeout=110)
        self.use_xy_table([(100, 100), (400, 150), (700, 120)])
        before = self.sqlite(STRATIGRAPHY)
        plot = os.path.join(self.runs, "profile.vs6")
        log = self.run_fixture_commands([
            "DEFINE: FENCELOC STYLE 3", "DEFINE: FENCELOC SHOW_MAP no",
            "DEFINE: PICK_CONTACTS HANG_FROM_KB yes", "DEFINE: PICK_CONTACTS LOG_SPACING 0",
            "DEFINE: LOG2D PLOT_AXIS yes", "DEFINE: LOG2D AXIS_LTYPE Solid/1/Red",
            "DEFINE: GENERAL 2D_OUTPUT " + plot, "EXECUTE: PICK_STRAT",
        ], make_project=False, timeout=120)
        text = "\n".join(log)
        self.assertIn(NOT_SHOWN, text)
        self.assertNotIn("not available in this build", text)
        self.assertIn('Primary Command = "EXIT:"', text)

        # The picked list: the boreholes nearest the three vertices.
        picks = self.sqlite("SELECT L.Name FROM WellPick W JOIN Location L ON W.BhId = L.BhId ORDER BY W.rowid;")
        self.assertEqual(picks.split(), ["BH-1", "BH-2", "BH-3"])
        self.assertEqual(self.sqlite(STRATIGRAPHY), before)

        # The logs at the distances between the collars, hung from the
        # collars (top at 0).
        collars = {}
        for line in filter(None, self.sqlite("SELECT Name, Easting, Northing FROM Location;").split("\n")):
            name, x, y = line.split("|")
            collars[name] = (float(x), float(y))
        names = ["BH-1", "BH-2", "BH-3"]
        distances = [0.0]
        for a, b in zip(names, names[1:]):
            distances.append(distances[-1] + math.hypot(collars[b][0] - collars[a][0], collars[b][1] - collars[a][1]))
        self.assertEqual(self.red_axes(self.decode_plot(plot)), [(round(d, 3), 0.0) for d in distances])

    def test_a_section_table_that_cannot_be_read_fails_the_line(self):
        """PICK_STRAT whose section comes from a point table that is not
        there draws nothing and shows no picker: the locator's error names
        the table, the line counts as failed (it used to count as done) and
        the /HIDE run ends by itself with status 1."""
        self.run_fixture_commands([], timeout=110)
        missing = os.path.join(self.runs, "gone.tab")
        self.replace_settings_line("XY_TABLE", missing)
        plot = os.path.join(self.runs, "profile.vs6")
        run = ["DEFINE: FENCELOC STYLE 3", "DEFINE: FENCELOC SHOW_MAP no", "DEFINE: GENERAL 2D_OUTPUT " + plot,
               "EXECUTE: PICK_STRAT"]
        log = self.run_fixture_commands(run, make_project=False, timeout=120, line_fails=True)
        self.assertTrue(any(l.startswith("ERROR: ") and missing in l for l in log), log)
        self.assertEqual([l for l in log if l.endswith(" failed.")],
                         ["<<KCL>>EXECUTE: PICK_STRAT in line %d failed." % (4 + run.index("EXECUTE: PICK_STRAT"))])
        self.assertNotIn(NOT_SHOWN, log)
        self.assertFalse(os.path.exists(plot), log)


if __name__ == "__main__":
    unittest.main()
