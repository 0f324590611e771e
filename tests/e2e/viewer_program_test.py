"""The real Vistrex3D2006 on a private X server with Mesa's software
driver: it opens the scenes of its command line, shows the background as
the clear colour (read from the X screen by ImageMagick's import), closes
on SIGTERM, and leaves a settings file that python's configparser reads."""
import configparser
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from ov_run import private_runtime_folder, private_x_server

SCENE = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE V3D SYSTEM "Vistrex3D2006.dtd">
<V3D>
  <TABLES/>
  <LEGENDS/>
  <GROUP>
    <GROUP Name="%s" Enabled="y"/>
  </GROUP>
</V3D>
"""


def poll(condition, timeout=60):
    """Waits until condition() gives a true value, which it returns."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    return condition()


class ViewerRun:
    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="viewer_e2e_")
        self.scenes = os.path.join(self.home, "scenes")
        os.makedirs(self.scenes)
        self.xvfb, self.display = private_x_server()
        self.proc = None

    def env(self):
        env = dict(os.environ)
        env["HOME"] = self.home
        env["XDG_RUNTIME_DIR"] = private_runtime_folder(self.home)
        env["DISPLAY"] = self.display
        for name in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "WAYLAND_DISPLAY", "LIBGL_ALWAYS_SOFTWARE"):
            env.pop(name, None)
        return env

    def scene(self, name, group):
        path = os.path.join(self.scenes, name)
        with open(path, "w") as f:
            f.write(SCENE % group)
        return path

    def settings_file(self):
        return os.path.join(self.home, ".config", "Quenmark", "Vistral3D.ini")

    def start(self, *args):
        # The output goes to a file, which never fills as an unread pipe
        # would and so never stops the viewer in a write.
        self.output_file = os.path.join(self.home, "viewer_output.txt")
        with open(self.output_file, "wb") as out:
            self.proc = subprocess.Popen([os.environ["VISTREX3D2006"], *args], env=self.env(),
                                         stdout=out, stderr=subprocess.STDOUT)

    def output(self):
        with open(self.output_file, "rb") as f:
            return f.read()

    def window_line(self):
        out = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env(), capture_output=True, text=True).stdout
        for line in out.splitlines():
            if '"Vistral3D2006 - ' in line:
                return line.strip()
        return None

    def pixel(self, x, y):
        shot = os.path.join(self.home, "screen.png")
        if subprocess.run(["import", "-window", "root", shot], env=self.env(), capture_output=True).returncode != 0:
            return None
        out = subprocess.run(["convert", shot, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                             capture_output=True, text=True).stdout
        return out.splitlines()[-1].split()[2] if out.strip() else None

    def terminate(self, timeout=30):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None, self.output()
        return self.proc.returncode, self.output()

    def cleanup(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.home, ignore_errors=True)


class ViewerProgramTest(unittest.TestCase):
    def setUp(self):
        if shutil.which("Xvfb") is None:
            self.skipTest("Xvfb is not installed")
        self.run_ = ViewerRun()

    def tearDown(self):
        self.run_.cleanup()

    def test_command_line_clear_colour_and_sigterm(self):
        run = self.run_
        a = run.scene("a.xml", "from a")
        b = run.scene("b.xml", "from b")
        # DemoMode: the appended scene closes without the save question.
        os.makedirs(os.path.dirname(run.settings_file()))
        with open(run.settings_file(), "w") as f:
            f.write("[Program]\nDemoMode=true\n")
        run.start(a, os.path.join(run.scenes, "missing.xml"), b)
        # The first file names the scene; the window has the first-start
        # placement (no window manager moves it).
        caption = '"Vistral3D2006 - "%s""' % a
        line = poll(lambda: caption in (run.window_line() or "") and run.window_line())
        self.assertTrue(line, run.window_line())
        self.assertIn("620x460+20+20", line)
        # The data panel is on the left, 220 pixels wide; the view to its
        # right shows the light-grey background.
        colour = poll(lambda: run.pixel(20 + 420, 20 + 200) == "#C0C0C0" and "#C0C0C0")
        self.assertEqual(colour, "#C0C0C0", run.pixel(20 + 420, 20 + 200))
        status, output = run.terminate()
        self.assertEqual(status, 0, output)

        ini = configparser.ConfigParser(interpolation=None)
        ini.optionxform = str
        self.assertTrue(ini.read(run.settings_file()))
        program = ini["Program"]
        # QSettings writes a space in a key as %20.
        self.assertEqual(program["Use%20US%20Number%20Format"], "false")
        self.assertEqual(program["DemoMode"], "true")

    def test_first_start_values(self):
        run = self.run_
        run.start(run.scene("only.xml", "only"))
        self.assertIsNotNone(poll(run.window_line), "no viewer window")
        status, output = run.terminate()
        self.assertEqual(status, 0, output)
        ini = configparser.ConfigParser(interpolation=None)
        ini.optionxform = str
        self.assertTrue(ini.read(run.settings_file()))
        program, options, reference = ini["Program"], ini["Options"], ini["Reference"]
        self.assertEqual([program[k] for k in ("Left", "Top", "Width", "Height", "WindowState")],
                         ["20", "20", "620", "460", "0"])
        self.assertEqual(options["Data%20On%20Right"], "false")
        self.assertEqual(program["Splitter"], "220")
        self.assertEqual(program["Use%20US%20Number%20Format"], "false")
        self.assertEqual(program["DemoMode"], "false")
        self.assertEqual([program[k] for k in ("East%20Text", "West%20Text", "North%20Text", "South%20Text",
                                               "Top%20Text", "BaseText")], ["E", "W", "N", "S", "Top", "Base"])
        walls = {w: reference[w] for w in ("Top", "Base", "West", "North", "East", "South")}
        self.assertEqual(walls, {"Top": "false", "Base": "true", "West": "false", "North": "false",
                                 "East": "false", "South": "false"})
        self.assertEqual(reference["Base.Filled"], "true")
        self.assertEqual(reference["Base.Alpha"], "0.2")
        self.assertEqual(reference["Background"], str(0xC0C0C0))
        self.assertEqual(ini["OpenGL"]["Generic"], "true")
        self.assertEqual([ini["MRU"]["Item_%d" % i] for i in range(10)], [""] * 10)

    def test_a_scene_of_many_triangles_opens_and_ends_on_sigterm(self):
        # A draped map as the main program writes it: one TRIANGLE object
        # for each of 14,000 triangles of a 70 x 100 cell grid.
        run = self.run_
        path = os.path.join(run.scenes, "drape.xml")
        with open(path, "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE V3D SYSTEM "Vistrex3D2006.dtd">\n'
                    '<V3D>\n<TABLES/>\n<LEGENDS/>\n<GROUP>\n<GROUP Name="Drape" Enabled="y">\n')
            for i in range(70):
                for j in range(100):
                    for corners in (((i, j), (i + 1, j), (i, j + 1)), ((i + 1, j), (i + 1, j + 1), (i, j + 1))):
                        f.write('<TRIANGLE Enabled="y"><NAME>Triangle</NAME><COLOR Red="10" Green="200" Blue="30"/>')
                        for x, y in corners:
                            f.write("<VERTEX_3D><X>%d</X><Y>%d</Y><Z>%d</Z></VERTEX_3D>" % (10 * x, 10 * y, (x + y) % 5))
                        f.write("</TRIANGLE>\n")
            f.write("</GROUP>\n</GROUP>\n</V3D>\n")
        run.start(path)
        caption = '"Vistral3D2006 - "%s""' % path
        self.assertTrue(poll(lambda: caption in (run.window_line() or ""), timeout=90), run.window_line())
        status, output = run.terminate()
        self.assertEqual(status, 0, output)

    def test_no_rendering_context_or_no_display_ends_cleanly(self):
        run = self.run_
        a = run.scene("a.xml", "a")
        env = run.env()
        # Qt's minimal platform makes no OpenGL context.
        env["QT_QPA_PLATFORM"] = "minimal"
        done = subprocess.run([os.environ["VISTREX3D2006"], a], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("Vistrex3D2006: wglCreateContext failed ", done.stderr)
        env = run.env()
        env.pop("DISPLAY")
        done = subprocess.run([os.environ["VISTREX3D2006"], a], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("no display", done.stderr)


if __name__ == "__main__":
    unittest.main()
