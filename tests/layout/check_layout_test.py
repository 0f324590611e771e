"""check_layout.py run on small trees made in a temporary folder."""
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parent / "check_layout.py"
VIOLATION = re.compile(r"^(\S+?):(\d+): includes ")

# A clean tree: platform below core below widgets, gridding over core with
# a ui/ library that may also use the widgets and core/ui, and folders the
# check leaves alone (tests, bench, fuzz, a build tree, data without code).
BASE = {
    "platform/README.md": "# platform/\n\nMay include: nothing.\n",
    "platform/files.h": "#pragma once\n",
    "core/README.md": "# core/\n\nThe core.\n\nMay include: platform\n\nMore text.\n",
    "core/text.h": '#include "platform/files.h"\n',
    "core/ui/main_window.h": '#include "core/text.h"\n#include "core/ui/other.h"\n',
    "widgets/README.md": "# widgets/\nMay include: platform, core\n",
    "widgets/button.h": '#include "core/text.h"\n',
    "gridding/README.md": "# gridding/\n\nGrids.\n\nMay include: platform, core; ui/ also widgets, core/ui.\n",
    "gridding/grid_object.h": (
        '#include "core/text.h"\n'
        "#include <vector>\n"
        "#include <widgets/button.h>\n"           # angle brackets: not checked
        '#include "grid_local.h"\n'               # same folder: not checked
        '#include "third_party/widgets/x.h"\n'    # no unit: not checked
        '#include "coreutils/x.h"\n'              # "core" is not a prefix of it
        '#include "tests/support/test_env.h"\n'   # exempt folder: not a unit
    ),
    "gridding/ui/grid_size_dialog.cpp": (
        '#include "gridding/grid_object.h"\n'
        '  #  include   "core/ui/main_window.h"\n'
        '#include "widgets/button.h"\n'
        '#include "ui_grid_size_dialog.h"\n'
        '#include "moc_grid_size_dialog.cpp"\n'
        "// a text file, not code:\n"
        '#include "notes.txt"\n'
    ),
    "gridding/ui/grid_size_dialog.ui": '#include "gridtools/not_code.h"\n',
    "Tables/README.md": "# Tables\n",
    "Tables/colours.tbl": "red\n",
    "tests/gridding/grid_test.cpp": '#include "gridding/ui/grid_size_dialog.h"\n',
    "bench/grid_bench.cpp": '#include "gridding/ui/grid_size_dialog.h"\n',
    "fuzz/grid_fuzz.cc": '#include "gridding/ui/grid_size_dialog.h"\n',
    "build-debug/moc_main_window.cpp": '#include "gridding/ui/grid_size_dialog.h"\n',
}
# The files and the includes that name a unit, counted by hand.
BASE_SUMMARY = "layout: 6 files, 8 includes checked, every include allowed"


def write_tree(root, files):
    for rel, text in files.items():
        path = Path(root, rel)
        path.parent.mkdir(parents=True, exist_ok=True)
        if text is None:
            path.unlink()
        else:
            path.write_text(text)


def readme_with_head_on(line, head):
    return "".join(f"Line {n} of the README.\n" for n in range(1, line)) + head + "\n"


class LayoutCase(unittest.TestCase):
    def check(self, files, *args, copy_script_to=None):
        """Runs the script on a tree of BASE changed by files (a None text
        removes the file); returns the exit status, the output lines and
        the error lines. With copy_script_to, runs a copy of the script
        placed there in the tree, without --root."""
        with tempfile.TemporaryDirectory() as tmp:
            write_tree(tmp, BASE)
            write_tree(tmp, files)
            if copy_script_to:
                script = Path(tmp, copy_script_to)
                script.parent.mkdir(parents=True, exist_ok=True)
                shutil.copy(SCRIPT, script)
                command = [sys.executable, "-B", str(script)]
            else:
                command = [sys.executable, "-B", str(SCRIPT), "--root", tmp]
            run = subprocess.run(command + list(args), capture_output=True, text=True,
                                 cwd=tempfile.gettempdir(), timeout=60)
        if "--graph" not in args:
            self.assertEqual(run.stderr, "")
        return run.returncode, run.stdout.splitlines(), run.stderr.splitlines()

    def violations(self, lines):
        return [line for line in lines if VIOLATION.match(line)]


class CleanTree(LayoutCase):
    def test_clean_tree_passes_with_counts(self):
        rc, out, _ = self.check({})
        self.assertEqual((rc, out), (0, [BASE_SUMMARY]))

    def test_root_defaults_to_two_folders_above_the_script(self):
        rc, out, _ = self.check({}, copy_script_to="tests/layout/check_layout.py")
        self.assertEqual((rc, out), (0, [BASE_SUMMARY]))


