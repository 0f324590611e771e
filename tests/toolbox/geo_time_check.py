"""Checks the installed time table: fixed columns, every event key, and
units that nest in outline order (each inside the time of its parent,
children in order from young to old)."""
import sys

KEYS = ["Quaternary Period", "Pliocene Epoch", "Miocene Epoch", "Oligocene Epoch", "Eocene Epoch",
        "Paleocene Epoch", "Cretaceous Period", "Jurassic Period", "Triassic Period", "Permian Period",
        "Pennsylvanian", "Mississippian", "Devonian Period", "Silurian Period", "Ordovician Period",
        "Cambrian Period", "Precambrian"]


def main(path):
    problems = []
    units = []
    with open(path, "rb") as f:
        lines = f.read().decode("ascii").split("\r\n")
    if lines[-1] == "":
        lines.pop()
    for n, line in enumerate(lines, 1):
        if len(line) != 50 or line[43] != " ":
            problems.append("line %d is not 50 columns with a blank in column 44" % n)
            continue
        name = line[:37].rstrip()
        level = len(name) - len(name.lstrip(" "))
        start, end = float(line[37:43]), float(line[44:50])
        if start <= end:
            problems.append("line %d starts after it ends" % n)
        units.append((level, name.strip(), start, end))
    stack = []
    for level, name, start, end in units:
        while stack and stack[-1][0] >= level:
            stack.pop()
        if stack:
            if stack[-1][0] != level - 1:
                problems.append(name + " skips a level")
            if not (stack[-1][2] >= start and end >= stack[-1][3]):
                problems.append(name + " lies outside " + stack[-1][1])
        elif level != 0:
            problems.append(name + " has no parent")
        stack.append((level, name, start, end))
    # Siblings run from young to old without gaps.
    children = {}
    stack = []
    for unit in units:
        while stack and stack[-1][0] >= unit[0]:
            stack.pop()
        children.setdefault(stack[-1][1] if stack else None, []).append(unit)
        stack.append(unit)
    for parent, group in children.items():
        for younger, older in zip(group, group[1:]):
            if younger[2] != older[3]:
                problems.append("%s does not start where %s ends" % (younger[1], older[1]))
    names = " ".join(u[1] for u in units)
    problems += ["no unit holds " + key for key in KEYS if key not in names]
    print("\n".join(problems) if problems else "ok")
    return 1 if problems else 0


sys.exit(main(sys.argv[1]))
