"""The real Vistrex3D2006 on a private X server opens a hand-written
tag-text scene (.v3d) from its command line and draws it: the red box of
the file fills the middle of the view in the X screen that ImageMagick's
import reads."""
import os
import shutil
import unittest

from viewer_program_test import ViewerRun, poll

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "scenes", "red_box.v3d")


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5)) if text else None


class ViewerTagTextTest(unittest.TestCase):
    def setUp(self):
        if shutil.which("Xvfb") is None or shutil.which("import") is None:
            self.skipTest("Xvfb or ImageMagick is not installed")
        self.run_ = ViewerRun()

    def tearDown(self):
        self.run_.cleanup()

    def test_a_tag_text_scene_appears_on_the_screen(self):
        run = self.run_
        scene = os.path.join(run.scenes, "red_box.v3d")
        shutil.copyfile(FIXTURE, scene)
        run.start(scene)
        # The window sits at (20, 20) with the 220-pixel data panel on the
        # left; the box, fitted into the view, covers its middle.
        def red():
            c = rgb(run.pixel(440, 250))
            return c is not None and c[0] > 80 and c[1] < 40 and c[2] < 40 and c
        colour = poll(red)
        self.assertTrue(colour, run.pixel(440, 250))
        status, output = run.terminate()
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
