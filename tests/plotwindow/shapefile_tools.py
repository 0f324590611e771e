#!/usr/bin/python3
"""Shapefiles for the tests, through pyshp and the published layout.

    shapefile_tools.py dump FILE.shp   JSON: what pyshp reads (shapes,
                                       boxes, z values, attributes) and the
                                       raw header, record headers and .shx
                                       entries unpacked with struct
    shapefile_tools.py make FOLDER     the reader's fixtures, written by
                                       pyshp
"""
import json
import os
import struct
import sys

import shapefile


def raw(path):
    with open(path, "rb") as f:
        shp = f.read()
    with open(path[:-4] + ".shx", "rb") as f:
        shx = f.read()
    code, = struct.unpack(">i", shp[0:4])
    length, = struct.unpack(">i", shp[24:28])
    version, kind = struct.unpack("<2i", shp[28:36])
    box = list(struct.unpack("<8d", shp[36:100]))
    records = []
    at = 100
    while at + 8 <= len(shp):
        number, words = struct.unpack(">2i", shp[at:at + 8])
        records.append({"number": number, "words": words, "offset_words": at // 2})
        at += 8 + 2 * words
    shx_length, = struct.unpack(">i", shx[24:28])
    index = [list(struct.unpack(">2i", shx[i:i + 8])) for i in range(100, len(shx) - 7, 8)]
    return {"code": code, "length_words": length, "file_words": len(shp) // 2, "version": version,
            "type": kind, "box": box, "records": records, "shx_length_words": shx_length,
            "shx_file_words": len(shx) // 2, "index": index}


def dump(path):
    reader = shapefile.Reader(path)
    shapes = []
    for s in reader.shapes():
        shape = {"type": s.shapeType, "points": [list(p) for p in s.points], "parts": list(getattr(s, "parts", []))}
        if hasattr(s, "z"):
            shape["z"] = list(s.z)
        if hasattr(s, "bbox"):
            shape["bbox"] = list(s.bbox)
        shapes.append(shape)
    fields = [[f[0], f[1], f[2], f[3]] for f in reader.fields[1:]]
    records = [list(r) for r in reader.records()]
    print(json.dumps({"shapeType": reader.shapeType, "bbox": list(reader.bbox), "shapes": shapes,
                      "fields": fields, "records": records, "raw": raw(path)}))


def make(folder):
    def writer(name, kind):
        w = shapefile.Writer(os.path.join(folder, name), shapeType=kind)
        w.field("NAME", "C", 20)
        return w

    w = writer("point", shapefile.POINT)
    for i, (x, y) in enumerate([(1, 2), (4, 6), (-3, 0.5)]):
        w.point(x, y)
        w.record("p%d" % i)
    w.close()

    w = writer("pointz", shapefile.POINTZ)
    w.pointz(10, 20, 5)
    w.record("pz")
    w.pointz(13, 24, 7)
    w.record("pz2")
    w.close()

    w = writer("multipoint", shapefile.MULTIPOINT)
    w.multipoint([(0, 0), (5, 5), (10, 0)])
    w.record("mp")
    w.close()

    w = writer("multipointz", shapefile.MULTIPOINTZ)
    w.multipointz([(0, 0, 1), (2, 3, 4)])
    w.record("mpz")
    w.close()

    w = writer("polyline", shapefile.POLYLINE)
    w.line([[(0, 0), (10, 0), (10, 10)], [(20, 20), (30, 25)]])
    w.record("two parts")
    w.line([[(1, 1), (2, 3)]])
    w.record("one part")
    w.close()

    w = writer("polylinez", shapefile.POLYLINEZ)
    w.linez([[(0, 0, 3), (5, 5, 8), (9, 1, 12.5)]])
    w.record("z")
    w.close()

    w = writer("polylinem", shapefile.POLYLINEM)
    w.linem([[(0, 0, 1), (4, 4, 2)]])
    w.record("m")
    w.close()

    w = writer("polygon_hole", shapefile.POLYGON)
    w.poly([[(0, 0), (0, 10), (10, 10), (10, 0), (0, 0)], [(2, 2), (4, 2), (4, 4), (2, 4), (2, 2)]])
    w.record("ring and hole")
    w.close()

    w = writer("empty", shapefile.POLYGON)
    w.close()


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        make(sys.argv[2])
