# Reads a scene document with Python's own XML parser and prints one line
# per element in document order: two blanks per level of nesting, the tag,
# the attributes in their order as name="value", and " = " with the text
# when the element holds text. Texts and values are shown decoded, so
# entities and character references come out as the characters they stand
# for.
import sys
import xml.etree.ElementTree as ET


def show(element, depth, out):
    line = "  " * depth + element.tag
    for name, value in element.attrib.items():
        line += ' %s="%s"' % (name, value)
    text = (element.text or "").strip()
    if text:
        line += " = " + text
    out.append(line)
    for child in element:
        show(child, depth + 1, out)


def main():
    root = ET.parse(sys.argv[1]).getroot()
    out = []
    show(root, 0, out)
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


main()
