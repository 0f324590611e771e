"""End-to-end runs of the sections and fences drawn from the borehole
contacts, on the shared fixture project (tests/data/projects/
fixture_project.kcl) with the point tables of FENCELOC STYLE 3: the
section along xy.tab through BH-1, BH-4 (which lacks the Silt) and BH-3,
the fence along x1y1x2y2.tab from BH-1 to BH-3 and on to BH-6.

- LOG_SECTION hung from the Sand: the outside plot decoder shows each log
  (its red axis) at its laid-out distance, the distances between the
  picked collars that sqlite3 reads, its top at the hung collar.
- STRAT_XSECT hung, correlated with CORRELATION_TYPE 4 and pinch-outs: the
  Sand's polygons meet elevation 0 in every borehole, and the Silt ends in
  the two wedges of the table halfway to BH-4.
- STRAT_XFENCE not hung: xmllint validates the scene against the
  installed DTD, and every unit's strip has the Stratigraphy rows' X1 ...
  Z2 (sqlite3) as its vertices: A base, A top, B base, B top.
- STRAT_EXFENCE and STRAT_EFENCE: ogrinfo reads both shapefiles as 3D
  Polygons with String (20) fields; the contact fence's rings have five
  vertices, the grid fence's records run unit by unit.
- sqlite3 shows Location and Stratigraphy unchanged (collars, depths)."""
import math
import os
import re
import subprocess
import unittest
import xml.etree.ElementTree as ET

from ov_run import FixtureProjectRuns

# The 2D logs show only their axis, in red.
LOG_COLUMNS = ["PLOT_TITLE", "PLOT_DEPTHBAR", "PLOT_LITH", "PLOT_LITH_TEXT", "PLOT_STRAT", "PLOT_STRAT_TEXT",
               "PLOT_CONSTRUCTION", "PLOT_CONSTRUCTION_TEXT"]
LOG_LINES = ["DEFINE: LOG2D %s no" % k for k in LOG_COLUMNS] + [
    "DEFINE: LOG2D PLOT_AXIS yes", "DEFINE: LOG2D AXIS_LTYPE Solid/1/Red"]
SAND = 3
# What the programs must leave alone (the contacts' coordinates and the
# recompute flag are the program object's to bring up to date).
LOCATIONS = "SELECT BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled FROM Location ORDER BY BhId;"
STRATIGRAPHY = "SELECT BhId, StratTypeId, Depth1, Depth2 FROM Stratigraphy ORDER BY rowid;"
SAND_COLOUR = 8454143
SILT_COLOUR = 12639424


