"""The sample project Millbrook and its command file first_look.kcl on a
fresh home: the first start copies them into the user's Samples folder, and
the command file, run unattended, makes every one of its outputs into
"First Look" beside it. The plots are read by the outside plot decoder,
the scenes validated by xmllint against the installed DTD, the pictures
read by ImageMagick's identify, and sqlite3 shows the project's database
as it was installed. The generator makes the same database twice.

Runs under /usr/bin/python3."""
import json
import math
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

from ov_run import ProgramRun

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
DECODER = os.path.join(SOURCE, "tests", "plotfile", "decode_plot.py")
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")
GENERATOR = os.path.join(SOURCE, "scripts", "sample_project.py")
GRID_READER = os.path.join(SOURCE, "tests", "gridding", "read_grd.py")

PLOTS = ["ground_map", "lithology_section", "striplog_MW-16", "stereonet", "rose", "piper"]
SCENES = ["lithology_fence", "striplogs_3d", "strat_model"]
OTHERS = ["ground.grd", "lithology.mod"]


def files_under(folder):
    """Every file below the folder, by its path relative to it."""
    found = set()
    for top, _, names in os.walk(folder):
        found |= {os.path.relpath(os.path.join(top, n), folder) for n in names}
    return found


def query(database, sql):
    done = subprocess.run(["sqlite3", database, sql], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return [line.split("|") for line in done.stdout.splitlines()]


def read_grid(path):
    """(xmin, ymin, xspacing, yspacing, nodes[i][j]) by the outside reader."""
    done = subprocess.run(["/usr/bin/python3", GRID_READER, path], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    out = done.stdout.split("\n")
    ncols, nrows = (int(v) for v in out[0].split())
    xmin, ymin, xs, ys = (float(v) for v in out[1:5])
    values = [float(v) for v in out[5:5 + ncols * nrows]]
    return xmin, ymin, xs, ys, [values[i * nrows:(i + 1) * nrows] for i in range(ncols)]


def dump(database, *left_out):
    """sqlite3's .dump of the database, without the rows of the tables
    named (and their sequence numbers)."""
    done = subprocess.run(["sqlite3", database, ".dump"], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    for table in left_out:
        lines = [line for line in lines if not line.startswith("INSERT INTO %s VALUES" % table) and
                 not (line.startswith("INSERT INTO sqlite_sequence") and "'%s'" % table in line)]
    return "\n".join(lines)


class FirstLook(unittest.TestCase):
    def setUp(self):
        self.program = os.environ["OV2006"]
        self.installed = os.path.join(os.path.dirname(self.program), "Samples", "Millbrook", "Millbrook.sqlite")

    def test_the_command_file_makes_every_output_and_leaves_the_project_as_installed(self):
        run = ProgramRun(self.program)
        self.addCleanup(run.cleanup)
        # The first start copies the samples.
        rc, out, _ = run.run_command_file(os.path.join(run.home, "start.kcl"), "EXIT:\n", timeout=60)
        self.assertEqual(rc, 0, out)
        samples = os.path.join(run.home, "Documents", "Orvane2006", "Samples")
        database = os.path.join(samples, "Millbrook", "Millbrook.sqlite")
        self.assertTrue(os.path.exists(database))
        os.remove(os.path.join(run.user_folder, "OV2006_Log.txt"))
        before = files_under(samples)

        run.start(os.path.join(samples, "first_look.kcl"), "/HIDE")
        rc = run.proc.wait(timeout=600)  # HALT: ends the program
        with open(os.path.join(run.user_folder, "OV2006_Log.txt"), errors="replace") as f:
            log = f.read()
        self.assertEqual(rc, 0, log[-3000:])
        self.assertNotIn("ERROR", log)
        self.assertNotIn("not available", log)

        folder = os.path.join(samples, "First Look")
        for name in OTHERS:
            self.assertTrue(os.path.getsize(os.path.join(folder, name)) > 0, name)
        for name in PLOTS:
            with self.subTest(plot=name):
                done = subprocess.run(["/usr/bin/python3", DECODER, os.path.join(folder, name + ".vs6")],
                                      capture_output=True, text=True, timeout=120)
                self.assertEqual(done.returncode, 0, done.stderr)
                decoded = json.loads(done.stdout)
                self.assertIsNone(decoded["error"])
                self.assertGreater(len(decoded["records"]), 10)
                picture = subprocess.run(["identify", "-format", "%m %w %h", os.path.join(folder, name + ".png")],
                                         capture_output=True, text=True, timeout=60)
                self.assertEqual(picture.returncode, 0, picture.stderr)
                kind, width, height = picture.stdout.split()
                self.assertEqual(kind, "PNG")
                # Each picture is about 1,200 pixels wide at its scale.
                self.assertTrue(500 <= int(width) <= 2000 and int(height) >= 200, picture.stdout)
        for name in SCENES:
            with self.subTest(scene=name):
                done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD,
                                       os.path.join(folder, name + ".xml")],
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
                self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace")[-2000:])
        # The section's line is the one thing the run writes: the profile
        # commands keep it in the Fence table, for the next section.
        self.assertEqual(dump(database, "Fence"), dump(self.installed, "Fence"))

        # Everything else lands in "First Look", but for what the programs
        # keep in the project's folder: the unit grids of the stratigraphic
        # model, the fence's panel grid and the copy of the last scene.
        added = files_under(samples) - before
        kept = {"%s_%s.grd" % (unit, word) for word in ("Top", "Base") for unit in
                ("Topsoil", "Channel Sand", "Glacial Till", "Outwash Sand", "Lacustrine Clay", "Limestone")}
        kept |= {"Fence_1.grd", "vs3d_backup.xml"}
        self.assertEqual({f for f in added if not f.startswith("First Look" + os.sep)},
                         {os.path.join("Millbrook", name) for name in kept})
        self.check_striplogs_of_every_borehole(database, os.path.join(folder, "striplogs_3d.xml"))
        self.check_channel_pinches_out(database, os.path.join(samples, "Millbrook"))
        self.check_section_top_at_the_collars(database, os.path.join(folder, "lithology_section.vs6"))

    def check_striplogs_of_every_borehole(self, database, scene):
        names = sorted(row[0] for row in query(database, "SELECT Name FROM Location;"))
        self.assertEqual(len(names), 36)
        logs = [g for g in ET.parse(scene).getroot().iter("GROUP") if g.get("Name") == "Boreholes"]
        self.assertEqual(len(logs), 1)
        self.assertEqual(sorted(g.get("Name") for g in logs[0].findall("GROUP")), names)

    def check_channel_pinches_out(self, database, project):
        # Each hole without the channel gets it with no thickness, and the
        # model's channel thins to nothing there; where it was logged it
        # keeps a thickness.
        holes = query(database, "SELECT L.Easting, L.Northing, (SELECT max(S.Depth2 - S.Depth1) FROM Stratigraphy S "
                                "JOIN StratType T USING (StratTypeId) WHERE S.BhId = L.BhId AND "
                                "T.Name = 'Channel Sand') FROM Location L;")
        self.assertTrue(all(h[2] != "" for h in holes), holes)
        logged = [h for h in holes if float(h[2]) > 0.01]
        self.assertTrue(3 <= len(logged) <= 8, logged)
        xmin, ymin, xs, ys, top = read_grid(os.path.join(project, "Channel Sand_Top.grd"))
        _, _, _, _, base = read_grid(os.path.join(project, "Channel Sand_Base.grd"))

        def thickness(x, y):
            i, j = int(round((x - xmin) / xs)), int(round((y - ymin) / ys))
            return top[i][j] - base[i][j]

        for x, y, logged_thickness in holes:
            at = thickness(float(x), float(y))
            if float(logged_thickness) <= 0.01:
                self.assertLess(at, 0.5, (x, y))
            else:
                self.assertGreater(at, 0.5, (x, y, logged_thickness))
        # Between the holes it thins out: over most of the site it is
        # under a metre thick, not a sheet of the channel's thickness.
        nodes = sorted(t - b for tc, bc in zip(top, base) for t, b in zip(tc, bc))
        self.assertGreaterEqual(nodes[0], 0.0)
        self.assertLess(nodes[len(nodes) // 2], 1.0)
        self.assertGreater(nodes[-1], 3.0)

    def check_section_top_at_the_collars(self, database, plot):
        # The section runs west to east at northing 4391500, from easting
        # 512000: its model cells end at the ground, not above it.
        collars = [(float(x) - 512000, float(z)) for x, y, z in
                   query(database, "SELECT Easting, Northing, Elevation FROM Location;")
                   if abs(float(y) - 4391500) <= 60]
        self.assertGreater(len(collars), 3)
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        colours = {int(row[0]) for row in query(database, "SELECT Background FROM LithType;")}
        cells = [r["blob"] for r in json.loads(done.stdout)["records"]
                 if r.get("kind") == "polyfill" and r["fields"].get("fill_colour") in colours]
        cells = [c for c in cells if c and all(0 <= p[0] <= 1000 for p in c)]
        self.assertGreater(len(cells), 100)
        # Voxel layers are 2.5 m apart; the ground grid has whole metres.
        for distance, elevation in collars:
            tops = [max(p[1] for p in c) for c in cells if min(p[0] for p in c) <= distance <= max(p[0] for p in c)]
            self.assertTrue(tops, distance)
            self.assertLess(max(tops), elevation + 3.0, (distance, elevation))
            self.assertGreater(max(tops), elevation - 3.0, (distance, elevation))

    def run_first_look(self, change_settings=None):
        """The first start, then first_look.kcl; the First Look folder's
        files by name. change_settings gets the settings file of the first
        start before the run."""
        run = ProgramRun(self.program)
        self.addCleanup(run.cleanup)
        rc, out, _ = run.run_command_file(os.path.join(run.home, "start.kcl"), "EXIT:\n", timeout=60)
        self.assertEqual(rc, 0, out)
        if change_settings:
            change_settings(os.path.join(run.user_folder, "MenuSettings.ini"))
        samples = os.path.join(run.home, "Documents", "Orvane2006", "Samples")
        run.start(os.path.join(samples, "first_look.kcl"), "/HIDE")
        self.assertEqual(run.proc.wait(timeout=600), 0)
        folder = os.path.join(samples, "First Look")
        outputs = {}
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                outputs[name] = f.read().replace(run.home.encode(), b"HOME")
        return outputs

    def test_the_outputs_do_not_depend_on_the_settings_before(self):
        def flip_every_switch(ini):
            # Every yes/no option of every command the other way round.
            switches = set()
            with open(os.path.join(os.path.dirname(self.program), "Tables", "menus.txt"), errors="replace") as f:
                for line in f:
                    fields = line.rstrip("\r\n").split(",")
                    if fields[0] == "BOOLEAN" and len(fields) >= 6:
                        switches.add("%s/%s" % (fields[4].upper(), fields[5].upper()))
            with open(ini, encoding="utf-8", newline="") as f:
                text = f.read()
            end = "\r\n" if "\r\n" in text else "\n"
            lines = text.split(end)
            section, flipped = "", 0
            for i, line in enumerate(lines):
                if line.startswith("["):
                    section = line.strip("[]").upper()
                elif "=" in line:
                    key, value = line.split("=", 1)
                    if "%s/%s" % (section, key.upper()) in switches and value in ("0", "1"):
                        lines[i] = key + "=" + ("1" if value == "0" else "0")
                        flipped += 1
            self.assertGreater(flipped, 500)
            with open(ini, "w", encoding="utf-8", newline="") as f:
                f.write(end.join(lines))

        plain = self.run_first_look()
        changed = self.run_first_look(flip_every_switch)
        self.assertEqual(sorted(plain), sorted(changed))
        # The ground map's contours are drawn from grid nodes perturbed
        # anew on every run (also with the same settings): left out here.
        for name in set(plain) - {"ground_map.vs6", "ground_map.png"}:
            with self.subTest(output=name):
                self.assertTrue(plain[name] == changed[name], name)

    def test_the_generator_makes_the_same_project_twice(self):
        work = tempfile.mkdtemp(prefix="ov_sample_twice.")
        self.addCleanup(shutil.rmtree, work, True)
        for run in ("a", "b"):
            done = subprocess.run(["/usr/bin/python3", GENERATOR, "--program", self.program, "--out",
                                   os.path.join(work, run)], capture_output=True, text=True, timeout=600)
            self.assertEqual(done.returncode, 0, done.stderr)
        a, b = (os.path.join(work, run, "Millbrook") for run in ("a", "b"))
        self.assertEqual(dump(os.path.join(a, "Millbrook.sqlite")), dump(os.path.join(b, "Millbrook.sqlite")))
        self.assertEqual(dump(os.path.join(a, "Millbrook.sqlite")), dump(self.installed))
        for folder, _, files in os.walk(a):
            for name in files:
                with open(os.path.join(folder, name), "rb") as f, \
                        open(os.path.join(b, os.path.relpath(folder, a), name), "rb") as g:
                    self.assertEqual(f.read(), g.read(), name)


if __name__ == "__main__":
    unittest.main()