class Violations(LayoutCase):
    CASES = [
        # (file, its text, the expected lines)
        ("core/text.h", '#include "platform/files.h"\n\n#include "gridding/grid_object.h"\n',
         ['core/text.h:3: includes "gridding/grid_object.h" (unit gridding), '
          "which the head of core/README.md does not allow"]),
        # "nothing" allows no other unit.
        ("platform/files.h", '#include "core/text.h"\n',
         ['platform/files.h:1: includes "core/text.h" (unit core), '
          "which the head of platform/README.md does not allow"]),
        # The ui/ line allows widgets and core/ui to gridding/ui only.
        ("gridding/grid_object.h", '#include "widgets/button.h"\n#include "core/ui/main_window.h"\n',
         ['gridding/grid_object.h:1: includes "widgets/button.h" (unit widgets), '
          "which the head of gridding/README.md does not allow",
          'gridding/grid_object.h:2: includes "core/ui/main_window.h" (unit core/ui), '
          "which the head of gridding/README.md does not allow"]),
        # core has no ui/ line: core/ui gets only what core's engine gets.
        ("core/ui/main_window.h", '#include "core/text.h"\n#include "widgets/button.h"\n',
         ['core/ui/main_window.h:2: includes "widgets/button.h" (unit widgets), '
          "which the ui/ line of the head of core/README.md does not allow"]),
        # The engine of a unit may not include its own ui/ library.
        ("gridding/grid_object.h", '#include "gridding/ui/grid_size_dialog.h"\n',
         ['gridding/grid_object.h:1: includes "gridding/ui/grid_size_dialog.h" (unit gridding/ui), '
          "which the head of gridding/README.md does not allow"]),
        # Deeper folders that are not ui/ belong to their unit, as
        # including file and as included file.
        ("gridding/convert/tools/a.cpp", '#include "widgets/button.h"\n',
         ['gridding/convert/tools/a.cpp:1: includes "widgets/button.h" (unit widgets), '
          "which the head of gridding/README.md does not allow"]),
        ("widgets/button.h", '#include "gridding/convert/tools/a.h"\n',
         ['widgets/button.h:1: includes "gridding/convert/tools/a.h" (unit gridding), '
          "which the head of widgets/README.md does not allow"]),
        # A ui folder below a ui folder is still X/ui.
        ("widgets/list.h", '#include "gridding/ui/sub/ui/x.h"\n',
         ['widgets/list.h:1: includes "gridding/ui/sub/ui/x.h" (unit gridding/ui), '
          "which the head of widgets/README.md does not allow"]),
    ]

    def test_planted_includes_are_reported_exactly(self):
        for path, text, expected in self.CASES:
            with self.subTest(path=path, text=text):
                rc, out, _ = self.check({path: text})
                self.assertEqual(rc, 1)
                self.assertEqual(out[:-1], expected)
                self.assertRegex(out[-1], rf"^layout: \d+ files, \d+ includes checked, "
                                          rf"{len(expected)} includes? not allowed, 0 head problems$")

    def test_violations_are_sorted_by_file_then_line_number(self):
        many = "".join('#include "gridding/grid_object.h"\n' if n in (2, 9, 10) else "\n"
                       for n in range(1, 11))
        rc, out, _ = self.check({"widgets/button.h": many, "core/text.h": many, "core/a.h": many})
        self.assertEqual(rc, 1)
        where = [VIOLATION.match(line).groups() for line in self.violations(out)]
        self.assertEqual(where, [(f, n) for f in ("core/a.h", "core/text.h", "widgets/button.h")
                                 for n in ("2", "9", "10")])


