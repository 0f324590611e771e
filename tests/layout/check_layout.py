#!/usr/bin/python3
"""Checks the includes between the suite's libraries against the folders'
README heads.

A unit is a folder whose README.md has, in its first ten lines, a line

    May include: platform, core, commands; ui/ also widgets, core/ui

The part before the first ";" lists the units the folder's engine files
may include; the optional "ui/ also" part lists what the folder's ui/
subfolder (a unit of its own, without a README) may include on top of
that. A unit may always include itself, and X/ui may always include X.
"nothing" is the empty list, "everything" stands for every unit; names
may be quoted in backticks and may end in "/", the list in ".".

A file belongs to the deepest unit folder holding it, or to X/ui when it
is under that unit's ui/ folder; an include "a/b/c.h" names the unit
found the same way from its path. Angle-bracket includes and quoted ones
that name no unit (moc_x.cpp, ui_x.h, same-folder headers) are not
checked.

Prints one line per include a head does not allow (and per faulty or
missing head), then a summary, and exits 1; with none, prints the
summary and exits 0. --graph prints the includes each unit actually
makes, with counts, and exits 0.
"""
import argparse
import os
import re
import sys
from collections import Counter, defaultdict
from pathlib import Path

HEAD_LINES = 10
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc")
# Top-level folders whose code may include anything: the tests, the
# benchmarks, the fuzz targets and build trees.
EXEMPT_TOP_LEVEL = ("tests", "bench", "fuzz")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
HEAD_LINE = re.compile(r"^\s*May include:(.*)$")
UI_PART = re.compile(r"^`?ui/?`?\s+also\b\s*:?(.*)$", re.S)


def is_exempt_top_level(name):
    return name in EXEMPT_TOP_LEVEL or name.startswith("build") or name.startswith(".")


class Tree:
    """The folders, source files and README heads below a root."""

    def __init__(self, root):
        self.root = root
        self.folders = set()
        self.sources = []
        self.readmes = set()
        for here, subfolders, files in os.walk(root):
            rel = Path(here).relative_to(root).as_posix()
            if rel == ".":
                subfolders[:] = [d for d in subfolders if not is_exempt_top_level(d)]
                # The root's own files and README belong to no unit.
                continue
            subfolders[:] = [d for d in subfolders if not d.startswith(".")]
            self.folders.add(rel)
            if "README.md" in files:
                self.readmes.add(rel)
            self.sources.extend(rel + "/" + f for f in files if f.endswith(SOURCE_SUFFIXES))
        self.sources.sort()

    def read_head(self, folder):
        """(line number, text after "May include:") of each head line in
        the first ten lines, and the number of the first such line further
        down (or None)."""
        heads, late = [], None
        with open(self.root / folder / "README.md", encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = HEAD_LINE.match(line)
                if not m:
                    continue
                if number <= HEAD_LINES:
                    heads.append((number, m.group(1)))
                else:
                    late = number
                    break
        return heads, late


class Rules:
    """What one unit folder's head allows: its engine list and its ui/ list."""

    def __init__(self, readme, line):
        self.readme = readme
        self.line = line
        self.engine = set()
        self.engine_everything = False
        self.ui = set()
        self.ui_everything = False


def classify(path, unit_folders):
    """The unit a root-relative path is in: the deepest unit folder that
    holds it, or X/ui under unit X's ui/ folder; None outside every unit."""
    parts = path.split("/")
    for depth in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:depth])
        if folder in unit_folders:
            rest = parts[depth:]
            if len(rest) >= 2 and rest[0] == "ui":
                return folder + "/ui"
            return folder
    return None


def owner_folder(unit, unit_folders):
    """The unit folder whose head gives a unit its rules (X for X/ui)."""
    if unit in unit_folders:
        return unit
    return unit[: -len("/ui")]


