"""The first start copies the system files and samples into the user's folder;
a newer executable renews them, keeping the user's files as backups."""
import filecmp
import os
import shutil
import unittest

from ov_run import ProgramRun


class FirstRunCopy(unittest.TestCase):
    def setUp(self):
        self.run = ProgramRun(os.environ["OV2006"], "OV2006")
        self.addCleanup(self.run.cleanup)
        program = os.path.dirname(self.run.executable)
        shutil.copytree(os.path.join(os.path.dirname(os.environ["OV2006"]), "System"),
                        os.path.join(program, "System"))
        self.samples = os.path.join(program, "Samples")
        os.makedirs(os.path.join(self.samples, "Wells"))
        with open(os.path.join(self.samples, "Wells", "wells.tab"), "w") as f:
            f.write("Name\tEasting\tNorthing\r\nMW-1\t1000.5\t2000.25\r\n")
        self.installed_system = os.path.join(program, "System")
        self.user_samples = os.path.join(self.run.home, "Documents", "Orvane2006", "Samples")

    def start_and_close(self):
        log = os.path.join(self.run.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)  # so that the wait sees this run's lines
        self.run.start()
        self.run.wait_for_file_text(log, "User Directory = ")
        rc, out = self.run.terminate()
        self.assertEqual(rc, 0, out)

    def assert_same_tree(self, installed, copied):
        for folder, _, files in os.walk(installed):
            for name in files:
                source = os.path.join(folder, name)
                target = os.path.join(copied, os.path.relpath(source, installed))
                self.assertTrue(filecmp.cmp(source, target, shallow=False), target)

    def test_fresh_home_then_a_newer_executable(self):
        self.start_and_close()
        self.assert_same_tree(self.installed_system, self.run.user_folder)
        self.assert_same_tree(self.samples, self.user_samples)
        self.assertTrue(os.path.exists(os.path.join(self.run.user_folder, "Version.txt")))
        settings = os.path.join(self.run.user_folder, "MenuSettings.ini")
        self.assertTrue(os.path.exists(settings))

        # The user edits a system table and a sample; then a new build arrives.
        colours = os.path.join(self.run.user_folder, "color_names.tab")
        with open(colours, "a") as f:
            f.write("MyOwnColour\t123\r\n")
        edited = open(colours, "rb").read()
        sample = os.path.join(self.user_samples, "Wells", "wells.tab")
        with open(sample, "a") as f:
            f.write("MW-2\t1001.5\t2001.25\r\n")
        edited_sample = open(sample, "rb").read()
        st = os.stat(self.run.executable)
        os.utime(self.run.executable, (st.st_atime, st.st_mtime + 3 * 86400))

        self.start_and_close()
        backup = os.path.join(self.run.user_folder, "color_names_backup_001.tab")
        self.assertEqual(open(backup, "rb").read(), edited)
        self.assert_same_tree(self.installed_system, self.run.user_folder)
        self.assertEqual(open(sample, "rb").read(), edited_sample, "the user's sample is left as it is")
        # Unattended, the settings question takes its default: keep a backup.
        self.assertTrue(os.path.exists(os.path.join(self.run.user_folder, "MenuSettings_backup_001.ini")))

    def test_a_current_copy_is_left_alone(self):
        self.start_and_close()
        colours = os.path.join(self.run.user_folder, "color_names.tab")
        with open(colours, "a") as f:
            f.write("MyOwnColour\t123\r\n")
        self.start_and_close()
        self.assertFalse(os.path.exists(os.path.join(self.run.user_folder, "color_names_backup_001.tab")))
        self.assertIn(b"MyOwnColour", open(colours, "rb").read())


if __name__ == "__main__":
    unittest.main()
