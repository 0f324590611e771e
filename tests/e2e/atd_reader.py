"""An independent reader of datasheet files (.atd), written from the format:
an optional header of column blocks between "<HEADER>" and "</HEADER>"
(tags compared after leading TABs and blanks are dropped, each tag's value
on the next line), then one TAB-separated line per data row, at most 101
fields, CR LF, LF or CR ending a line, NUL read as a blank."""
import re


def read_atd(path):
    with open(path, "rb") as f:
        data = f.read().replace(b"\0", b" ")
    lines = re.split(rb"\r\n|\r|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()
    lines = [line.decode("utf-8", errors="strict") if _utf8(line) else line.decode("cp1252", errors="replace")
             for line in lines]
    titles, letters = {}, {}
    first_data = 0
    largest = 0
    if "<HEADER>" in lines:
        i = lines.index("<HEADER>") + 1
        current = 0
        while i < len(lines):
            tag = lines[i].lstrip("\t ")
            if tag == "</HEADER>":
                break
            if tag in ("<INDEX>", "<TITLE>", "<WIDTH>", "<TYPE>") and i + 1 < len(lines):
                value = lines[i + 1].lstrip("\t ")
                i += 1
                if tag == "<INDEX>":
                    current = int(value) if value.strip().lstrip("-").isdigit() else 0
                    if not 1 <= current <= 250:
                        current = 0
                    largest = max(largest, current)
                elif current and tag == "<TITLE>":
                    titles[current] = value
                elif current and tag == "<TYPE>":
                    letters[current] = value[:1] or "T"
            i += 1
        first_data = i + 1
    rows = []
    for line in lines[first_data:]:
        fields = line.split("\t")
        if fields and fields[-1] == "":
            fields.pop()
        rows.append(fields[:101])
    col_count = max([2, largest + 1] + [len(r) + 1 for r in rows])
    for c in range(1, col_count):
        if not titles.get(c):
            titles[c] = str(c)
    return {"titles": titles, "letters": letters, "rows": rows, "col_count": col_count}


def _utf8(line):
    try:
        line.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False
