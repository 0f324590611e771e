"""A solid model whose voxel lines are damaged fails the command-file line
of SOLID_STATS and of SOLID_EXPORT with the file and its line named, and a
/HIDE run with such a line ends with status 1, while the lines after it
still run: SOLID_STATS on a sound model after them does not fail."""
import os
import unittest

from ov_run import FixtureProjectRuns, fixture_project_lines
from solidtools_test import write_model


class SolidOutcomes(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()
        self.sound = os.path.join(self.runs, "sound.mod")
        self.damaged = os.path.join(self.runs, "damaged.mod")
        values = {(i, 0, 0): float(i + 1) for i in range(3)}
        write_model(self.sound, (0, 0, 0), (10, 10, 5), (3, 1, 1), values)
        write_model(self.damaged, (0, 0, 0), (10, 10, 5), (3, 1, 1), values)
        # The second voxel (line 14 of the file) is no number.
        with open(self.damaged, newline="") as f:
            lines = f.read().split("\r\n")
        lines[13] = "two"
        with open(self.damaged, "w", newline="") as f:
            f.write("\r\n".join(lines))

    def statistics(self, model):
        return ["DEFINE: MODSTATS INPUT_FILE " + model, "DEFINE: MODSTATS OUTPUT_PERCENT no",
                "DEFINE: MODSTATS CONVERSION_FACTOR 1", "EXECUTE: SOLID_STATS"]

    def test_a_damaged_model_fails_its_lines_and_the_run_goes_on(self):
        export = ["DEFINE: SOLID_EXPORT SOLID_NAME " + self.damaged,
                  "DEFINE: SOLID_EXPORT OUTPUT_NAME " + os.path.join(self.runs, "damaged.xyz"),
                  "DEFINE: SOLID_EXPORT OUTPUT_FORMAT 1", "EXECUTE: SOLID_EXPORT"]
        bad = self.statistics(self.damaged) + export
        lines = bad + self.statistics(self.sound)
        log = self.run_fixture_commands(lines, timeout=110, line_fails=True)
        first = len(fixture_project_lines()) + 3  # the file's line of lines[0]

        def failed(command, index):
            return "<<KCL>>EXECUTE: %s in line %d failed." % (command, first + index)

        named = [line for line in log if line.startswith("ERROR: Line 14 of ") and self.damaged in line]
        self.assertEqual(len(named), 2, log)
        self.assertIn(failed("SOLID_STATS", bad.index("EXECUTE: SOLID_STATS")), log)
        self.assertIn(failed("SOLID_EXPORT", bad.index("EXECUTE: SOLID_EXPORT")), log)
        self.assertFalse(os.path.exists(os.path.join(self.runs, "damaged.xyz")))
        self.assertNotIn(failed("SOLID_STATS", len(lines) - 1), log)


if __name__ == "__main__":
    unittest.main()