class HeadSyntax(LayoutCase):
    # gridding's engine includes core (line 1) and widgets (line 2); its
    # ui/ library includes core, widgets and core/ui (lines 1-3).
    FILES = {
        "gridding/grid_object.h": '#include "core/text.h"\n#include "widgets/button.h"\n',
        "gridding/ui/grid_size_dialog.cpp":
            '#include "core/text.h"\n#include "widgets/button.h"\n#include "core/ui/main_window.h"\n',
    }
    E1, E2 = "gridding/grid_object.h:1", "gridding/grid_object.h:2"
    U1, U2, U3 = ("gridding/ui/grid_size_dialog.cpp:1", "gridding/ui/grid_size_dialog.cpp:2",
                  "gridding/ui/grid_size_dialog.cpp:3")
    CASES = [
        ("May include: platform, core", {E2, U2, U3}),
        ("May include:   `platform`,`core` .", {E2, U2, U3}),
        ("May include: platform/, `core/`.", {E2, U2, U3}),
        ("   May include: core\t", {E2, U2, U3}),
        ("May include: everything", set()),
        ("May include: nothing", {E1, E2, U1, U2, U3}),
        ("May include: nothing; ui/ also core", {E1, E2, U2, U3}),
        ("May include: platform, core; `ui/` also widgets, `core/ui`.", {E2}),
        ("May include: core ; ui/ also everything.", {E2}),
        ("May include: core; ui/ also nothing", {E2, U2, U3}),
    ]

    def test_head_forms(self):
        for head, expected in self.CASES:
            with self.subTest(head=head):
                files = dict(self.FILES, **{"gridding/README.md": f"# gridding/\n{head}\n"})
                rc, out, _ = self.check(files)
                found = {":".join(VIOLATION.match(line).groups()) for line in self.violations(out)}
                self.assertEqual(found, expected, out)
                self.assertEqual(rc, 1 if expected else 0)

    def test_head_on_line_ten_counts_and_on_line_eleven_does_not(self):
        head = "May include: nothing"
        files = {"gridding/README.md": readme_with_head_on(10, head),
                 "gridding/grid_object.h": "\n", "gridding/ui/grid_size_dialog.cpp": "\n"}
        self.assertEqual(self.check(files)[:2], (0, ["layout: 6 files, 4 includes checked, "
                                                     "every include allowed"]))
        files["gridding/README.md"] = readme_with_head_on(11, head)
        rc, out, _ = self.check(files)
        self.assertEqual(rc, 1)
        self.assertEqual(len(out), 2, out)
        self.assertTrue(out[0].startswith("gridding/: holds source files but has no head"), out)
        self.assertIn("gridding/README.md", out[0])
        self.assertIn("line 11", out[0])

    BAD = [
        # (changed files, a line the output must hold)
        ({"gridding/README.md": "\n\nMay include: platform, cor; ui/ also widgets\n"},
         'gridding/README.md:3: unknown unit "cor" in the head'),
        ({"gridding/README.md": "May include: core; ui/ also widgetz, core/ui\n"},
         'gridding/README.md:1: unknown unit "widgetz" in the head'),
        # widgets has no ui/ folder, so widgets/ui is no unit.
        ({"gridding/README.md": "May include: core; ui/ also widgets/ui\n"},
         'gridding/README.md:1: unknown unit "widgets/ui" in the head'),
        # An exempt folder is no unit.
        ({"gridding/README.md": "May include: core, tests\n"},
         'gridding/README.md:1: unknown unit "tests" in the head'),
        # A missing comma makes one unknown name, not two units.
        ({"gridding/README.md": "May include: platform core\n"},
         'gridding/README.md:1: unknown unit "platform core" in the head'),
        ({"gridding/README.md": "May include: core; widgets\n"},
         'gridding/README.md:1: expected "ui/ also" and a list after the ";" of the head'),
        ({"gridding/README.md": "May include: core; ui/ also widgets; ui/ also core/ui\n"},
         'gridding/README.md:1: expected "ui/ also" and a list after the ";" of the head'),
        ({"gridding/README.md": "May include: nothing, core\n"},
         'gridding/README.md:1: "nothing" together with other names in the head'),
        ({"gridding/README.md": "May include: platform,, core\n"},
         'gridding/README.md:1: an empty name in the head (write "nothing" for an empty list)'),
        ({"gridding/README.md": "May include: core\nMay include: platform\n"},
         'gridding/README.md:2: a second "May include:" line in the head (the first is on line 1)'),
        ({"gridding/ui/README.md": "May include: everything\n"},
         "gridding/ui/README.md:1: a ui/ folder has no head of its own: its rules are the ui/ line "
         "of the head of gridding/README.md"),
        ({"gridding/README.md": None},
         'gridding/: holds source files but has no README.md with a "May include:" head'),
    ]

    def test_faulty_heads_are_errors_naming_readme_and_name(self):
        for files, expected in self.BAD:
            with self.subTest(files=files):
                rc, out, _ = self.check(files)
                self.assertEqual(rc, 1)
                self.assertIn(expected, out)
                self.assertRegex(out[-1], r"[1-9]\d* head problems?$")


