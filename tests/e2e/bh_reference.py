"""A reader of borehole text files (.bh) written from the format's own
description, independent of the program: tags stand alone on their line,
a single value stands on the line after its tag, a block's rows stand
between its start and end tag, fields are separated by TAB."""

HEADER_TAGS = ["ENABLED", "ID", "RANGE", "TOWNSHIP", "SECTION", "LEGAL", "LONGITUDE", "LATITUDE", "EASTING",
               "NORTHING", "ELEVATION", "TD", "SYMBOL"]
BLOCKS = ["COMMENTS", "BITMAPS", "GEOCHEMISTRY", "ELOGS", "FRACTURES", "LITHOLOGY", "PATTERNS", "STRATIGRAPHY",
          "SURVEY", "SYMBOLS", "VECTORS", "WATER"]


def read_bh(path):
    """The header values (text) and the rows of each block (lists of
    fields) of one file."""
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8").split("\r\n")
    header, blocks = {}, {}
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        if line.startswith("<") and line.endswith(">") and line[1:-1] in HEADER_TAGS:
            tag = line[1:-1]
            header[tag] = lines[i + 1]
            if lines[i + 2] != "</%s>" % tag:
                raise ValueError("%s: <%s> is not closed on the line after its value" % (path, tag))
            i += 3
            continue
        if line.startswith("<") and line.endswith(">") and line[1:-1] in BLOCKS:
            tag = line[1:-1]
            end = lines.index("</%s>" % tag, i + 1)
            rows = lines[i + 1:end]
            blocks[tag] = rows if tag == "COMMENTS" else [row.split("\t") for row in rows]
            i = end + 1
            continue
        if line:
            raise ValueError("%s: line %d %r is outside every element" % (path, i, line))
        i += 1
    return header, blocks


def number(text):
    """A number of the file: '.' decimal point, no grouping; '' is None."""
    if text == "":
        return None
    if "," in text:
        raise ValueError("grouped or comma number %r" % text)
    return float(text)
