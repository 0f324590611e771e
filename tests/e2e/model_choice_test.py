"""Every command whose options hold the choice between building a new
model and using an existing one (an OLD_MODEL_NAME item in its block of
the installed Tables/menus.txt, its sub-blocks included) is run from its
options dialog (MENU:, which builds the options dialog and confirms it as
its OK button does) on the fresh fixture project, with "build a new model"
chosen and no existing model file anywhere: the dialog lets it through,
the command builds its new model file, and nothing says that the existing
model does not exist."""
import os
import re
import time
import unittest

from grid_map_test import write_grid
from ov_run import FIXTURE_PROJECT, SOURCE_FOLDER, FixtureProjectRuns

MENUS = os.path.join(SOURCE_FOLDER, "Tables", "menus.txt")


def menu_blocks():
    """The command blocks ([NAME]) and the sub-blocks (<NAME>) of the menu file, as their item lines."""
    blocks, subs, current = {}, {}, None
    with open(MENUS, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith(":"):
                continue
            command, sub = re.match(r"^\[(\w+)\]", line), re.match(r"^<(\w+)>", line)
            if command or sub:
                current = []
                (blocks if command else subs)[(command or sub).group(1)] = current
            elif line == "END":
                current = None
            elif current is not None:
                current.append(line)
    return blocks, subs


def expanded(lines, blocks, subs):
    for line in lines:
        if line.startswith("IMBED,"):
            name = line.split(",")[1].lstrip("_")
            yield from expanded(subs.get(name) or blocks.get(name, []), blocks, subs)
        else:
            yield line


def model_choice_commands():
    """Each command with a model choice and the section and key that choose a new model."""
    blocks, subs = menu_blocks()
    found = {}
    for name, lines in blocks.items():
        items = [line.split(",") for line in expanded(lines, blocks, subs)]
        if not any(len(f) > 5 and f[5] == "OLD_MODEL_NAME" for f in items):
            continue
        section = next(f[4] for f in items if len(f) > 5 and f[5] == "OLD_MODEL_NAME")
        choice = next(f[5] for f in items if len(f) > 6 and f[0] == "BCHOICE" and f[4] == section and f[6] == "1") \
            if any(len(f) > 6 and f[0] == "BCHOICE" and f[4] == section for f in items) else \
            next(f[5] for f in items if len(f) > 5 and f[0] == "BOOLEAN" and f[4] == section and "NEW" in f[5])
        found[name] = (section, choice)
    return found


class ModelChoice(FixtureProjectRuns, unittest.TestCase):
    def setUp(self):
        self.set_up_fixture_runs()

    def test_every_model_program_builds_a_new_model_from_its_options_dialog(self):
        commands = model_choice_commands()
        # The lithology, I-Data, P-Data, fracture and XYZG solid programs.
        for name in ("LITH_PLAN", "LITH_SURFACE", "LITH_PROFILE", "LITH_SECTION", "LITH_FENCE", "LITH_MODEL",
                     "IDATA_MODEL", "PDATA_SECTION", "FRAC_FENCE", "SOLID_MODEL"):
            self.assertIn(name, commands)
        out = os.path.join(self.runs, "out")
        os.makedirs(out)
        points = os.path.join(out, "points.txt")
        with open(points, "w") as f:
            for i in range(5):
                for j in range(5):
                    for k in range(3):
                        f.write("%d\t%d\t%d\t%d\n" % (100 * i, 100 * j, 200 + 20 * k, i + j + k))
        # The ground the surface maps cut the models at: a plane over the
        # fixture's boreholes.
        surface = os.path.join(out, "surface.grd")
        write_grid(surface, -200, -200, 100, [[250.0] * 15 for _ in range(15)])
        # The fixture's lithology lies above the project's Z range, and a
        # lithology model that no point reaches is not written: one more
        # hole has lithology inside it.
        lines = ["SQL:",
                 "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation)"
                 " VALUES (8, 'BH-8', 500, 500, 90, 80, 1, 1);",
                 "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (8, 1, 0, 40), (8, 3, 40, 80);",
                 "SQL-END",
                 "DEFINE: GENERAL 2D_DISPLAY no", "DEFINE: GENERAL 3D_DISPLAY no",
                 "DEFINE: FENCELOC STYLE 2", "DEFINE: FENCELOC SHOW_MAP no",
                 "DEFINE: PROFILE X1 100", "DEFINE: PROFILE Y1 100", "DEFINE: PROFILE X2 700",
                 "DEFINE: PROFILE Y2 120",
                 "DEFINE: GENERIC_SOLID DATASHEET_SOURCE no", "DEFINE: GENERIC_SOLID ASCII_FILE " + points,
                 "DEFINE: GENERIC_SOLID ASCII_DELIMITER 1"]
        for name, (section, choice) in sorted(commands.items()):
            lines += ["DEFINE: %s %s yes" % (section, choice),
                      "DEFINE: %s NEW_MODEL_NAME %s/%s.mod" % (section, out, name),
                      "DEFINE: %s OLD_MODEL_NAME %s/none.mod" % (section, out),
                      "DEFINE: GENERAL 2D_OUTPUT %s/%s.vs6" % (out, name),
                      "DEFINE: GENERAL 3D_OUTPUT %s/%s.xml" % (out, name),
                      "DEFINE: %s_PLAN GRID_NAME %s/%s.grd" % (name.split("_")[0], out, name),
                      "DEFINE: %s SURFACE_GRID %s" % (name, surface) if name.endswith("_SURFACE") else "",
                      "MENU: " + name, "EXECUTE: " + name]
        # A refused MENU: line ends the run and the program; otherwise the
        # run ends at its EXIT:.
        with open(FIXTURE_PROJECT, newline="") as f:
            fixture = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
        path = os.path.join(self.runs, "models.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(fixture + lines + ["EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        end = time.monotonic() + 600
        while time.monotonic() < end and self.run_.proc.poll() is None:
            if os.path.exists(self.log):
                with open(self.log, errors="replace") as f:
                    if 'Primary Command = "EXIT:"' in f.read():
                        break
            time.sleep(0.2)
        if self.run_.proc.poll() is None:
            self.run_.terminate()
        log = "\n".join(self.log_lines())
        refusals = [line for line in log.split("\n") if "does not exist" in line or "refused" in line]
        self.assertEqual(refusals, [])
        for name in sorted(commands):
            with self.subTest(command=name):
                self.assertIn('Executing Subroutine: ' + name, log)
                model = os.path.join(out, name + ".mod")
                self.assertTrue(os.path.isfile(model) and os.path.getsize(model) > 0, name)


if __name__ == "__main__":
    unittest.main()