class NestedUnits(LayoutCase):
    # The viewer style: units inside a unit, the deepest README deciding.
    VIEWER = {
        "viewer/README.md": "# viewer/\n\nMay include: core\n",
        "viewer/viewer_version.h": '#include "viewer/scene/node.h"\n',
        "viewer/scene/README.md": "# viewer/scene/\nMay include: core\n",
        "viewer/scene/node.h": '#include "core/text.h"\n',
        "viewer/scene/io/reader.cpp": '#include "viewer/scene/node.h"\n',
        "viewer/window/README.md": "# viewer/window/\nMay include: core, viewer/scene; ui/ also widgets.\n",
        "viewer/window/draw.h": '#include "viewer/scene/node.h"\n#include "core/text.h"\n',
        "viewer/window/ui/window.cpp":
            '#include "viewer/window/draw.h"\n#include "widgets/button.h"\n#include "viewer/scene/node.h"\n',
    }

    def test_nested_tree_is_clean(self):
        files = dict(self.VIEWER)
        files["viewer/README.md"] = "# viewer/\n\nMay include: core, viewer/scene\n"
        rc, out, _ = self.check(files)
        self.assertEqual((rc, out), (0, ["layout: 11 files, 16 includes checked, every include allowed"]))

    def test_deepest_readme_decides(self):
        files = dict(self.VIEWER)
        files["viewer/scene/io/reader.cpp"] = (
            '#include "viewer/window/draw.h"\n#include "viewer/window/ui/window.h"\n'
            '#include "viewer/viewer_version.h"\n')
        files["viewer/window/draw.h"] = '#include "widgets/button.h"\n'
        rc, out, _ = self.check(files)
        self.assertEqual(rc, 1)
        self.assertEqual(out[:-1], [
            'viewer/scene/io/reader.cpp:1: includes "viewer/window/draw.h" (unit viewer/window), '
            "which the head of viewer/scene/README.md does not allow",
            'viewer/scene/io/reader.cpp:2: includes "viewer/window/ui/window.h" (unit viewer/window/ui), '
            "which the head of viewer/scene/README.md does not allow",
            'viewer/scene/io/reader.cpp:3: includes "viewer/viewer_version.h" (unit viewer), '
            "which the head of viewer/scene/README.md does not allow",
            # viewer's own head does not allow viewer/scene either.
            'viewer/viewer_version.h:1: includes "viewer/scene/node.h" (unit viewer/scene), '
            "which the head of viewer/README.md does not allow",
            'viewer/window/draw.h:1: includes "widgets/button.h" (unit widgets), '
            "which the head of viewer/window/README.md does not allow",
        ])

    def test_subfolder_without_head_belongs_to_the_enclosing_unit(self):
        files = dict(self.VIEWER)
        files["viewer/window/README.md"] = "# viewer/window/\n\nNo head here.\n"
        rc, out, _ = self.check(files)
        self.assertEqual(rc, 1)
        # viewer/window/ui is now plain viewer code, under viewer's head.
        self.assertEqual(out[:-1], [
            'viewer/viewer_version.h:1: includes "viewer/scene/node.h" (unit viewer/scene), '
            "which the head of viewer/README.md does not allow",
            'viewer/window/draw.h:1: includes "viewer/scene/node.h" (unit viewer/scene), '
            "which the head of viewer/README.md does not allow",
            'viewer/window/ui/window.cpp:2: includes "widgets/button.h" (unit widgets), '
            "which the head of viewer/README.md does not allow",
            'viewer/window/ui/window.cpp:3: includes "viewer/scene/node.h" (unit viewer/scene), '
            "which the head of viewer/README.md does not allow",
        ])


class Graph(LayoutCase):
    def test_graph_without_any_head(self):
        readmes = {rel: None for rel in BASE if rel.endswith("/README.md") and not rel.startswith("Tables")}
        rc, out, err = self.check(readmes, "--graph")
        self.assertEqual(rc, 0)
        self.assertEqual(out, [
            "layout graph: 6 units with files",
            "core (1 file, no head): platform 1",
            "core/ui (1 file, no head): core 1, core/ui 1",
            "gridding (1 file, no head): core 1",
            "gridding/ui (1 file, no head): core/ui 1, gridding 1, widgets 1",
            "platform (1 file, no head): nothing",
            "widgets (1 file, no head): core 1",
        ])
        self.assertEqual(len(err), 4, err)
        self.assertTrue(all("holds source files but has no README.md" in line for line in err), err)

    def test_graph_marks_includes_a_head_does_not_allow(self):
        rc, out, _ = self.check({"core/text.h": '#include "platform/files.h"\n#include "gridding/a.h"\n'
                                                '#include "gridding/b.h"\n'}, "--graph")
        self.assertEqual(rc, 0)
        self.assertIn("core (1 file): gridding 2 (not allowed), platform 1", out)
        self.assertIn("gridding/ui (1 file): core/ui 1, gridding 1, widgets 1", out)


if __name__ == "__main__":
    unittest.main()
