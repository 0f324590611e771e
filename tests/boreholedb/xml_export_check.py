"""Reads an exported project document with xml.etree and prints what the
export test compares, one fact a line:
  root <tag> <generated attribute>
  borehole <Name>: <child tag> <child tag> ...    (the children in order)
  field <table>/<column> = <text>                 (every field of every row)
  root-table <tag> <row count>
"""
import sys
import xml.etree.ElementTree as ET

tree = ET.parse(sys.argv[1])
root = tree.getroot()
print("root", root.tag, root.get("generated", "-"))
tables = {}
for row in root:
    if row.tag == "Location":
        children = [c for c in row if len(c)]
        print("borehole %s: %s" % (row.findtext("Name"), " ".join(c.tag for c in children)))
        for child in children:
            for field in child:
                print("field %s/%s = %s" % (child.tag, field.tag, field.text))
        for field in row:
            if not len(field):
                print("field Location/%s = %s" % (field.tag, field.text))
    else:
        tables[row.tag] = tables.get(row.tag, 0) + 1
        for field in row:
            print("field %s/%s = %s" % (row.tag, field.tag, field.text))
for tag, count in tables.items():
    print("root-table", tag, count)
