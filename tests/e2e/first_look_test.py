"""The sample project Millbrook and its command file first_look.kcl on a
fresh home: the first start copies them into the user's Samples folder, and
the command file, run unattended, makes every one of its outputs into
"First Look" beside it. The plots are read by the outside plot decoder,
the scenes validated by xmllint against the installed DTD, the pictures
read by ImageMagick's identify, and sqlite3 shows the project's database
as it was installed. The generator makes the same database twice.

Runs under /usr/bin/python3."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from ov_run import ProgramRun

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
DECODER = os.path.join(SOURCE, "tests", "plotfile", "decode_plot.py")
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")
GENERATOR = os.path.join(SOURCE, "scripts", "sample_project.py")

PLOTS = ["ground_map", "lithology_section", "striplog_MW-16", "stereonet", "rose", "piper"]
SCENES = ["lithology_fence", "striplogs_3d", "strat_model"]
OTHERS = ["ground.grd", "lithology.mod"]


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
