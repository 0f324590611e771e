#!/usr/bin/env python3
"""Writes a drawing of bulged polylines and circles in planes of several
extrusion directions with python3-ezdxf, and prints where ezdxf puts them
in world coordinates, for the DXF import test to compare with.

    dxf_ocs_reference.py OUTPUT

Printed, one entity after the other in drawing order:
    POLY <segments>
    SEG x1 y1 x2 y2 bulge cx cy r uxx uxy uyx uyy sweep
        a segment from vertex 1 to vertex 2 (world X and Y); for a bulge,
        its arc's centre (world), radius, the object plane's X and Y axes
        (their world X and Y parts) and its signed sweep in degrees
    CIRCLE cx cy r uxx uxy uyx uyy
        a circle (its centre in world X and Y)
"""
import math
import sys

import ezdxf
from ezdxf.math import OCS, bulge_to_arc

SHAPE = [(0, 0, 1.0), (10, 0, 0.0), (10, 10, -0.5), (0, 10, 0.25)]
PLANES = [((0, 0, 1), 0.0), ((0.6, 0, 0.8), 3.0), ((0, 0, -1), 2.0), ((0.01, 0.005, 1), 1.0)]


def axes(ocs):
    return "%r %r %r %r" % (ocs.ux[0], ocs.ux[1], ocs.uy[0], ocs.uy[1])


def world(ocs, x, y, z):
    p = ocs.to_wcs((x, y, z))
    return p[0], p[1]


def print_polyline(extrusion, elevation, closed):
    ocs = OCS(extrusion)
    n = len(SHAPE)
    segments = n if closed else n - 1
    print("POLY %d" % segments)
    for i in range(segments):
        x1, y1, b = SHAPE[i]
        x2, y2, _ = SHAPE[(i + 1) % n]
        w1, w2 = world(ocs, x1, y1, elevation), world(ocs, x2, y2, elevation)
        if b:
            centre, start, end, radius = bulge_to_arc((x1, y1), (x2, y2), b)
            c = world(ocs, centre[0], centre[1], elevation)
            sweep = 4 * math.degrees(math.atan(b))
        else:
            c, radius, sweep = (0.0, 0.0), 0.0, 0.0
        print("SEG %r %r %r %r %r %r %r %r %s %r" % (w1[0], w1[1], w2[0], w2[1], b, c[0], c[1], radius, axes(ocs),
                                                    sweep))


def main():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for extrusion, elevation in PLANES:
        line = msp.add_lwpolyline([(x, y, 0, 0, b) for x, y, b in SHAPE], format="xyseb", close=True)
        line.dxf.extrusion = extrusion
        line.dxf.elevation = elevation
        print_polyline(extrusion, elevation, True)
    # The 2D POLYLINE of old drawings: open, its elevation in its point.
    for extrusion, elevation in PLANES[1:3]:
        line = msp.add_polyline2d([(x, y, 0, 0, b) for x, y, b in SHAPE], format="xyseb",
                                  dxfattribs={"extrusion": extrusion, "elevation": (0, 0, elevation)})
        print_polyline(extrusion, elevation, False)
    for extrusion, _ in PLANES[1:3]:
        msp.add_circle((5, 4), 2, dxfattribs={"extrusion": extrusion})
        ocs = OCS(extrusion)
        c = world(ocs, 5, 4, 0)
        print("CIRCLE %r %r %r %s" % (c[0], c[1], 2.0, axes(ocs)))
    doc.saveas(sys.argv[1])


main()
