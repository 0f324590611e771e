#!/usr/bin/env python3
"""Reads a DXF drawing with ezdxf and prints what the tests compare.

    dxf_check.py DRAWING

Output (JSON): {"errors": [audit errors], "fixes": count, "layers":
[names in the LAYER table], "entities": [{"type", "layer", "color",
"points": [[x, y], ...], "text", "height", "rotation", "bulges",
"width", "closed", "halign", "valign"}]}. POLYLINE vertices come with
their bulges.
"""
import json
import sys

import ezdxf


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    out = {
        "errors": [str(e.message) for e in auditor.errors],
        "fixes": len(auditor.fixes),
        "layers": [layer.dxf.name for layer in doc.layers],
        "entities": [],
    }
    for e in doc.modelspace():
        kind = e.dxftype()
        item = {"type": kind, "layer": e.dxf.layer, "color": e.dxf.get("color", 256)}
        if kind == "POLYLINE":
            item["points"] = [[v.dxf.location.x, v.dxf.location.y] for v in e.vertices]
            item["bulges"] = [v.dxf.get("bulge", 0.0) for v in e.vertices]
            item["vertex_layers"] = [v.dxf.layer for v in e.vertices]
            item["width"] = e.dxf.get("default_start_width", 0.0)
            item["closed"] = bool(e.is_closed)
            item["linetype"] = e.dxf.get("linetype", "")
        elif kind == "SOLID":
            item["points"] = [[e.dxf.get(v).x, e.dxf.get(v).y] for v in ("vtx0", "vtx1", "vtx2", "vtx3")]
        elif kind == "CIRCLE":
            item["points"] = [[e.dxf.center.x, e.dxf.center.y]]
            item["radius"] = e.dxf.radius
        elif kind == "TEXT":
            item["points"] = [[e.dxf.insert.x, e.dxf.insert.y]]
            if e.dxf.hasattr("align_point"):
                item["align"] = [e.dxf.align_point.x, e.dxf.align_point.y]
            item["text"] = e.dxf.text
            item["height"] = e.dxf.height
            item["rotation"] = e.dxf.get("rotation", None)
            item["halign"] = e.dxf.get("halign", 0)
            item["valign"] = e.dxf.get("valign", 0)
        out["entities"].append(item)
    print(json.dumps(out))


if __name__ == "__main__":
    main()
