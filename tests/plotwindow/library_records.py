"""Reads a symbol (.sym, 202-byte records) or pattern (.pat, 206-byte
records) library with struct and prints it as JSON: one entry per record,
the segment count, the cell width and height (patterns) and all 50
segment slots as [x1, y1, x2, y2]."""
import json
import struct
import sys


def read(path, kind):
    size = 202 if kind == "sym" else 206
    with open(path, "rb") as f:
        data = f.read()
    if len(data) % size:
        raise SystemExit("%s: %d bytes are not whole %d-byte records" % (path, len(data), size))
    records = []
    for at in range(0, len(data), size):
        if kind == "sym":
            (count,) = struct.unpack_from("<H", data, at)
            head = {"count": count}
            first = at + 2
        else:
            count, width, height = struct.unpack_from("<HHH", data, at)
            head = {"count": count, "width": width, "height": height}
            first = at + 6
        head["slots"] = [list(struct.unpack_from("<4b", data, first + 4 * i)) for i in range(50)]
        records.append(head)
    return records


if __name__ == "__main__":
    print(json.dumps(read(sys.argv[1], sys.argv[2])))