class ContactSections(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()

    def collars(self):
        rows = {}
        for line in filter(None, self.sqlite("SELECT Name, Easting, Northing, Elevation FROM Location;").split("\n")):
            name, x, y, z = line.split("|")
            rows[name] = (float(x), float(y), float(z))
        return rows

    def contacts(self, name):
        """The borehole's Stratigraphy rows by unit id, in G-Value order:
        (Depth1, X1, Y1, Z1, Depth2, X2, Y2, Z2)."""
        rows = {}
        out = self.sqlite("SELECT S.StratTypeId, Depth1, X1, Y1, Z1, Depth2, X2, Y2, Z2 FROM Stratigraphy S "
                          "JOIN Location L ON S.BhId = L.BhId JOIN StratType T ON S.StratTypeId = T.StratTypeId "
                          "WHERE L.Name = '%s' ORDER BY T.\"G-Value\", S.rowid;" % name)
        for line in filter(None, out.split("\n")):
            values = line.split("|")
            rows.setdefault(int(values[0]), tuple(float(v) for v in values[1:]))
        return rows

    def ogrinfo(self, shp):
        done = subprocess.run(["ogrinfo", "-ro", "-al", shp], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def test_sections_and_fences_from_the_contacts(self):
        self.run_fixture_commands([], timeout=110)
        section = os.path.join(self.runs, "xy.tab")
        with open(section, "w", newline="") as f:
            f.write("X\tY\r\n100\t100\r\n150\t600\r\n700\t120\r\n")
        pairs = os.path.join(self.runs, "x1y1x2y2.tab")
        with open(pairs, "w", newline="") as f:
            f.write("X1\tY1\tX2\tY2\r\n110\t100\t690\t120\r\n700\t130\t790\t800\r\n")
        self.replace_settings_line("XY_TABLE", section)
        self.replace_settings_line("XY_PAIR_TABLE", pairs)
        locations = self.sqlite(LOCATIONS)
        stratigraphy_before = self.sqlite(STRATIGRAPHY)

        out = {name: os.path.join(self.runs, name) for name in
               ("logs.vs6", "strat.vs6", "fence.xml", "contacts.shp", "panels.shp")}
        log = self.run_fixture_commands([
            "DEFINE: FENCELOC STYLE 3", "DEFINE: FENCELOC SHOW_MAP no", "DEFINE: PROFILE_MAP INCLUDE no",
            "DEFINE: PROFILE_BORDER INCLUDE_BORDER no", "DEFINE: PLOT_LOGS ADD_3D_LOGS no",
            "DEFINE: SURFACE_FENCE INCLUDE no", "DEFINE: FILL_GAPS ACTIVATED no",
            "DEFINE: HANG ACTIVATED yes", "DEFINE: HANG HANG_INDEX %d" % SAND] + LOG_LINES + [
            "DEFINE: GENERAL 2D_OUTPUT " + out["logs.vs6"], "EXECUTE: LOG_SECTION",
            "DEFINE: LOG_SECTION CORRELATE yes", "DEFINE: LOG_SECTION CORRELATION_TYPE 4",
            "DEFINE: LOG_SECTION ALLOW_PINCHOUTS yes", "DEFINE: PLOT_LOGS ADD_2D_LOGS no",
            "DEFINE: GENERAL 2D_OUTPUT " + out["strat.vs6"], "EXECUTE: STRAT_XSECT",
            "DEFINE: HANG ACTIVATED no",
            "DEFINE: GENERAL 3D_OUTPUT " + out["fence.xml"], "EXECUTE: STRAT_XFENCE",
            "DEFINE: STRAT_EXFENCE ESRI_FILE " + out["contacts.shp"], "EXECUTE: STRAT_EXFENCE",
            "DEFINE: STRATMOD INTERPOLATE_SURFACES yes", "DEFINE: STRAT_EFENCE SMOOTHING 0",
            "DEFINE: STRAT_EFENCE ESRI_FILE " + out["panels.shp"], "EXECUTE: STRAT_EFENCE",
        ], make_project=False, timeout=200)
        for path in out.values():
            self.assertTrue(os.path.exists(path), "%s\n%s" % (path, "\n".join(log)))
        collars = self.collars()
        picks = ["BH-1", "BH-4", "BH-3"]
        distances = [0.0]
        for a, b in zip(picks, picks[1:]):
            distances.append(distances[-1] + math.hypot(collars[b][0] - collars[a][0], collars[b][1] - collars[a][1]))
        # The hung collars: each borehole's Sand top depth.
        sand_top = {name: self.contacts(name)[SAND][0] for name in picks}

        # LOG_SECTION: the logs at the laid-out distances, hung.
        axes = self.red_axes(self.decode_plot(out["logs.vs6"]))
        self.assertEqual(axes, sorted((round(d, 3), round(sand_top[n], 3)) for d, n in zip(distances, picks)))

        # STRAT_XSECT: the Sand's polygons touch 0 at both boreholes of each
        # pair; the Silt (absent from BH-4) ends in two wedges at the middle.
        records = self.decode_plot(out["strat.vs6"])
        fills = [r for r in records if r.get("kind") == "polyfill"]
        sand = [r["blob"] for r in fills if r["fields"]["fill_colour"] == SAND_COLOUR]
        self.assertEqual(len(sand), 2)
        for ring, (xa, xb) in zip(sand, zip(distances, distances[1:])):
            tops = sorted(round(p[0], 3) for p in ring if abs(p[1]) < 1e-9)
            self.assertEqual(sorted(set(tops)), [round(xa, 3), round(xb, 3)], ring)
        # CORRELATION_TYPE 4: filled, patterned and outlined in black.
        self.assertTrue(fills)
        for r in fills:
            f = r["fields"]
            self.assertEqual((f["fill"], f["pattern"], f["outline"], f["outline_type.colour"]), (1, 1, 1, 0), f)
        silt = sorted([[(round(x, 3), round(y, 3)) for x, y in r["blob"]] for r in fills
                       if r["fields"]["fill_colour"] == SILT_COLOUR])
        c1, c3 = self.contacts("BH-1")[2], self.contacts("BH-3")[2]
        e1, e3 = sand_top["BH-1"], sand_top["BH-3"]
        m1, m2 = (distances[0] + distances[1]) / 2, (distances[1] + distances[2]) / 2
        a_base, a_top = (0.0, e1 - c1[4]), (0.0, e1 - c1[0])
        b_top, b_base = (distances[2], e3 - c3[0]), (distances[2], e3 - c3[4])
        wedge_a = [a_base, a_top, (m1, (a_base[1] + a_top[1]) / 2), a_base]
        wedge_b = [(m2, (b_top[1] + b_base[1]) / 2), b_top, b_base, (m2, (b_top[1] + b_base[1]) / 2)]
        self.assertEqual(silt, sorted([[(round(x, 3), round(y, 3)) for x, y in w] for w in (wedge_a, wedge_b)]))

        # STRAT_XFENCE: valid, and each strip is A base, A top, B base, B
        # top of the rows' coordinates.
        dtd = os.path.join(os.path.dirname(os.path.abspath(os.environ["OV2006"])), "Vistrex3D2006.dtd")
        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", dtd, out["fence.xml"]],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        root = ET.parse(out["fence.xml"]).getroot()
        fence = [g for g in root.iter("GROUP") if g.get("Name") == "Stratigraphy Fence"]
        self.assertEqual(len(fence), 1)
        panels = fence[0].findall("GROUP")
        self.assertEqual([p.get("Name") for p in panels], ["BH-1 to BH-3", "BH-3 to BH-6"])
        for panel in panels:
            a, b = panel.get("Name").split(" to ")
            ca, cb = self.contacts(a), self.contacts(b)
            strips = panel.findall("GROUP")
            self.assertEqual(len(strips), 4)
            for unit_id, unit in enumerate(strips, start=1):
                vertices = [tuple(float(v.find(k).text) for k in "XYZ") for v in unit.iter("VERTEX_3D")]
                expected = [ca[unit_id][5:8], ca[unit_id][1:4], cb[unit_id][5:8], cb[unit_id][1:4]]
                self.assertEqual(len(vertices), 4, unit.get("Name"))
                for got, want in zip(vertices, expected):
                    for g, w in zip(got, want):
                        self.assertAlmostEqual(g, w, places=4)

        # STRAT_EXFENCE and STRAT_EFENCE through ogrinfo.
        contacts = self.ogrinfo(out["contacts.shp"])
        # The plot tools' PolygonZ records carry a measure of 0 as well.
        self.assertRegex(contacts, r"Geometry: 3D (Measured )?Polygon")
        self.assertIn("Panel_Name: String (20.0)", contacts)
        self.assertIn("Strat_Unit: String (20.0)", contacts)
        self.assertIn("Feature Count: 8", contacts)
        rings = re.findall(r"POLYGON ZM? \(\((.*?)\)\)", contacts)
        self.assertEqual(len(rings), 8)
        for ring in rings:
            self.assertEqual(len(ring.split(",")), 5, ring)
        panels = self.ogrinfo(out["panels.shp"])
        self.assertRegex(panels, r"Geometry: 3D (Measured )?Polygon")
        self.assertIn("Upper_Grid: String (20.0)", panels)
        grids = re.findall(r"Upper_Grid \(String\) = (\S*)", panels)
        self.assertTrue(grids, "\n".join(log))
        # Unit by unit: each grid's records together, two panels each.
        runs = [g for i, g in enumerate(grids) if i == 0 or grids[i - 1] != g]
        self.assertEqual(len(runs), len(set(runs)), grids)
        self.assertTrue(all(grids.count(g) >= 2 for g in runs), grids)
        for name in ("GridList.tmp", "PanelList.tmp"):
            self.assertTrue(os.path.exists(os.path.join(self.project, name)), name)

        self.assertEqual(self.sqlite(LOCATIONS), locations)
        self.assertEqual(self.sqlite(STRATIGRAPHY), stratigraphy_before)

    def test_a_missing_point_table_or_shapefile_folder_fails_the_line(self):
        """LOG_SECTION whose section comes from a point table that is not
        there, and STRAT_EXFENCE and STRAT_EFENCE whose shapefile's folder is
        not there, make nothing: each fails its line with a message naming
        the file, the later lines still run, and the /HIDE run ends with
        status 1."""
        self.run_fixture_commands([], timeout=110)
        missing = os.path.join(self.runs, "gone.tab")
        self.replace_settings_line("XY_TABLE", missing)
        plot = os.path.join(self.runs, "logs.vs6")
        shapes = os.path.join(self.runs, "no_folder", "contacts.shp")
        panels = os.path.join(self.runs, "no_folder", "panels.shp")
        log = self.run_fixture_commands([
            "DEFINE: FENCELOC STYLE 3", "DEFINE: FENCELOC SHOW_MAP no", "DEFINE: PROFILE_MAP INCLUDE no",
            "DEFINE: GENERAL 2D_OUTPUT " + plot, "EXECUTE: LOG_SECTION",
            "DEFINE: FENCELOC STYLE 1",
            "DEFINE: STRAT_EXFENCE ESRI_FILE " + shapes, "EXECUTE: STRAT_EXFENCE",
            "DEFINE: STRAT_EFENCE ESRI_FILE " + panels, "EXECUTE: STRAT_EFENCE",
        ], make_project=False, timeout=110, line_fails=True)
        self.assertTrue(any(line.startswith("ERROR: ") and missing in line for line in log), log)
        self.assertTrue(any(line.startswith("ERROR: ") and "contacts" in line for line in log), log)
        self.assertTrue(any(line.startswith("ERROR: ") and "panels" in line for line in log), log)
        failed = [line for line in log if line.startswith("<<KCL>>EXECUTE: ") and line.endswith(" failed.")]
        self.assertEqual(len(failed), 3, log)
        self.assertTrue(failed[0].startswith("<<KCL>>EXECUTE: LOG_SECTION in line "), log)
        self.assertTrue(failed[1].startswith("<<KCL>>EXECUTE: STRAT_EXFENCE in line "), log)
        self.assertTrue(failed[2].startswith("<<KCL>>EXECUTE: STRAT_EFENCE in line "), log)
        self.assertFalse(os.path.exists(plot), log)
        self.assertFalse(os.path.exists(os.path.dirname(shapes)), log)


if __name__ == "__main__":
    unittest.main()