class Layout:
    def __init__(self, root):
        self.tree = Tree(root)
        self.problems = []  # (sort key, message) about the heads
        self.rules = {}  # unit folder -> Rules
        self.find_units()
        self.parse_heads()

    def problem(self, where, message):
        self.problems.append((where, message))

    def find_units(self):
        tree = self.tree
        heads = {}
        for folder in sorted(tree.readmes):
            lines, late = tree.read_head(folder)
            heads[folder] = (lines, late)
        headed = {f for f, (lines, _) in heads.items() if lines}
        # X/ui takes its rules from X's head; a head of its own would be a
        # second, conflicting set of rules.
        for folder in sorted(headed):
            parent, _, last = folder.rpartition("/")
            if last == "ui" and parent in headed:
                line = heads[folder][0][0][0]
                self.problem(folder + "/README.md",
                             f"{folder}/README.md:{line}: a ui/ folder has no head of its own: its rules "
                             f"are the ui/ line of the head of {parent}/README.md")
        headed = {f for f in headed
                  if not (f.rpartition("/")[2] == "ui" and f.rpartition("/")[0] in headed)}
        self.heads = {f: heads[f][0] for f in headed}

        # A top-level folder with source files outside every unit needs a
        # head. It still counts as a unit (one without rules), so that the
        # graph covers it and heads may name it.
        headless = set()
        for path in tree.sources:
            if "/" in path and classify(path, headed) is None:
                headless.add(path.split("/", 1)[0])
        for folder in sorted(headless):
            if folder in heads:
                late = heads[folder][1]
                message = (f"{folder}/: holds source files but has no head: no \"May include:\" line "
                           f"in the first ten lines of {folder}/README.md")
                if late:
                    message += f" (the one on line {late} is too far down)"
            else:
                message = f"{folder}/: holds source files but has no README.md with a \"May include:\" head"
            self.problem(folder + "/", message)

        self.headed = headed
        self.unit_folders = headed | headless
        self.units = set(self.unit_folders)
        self.units.update(f + "/ui" for f in self.unit_folders if f + "/ui" in tree.folders)

    def parse_names(self, text, readme, line):
        """The unit names of one list, and whether it says "everything"."""
        names = [n.replace("`", "").strip().rstrip(".").rstrip("/").strip() for n in text.split(",")]
        if names == ["nothing"]:
            return set(), False
        allowed, everything = set(), False
        for name in names:
            if not name:
                self.problem(readme, f"{readme}:{line}: an empty name in the head "
                                     "(write \"nothing\" for an empty list)")
            elif name == "nothing":
                self.problem(readme, f"{readme}:{line}: \"nothing\" together with other names in the head")
            elif name == "everything":
                everything = True
            elif name not in self.units:
                self.problem(readme, f"{readme}:{line}: unknown unit \"{name}\" in the head")
            else:
                allowed.add(name)
        return allowed, everything

    def parse_heads(self):
        for folder in sorted(self.headed):
            readme = folder + "/README.md"
            lines = self.heads[folder]
            line, text = lines[0]
            for extra, _ in lines[1:]:
                self.problem(readme, f"{readme}:{extra}: a second \"May include:\" line in the head "
                                     f"(the first is on line {line})")
            rules = Rules(readme, line)
            engine, semicolon, ui = text.partition(";")
            rules.engine, rules.engine_everything = self.parse_names(engine, readme, line)
            if semicolon:
                m = UI_PART.match(ui.strip())
                if not m or ";" in ui:
                    self.problem(readme, f"{readme}:{line}: expected \"ui/ also\" and a list after the \";\" "
                                         "of the head")
                else:
                    rules.ui, rules.ui_everything = self.parse_names(m.group(1), readme, line)
            self.rules[folder] = rules

    def allows(self, unit, target):
        folder = owner_folder(unit, self.unit_folders)
        rules = self.rules[folder]
        if target == unit or rules.engine_everything or target in rules.engine:
            return True
        if unit != folder:
            return target == folder or rules.ui_everything or target in rules.ui
        return False

    def scan(self):
        """Every include of a unit file that names a unit: the edges of the
        graph, and the includes that break a head."""
        self.edges = defaultdict(Counter)
        self.files = Counter()
        self.violations = []
        self.checked_files = 0
        self.checked_includes = 0
        for path in self.tree.sources:
            unit = classify(path, self.unit_folders)
            if unit is None:
                continue
            self.files[unit] += 1
            checked = owner_folder(unit, self.unit_folders) in self.rules
            if checked:
                self.checked_files += 1
            with open(self.tree.root / path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE_LINE.match(line)
                    if not m or "/" not in m.group(1):
                        continue
                    included = m.group(1)
                    target = classify(included, self.unit_folders)
                    if target is None:
                        continue
                    self.edges[unit][target] += 1
                    if not checked:
                        continue
                    self.checked_includes += 1
                    if not self.allows(unit, target):
                        self.violations.append((path, number, included, target, unit))

    def violation_text(self, path, number, included, target, unit):
        folder = owner_folder(unit, self.unit_folders)
        which = "the head of" if unit == folder else "the ui/ line of the head of"
        return (f"{path}:{number}: includes \"{included}\" (unit {target}), which {which} "
                f"{folder}/README.md does not allow")

    def print_graph(self, out):
        print(f"layout graph: {len(self.files)} units with files", file=out)
        for unit in sorted(self.files):
            if owner_folder(unit, self.unit_folders) in self.rules:
                note = ""
            else:
                note = ", no head"
            edges = []
            for target, count in sorted(self.edges[unit].items()):
                mark = ""
                if not note and not self.allows(unit, target):
                    mark = " (not allowed)"
                edges.append(f"{target} {count}{mark}")
            print(f"{unit} ({plural(self.files[unit], 'file')}{note}): {', '.join(edges) or 'nothing'}", file=out)


def plural(count, word):
    return f"{count} {word}" if count == 1 else f"{count} {word}s"


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parents[2],
                        help="the repository root (default: two folders above this script)")
    parser.add_argument("--graph", action="store_true",
                        help="print the units each unit includes, with counts, and exit 0")
    args = parser.parse_args(argv)
    if not args.root.is_dir():
        parser.error(f"{args.root} is not a folder")

    layout = Layout(args.root.resolve())
    layout.scan()
    problems = [message for _, message in sorted(layout.problems)]

    if args.graph:
        layout.print_graph(sys.stdout)
        for message in problems:
            print(message, file=sys.stderr)
        return 0

    violations = sorted(layout.violations, key=lambda v: (v[0], v[1]))
    for message in problems:
        print(message)
    for v in violations:
        print(layout.violation_text(*v))
    counts = (f"{plural(layout.checked_files, 'file')}, "
              f"{plural(layout.checked_includes, 'include')} checked")
    if not problems and not violations:
        print(f"layout: {counts}, every include allowed")
        return 0
    print(f"layout: {counts}, {plural(len(violations), 'include')} not allowed, "
          f"{plural(len(problems), 'head problem')}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
