#!/usr/bin/env python3
"""Writes a DXF drawing of every entity kind the import reads, and one it
does not read, with python3-ezdxf.

    make_dxf_fixture.py OUTPUT VERSION

VERSION is an ezdxf version name (R12 or R2000; LWPOLYLINE and MTEXT only
from R2000 on).
"""
import sys

import ezdxf


def main():
    out, version = sys.argv[1], sys.argv[2]
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    doc.layers.add("Roads")
    msp.add_line((0, 0), (100, 50), dxfattribs={"layer": "Roads", "color": 1})
    msp.add_circle((50, 50), 10, dxfattribs={"color": 5})
    msp.add_arc((20, 20), 5, 0, 90, dxfattribs={"color": 3})
    msp.add_solid([(0, 0), (10, 0), (0, 10), (10, 10)], dxfattribs={"color": 2})
    msp.add_polyline2d([(0, 0), (10, 10), (20, 0)], close=True, dxfattribs={"layer": "Roads"})
    msp.add_text("Hello", dxfattribs={"height": 2.5, "insert": (5, 5), "rotation": 30})
    msp.add_point((1, 1))
    if version != "R12":
        msp.add_lwpolyline([(0, 0), (30, 0), (30, 30)], dxfattribs={"color": 4})
        msp.add_mtext("One\\PTwo", dxfattribs={"insert": (60, 60), "char_height": 3})
    doc.saveas(out)


if __name__ == "__main__":
    main()
