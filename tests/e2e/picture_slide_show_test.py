"""OV2006 running PICSHOW from a command file (/HIDE): the datasheet's file
column names the pictures. With no window the show is not played, but the
first row's picture is loaded as the window opens: a missing file is logged
with its lower-cased name, an existing one (of any spelling) is not.

Runs under /usr/bin/python3."""
import os
import unittest

from ov_run import ProgramRun


class PictureSlideShow(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "Pictures")
        os.makedirs(self.folder)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")

    def show(self, rows):
        sheet = os.path.join(self.folder, "pictures.atd")
        with open(sheet, "w", newline="") as f:
            f.write("".join("\t".join(row) + "\r\n" for row in rows))
        if os.path.exists(self.log):
            os.remove(self.log)
        text = "\n".join(["DATASHEET: " + sheet, "DEFINE: PICSHOW FILE_COLUMN 1", "DEFINE: PICSHOW DELAY_COLUMN 2",
                          "EXECUTE: PICSHOW", "EXIT:", ""])
        rc, out, _ = self.run_.run_command_file(os.path.join(self.folder, "show.kcl"), text, timeout=60)
        self.assertEqual(rc, 0, out)
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return f.read()

    def test_a_missing_first_picture_is_reported_by_its_lower_cased_name(self):
        missing = os.path.join(self.folder, "Frame_01.PNG")
        log = self.show([[missing, "100"]])
        self.assertIn("Error: Unable to locate " + missing.lower() + " file.", log)

    def test_an_existing_picture_of_any_spelling_loads_quietly(self):
        picture = os.path.join(self.folder, "Frame_02.BMP")
        with open(os.path.join(os.environ["OV_SOURCE_DIR"], "Samples", "tank_farm_airphoto.bmp"), "rb") as f:
            data = f.read()
        with open(picture, "wb") as f:
            f.write(data)
        log = self.show([[picture, "abc"], [os.path.join(self.folder, "gone.png"), "5"]])
        self.assertNotIn("Unable to locate", log)


if __name__ == "__main__":
    unittest.main()
