"""No label of the sample's outputs is drawn over another: first_look.kcl
runs on a fresh home, and in every plot it writes (the section with its
vertical exaggeration, the fence's location map, the 2D striplog, the
Piper diagram, the map, the stereonet and the rose) and in the legends of
its 3D striplog scene no two labels overlap by more than a fifth of the
smaller one's height (label_overlaps.py: text records boxed from Liberation
Sans by the outside plot decoder, scale-bar labels laid out by the
scale-bar rules, legends as the viewer places them in a view of 1,600
pixels; subscripts belong to their label).

Runs under /usr/bin/python3."""
import glob
import os
import unittest

import label_overlaps
from ov_run import ProgramRun


class FirstLookLabels(unittest.TestCase):
    def test_no_label_of_the_first_look_stands_on_another(self):
        run = ProgramRun(os.environ["OV2006"])
        self.addCleanup(run.cleanup)
        rc, out, _ = run.run_command_file(os.path.join(run.home, "start.kcl"), "EXIT:\n", timeout=60)
        self.assertEqual(rc, 0, out)
        samples = os.path.join(run.home, "Documents", "Orvane2006", "Samples")
        run.start(os.path.join(samples, "first_look.kcl"), "/HIDE")
        self.assertEqual(run.proc.wait(timeout=600), 0)
        folder = os.path.join(samples, "First Look")
        plots = sorted(glob.glob(os.path.join(folder, "*.vs6")))
        scenes = [os.path.join(folder, "striplogs_3d.xml")]
        names = [os.path.basename(p) for p in plots]
        # The plots that are mostly labels, and how many each has at least.
        labelled = {"lithology_section": 10, "striplog_MW-16": 15, "piper": 40, "striplogs_3d": 2}
        for wanted in ("lithology_section.vs6", "striplog_MW-16.vs6", "piper.vs6"):
            self.assertIn(wanted, names)
        for path in plots + scenes:
            stem = os.path.splitext(os.path.basename(path))[0]
            with self.subTest(output=stem):
                self.assertTrue(os.path.exists(path), path)
                labels = (label_overlaps.legend_labels(path) if path.endswith(".xml") else
                          label_overlaps.plot_labels(path, label_overlaps.FIRST_LOOK_EXAGGERATION.get(stem, 1.0)))
                self.assertGreaterEqual(len(labels), labelled.get(stem, 0))
                self.assertEqual(label_overlaps.overlapping_pairs(labels), [])


if __name__ == "__main__":
    unittest.main()
