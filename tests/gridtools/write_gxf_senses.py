#!/usr/bin/python3
"""Writes one 3 x 4 grid as GXF files in all eight #SENSE layouts.

The grid: node (i, j) at x = 100 + 10 i, y = 200 + 5 j holds 10 i + j + 0.5
(column i of 3, row j of 4, row 0 the lowest y). Each file is written by
the GXF convention itself (the corner of the first point, counter-clockwise
for positive and clockwise for negative senses), independently of the
reader under test: sense<N>.gxf into the folder given.
"""
import os
import sys

NCOLS, NROWS, X0, Y0, DX, DY = 3, 4, 100.0, 200.0, 10.0, 5.0


def value(i, j):
    return 10 * i + j + 0.5


# For each sense: the first point's corner, whether a GXF row runs along x,
# and the direction of the points within a row and of the rows.
LAYOUTS = {
    1: ("ll", True), 2: ("ul", False), 3: ("ur", True), 4: ("lr", False),
    -1: ("ll", False), -2: ("ul", True), -3: ("ur", False), -4: ("lr", True),
}


def gxf_rows(sense):
    corner, along_x = LAYOUTS[sense]
    xs = list(range(NCOLS)) if corner[1] == "l" else list(range(NCOLS - 1, -1, -1))
    ys = list(range(NROWS)) if corner[0] == "l" else list(range(NROWS - 1, -1, -1))
    if along_x:
        return [[value(i, j) for i in xs] for j in ys], len(xs), len(ys)
    return [[value(i, j) for j in ys] for i in xs], len(ys), len(xs)


def main(folder):
    for sense in LAYOUTS:
        rows, points, nrows = gxf_rows(sense)
        corner, along_x = LAYOUTS[sense]
        x_origin = X0 if corner[1] == "l" else X0 + (NCOLS - 1) * DX
        y_origin = Y0 if corner[0] == "l" else Y0 + (NROWS - 1) * DY
        pt_sep, rw_sep = (DX, DY) if along_x else (DY, DX)
        with open(os.path.join(folder, "sense%d.gxf" % sense), "w") as f:
            f.write('#TITLE\nsense %d\n#POINTS\n%d\n#ROWS\n%d\n' % (sense, points, nrows))
            f.write("#PTSEPARATION\n%g\n#RWSEPARATION\n%g\n" % (pt_sep, rw_sep))
            f.write("#XORIGIN\n%g\n#YORIGIN\n%g\n#SENSE\n%d\n#GRID\n" % (x_origin, y_origin, sense))
            for row in rows:
                # Two values per line, so every GXF row runs across lines.
                for k in range(0, len(row), 2):
                    f.write(" ".join("%.4f" % v for v in row[k:k + 2]) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
