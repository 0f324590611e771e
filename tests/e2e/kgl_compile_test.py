"""OV2006 compiling graphics language files with AGL2VSK from a command
file; the plots are read back by the outside plot decoder and compared
with golden records reviewed once (tests/data/kgl/*.json). An invalid
entry keeps the plot made before it and fails the command-file line, so
that the /HIDE run ends with status 1."""
import json
import os
import shutil
import subprocess
import sys
import unittest

from ov_run import ProgramRun

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(TESTS, "data", "kgl")


def decode(plot):
    out = subprocess.run([sys.executable, os.path.join(TESTS, "plotfile", "decode_plot.py"), plot],
                         check=True, capture_output=True).stdout
    return json.loads(out)


def comparable(plot):
    """The records without the layer's id, which comes from the clock."""
    records = []
    for r in plot["records"]:
        r = dict(r)
        if r["type"] == 400:
            r["fields"] = {k: v for k, v in r["fields"].items() if k != "id"}
        records.append(r)
    return records


class KglCompile(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "agl")
        os.makedirs(self.folder)

    def compile(self, name, status=0):
        source = os.path.join(self.folder, name)
        shutil.copy(os.path.join(DATA, name), source)
        output = os.path.join(self.folder, name.replace(".agl", ".vs6"))
        rc, out, log = self.run_.run_command_file(
            os.path.join(self.folder, "run.kcl"),
            "DEFINE: AGL2VSK INPUT_FILE_NAME %s\n"
            "DEFINE: AGL2VSK OUTPUT_FILE_NAME %s\n"
            "EXECUTE: AGL2VSK\n"
            "EXIT:\n" % (source, output))
        self.assertEqual(rc, status, out)
        return output, log

    def check_golden(self, name, output):
        plot = decode(output)
        self.assertIsNone(plot["error"])
        golden_file = os.path.join(DATA, name.replace(".agl", ".json"))
        if os.environ.get("OV_WRITE_GOLDEN"):
            with open(golden_file, "w") as f:
                json.dump(comparable(plot), f, indent=1, sort_keys=True)
        with open(golden_file) as f:
            golden = json.load(f)
        got = comparable(plot)
        self.assertEqual([r["type"] for r in got], [r["type"] for r in golden])
        for g, r in zip(golden, got):
            self.assertEqual(r, g, "record of type %d at %d" % (g["type"], g["offset"]))

    def test_every_keyword_gives_its_record(self):
        output, log = self.compile("every_keyword.agl")
        self.check_golden("every_keyword.agl", output)
        self.assertIn("WARNING: Invalid linestyle!", log)
        self.assertNotIn("Invalid entry on line", log)

    def test_an_invalid_entry_leaves_a_partial_plot_and_its_message(self):
        output, log = self.compile("invalid_entry.agl", status=1)
        self.check_golden("invalid_entry.agl", output)
        # The fixture's empty line is skipped and not counted: the entry is
        # the file's fifth line but the fourth delivered one.
        self.assertIn("Invalid entry on line 4:", log)
        self.assertIn("<<KCL>>EXECUTE: AGL2VSK in line 3 failed.", log)

    def test_an_empty_file_gives_a_valid_plot(self):
        source = os.path.join(self.folder, "empty.agl")
        open(source, "w").close()
        output = os.path.join(self.folder, "empty.vs6")
        rc, out, log = self.run_.run_command_file(
            os.path.join(self.folder, "run.kcl"),
            "DEFINE: AGL2VSK INPUT_FILE_NAME %s\n"
            "DEFINE: AGL2VSK OUTPUT_FILE_NAME %s\n"
            "EXECUTE: AGL2VSK\n"
            "EXIT:\n" % (source, output))
        self.assertEqual(rc, 0, out)
        plot = decode(output)
        self.assertIsNone(plot["error"])
        self.assertEqual([r["type"] for r in plot["records"]], [0, 11, 400])
        self.assertNotIn("Invalid entry", log)


if __name__ == "__main__":
    unittest.main()
