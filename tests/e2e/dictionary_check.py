"""What Python's own xml and sqlite3 modules find in a project database,
against the dictionary files: every table, column, kind, size, key and
index, the integrity check and the foreign-key check.

As a program: dictionary_check.py <dictionary folder/> <database>, printing
"OK <n> tables" or one problem a line."""
import sqlite3
import sys
import xml.etree.ElementTree as ET

DECLARED = {"String": "VARCHAR", "BitmapFile": "VARCHAR", "Float": "REAL", "Integer": "INTEGER", "Color": "INTEGER",
            "Pattern": "INTEGER", "Symbol": "INTEGER", "Boolean": "INTEGER", "Datetime": "TEXT", "Memo": "TEXT",
            "Blob": "BLOB"}


def rows(folder, name):
    return [r.attrib for r in ET.parse(folder + name + ".xml").getroot().find("ROWDATA")]


def table_names(folder):
    return [r["TableName"] for r in rows(folder, "Table")]


def problems(folder, database):
    kinds = {r["FieldTypeId"]: r["Name"] for r in rows(folder, "FieldType")}
    tables = {r["TableId"]: r["TableName"] for r in rows(folder, "Table")}
    fields = {r["FieldId"]: r for r in rows(folder, "Field")}
    db = sqlite3.connect(database)
    found = []
    try:
        for tid, table in tables.items():
            info = {c[1]: c for c in db.execute('PRAGMA table_info("%s")' % table)}
            if not info:
                found.append("no table " + table)
                continue
            sql = db.execute("SELECT sql FROM sqlite_master WHERE name = ?", (table,)).fetchone()[0]
            keys = {(k[3], k[2], k[4]) for k in db.execute('PRAGMA foreign_key_list("%s")' % table)}
            for f in (f for f in fields.values() if f["TableId"] == tid):
                name, kind = f["FieldName"], kinds[f["ColTypeId"]]
                if name not in info:
                    found.append("no column %s.%s" % (table, name))
                    continue
                _, _, ctype, notnull, default, pk = info[name]
                want = DECLARED[kind] + ("(%s)" % f["Size"] if DECLARED[kind] == "VARCHAR" else "")
                if ctype != want:
                    found.append("%s.%s is %s, not %s" % (table, name, ctype, want))
                if bool(notnull) != (f["IsRequired"] == "TRUE"):
                    found.append("%s.%s nullability" % (table, name))
                if (pk > 0) != (f["IsPrimaryKey"] == "TRUE"):
                    found.append("%s.%s primary key" % (table, name))
                if f["IsAutoInc"] == "TRUE" and "AUTOINCREMENT" not in sql.upper():
                    found.append("%s.%s auto-number" % (table, name))
                if "DefaultValue" in f and default is None:
                    found.append("%s.%s default" % (table, name))
                if f["IsForeignKey"] == "TRUE":
                    target = (name, tables[fields[f["ForeignFieldId"]]["TableId"]],
                              fields[f["ForeignFieldId"]]["FieldName"])
                    if target not in keys:
                        found.append("%s.%s foreign key %s" % (table, name, target))
                desc = db.execute("SELECT Description FROM ov_column_description WHERE TableName = ? AND ColumnName = ?",
                                  (table, name)).fetchone()
                if not desc or desc[0] != f.get("ShortDesc", ""):
                    found.append("%s.%s description" % (table, name))
        index_fields = sorted(rows(folder, "IndexField"), key=lambda r: int(r["ColOrder"]))
        for iid, ix in {r["IndexId"]: r for r in rows(folder, "Index")}.items():
            if ix["IsPrimary"] == "TRUE":
                continue
            table = tables[ix["TableId"]]
            name = table + "." + ix["IndexName"]
            listed = {entry[1]: entry for entry in db.execute('PRAGMA index_list("%s")' % table)}
            if name not in listed:
                found.append("no index " + name)
                continue
            if bool(listed[name][2]) != (ix["IsUnique"] == "TRUE"):
                found.append(name + " uniqueness")
            cols = [(c[2], c[3]) for c in db.execute('PRAGMA index_xinfo("%s")' % name) if c[5]]
            want = [(fields[r["FieldId"]]["FieldName"], int(r["IsAscending"] != "TRUE"))
                    for r in index_fields if r["IndexId"] == iid]
            if cols != want:
                found.append("%s columns %s, not %s" % (name, cols, want))
        if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
            found.append("integrity_check")
        if db.execute("PRAGMA foreign_key_check").fetchall():
            found.append("foreign_key_check")
    finally:
        db.close()
    return found


if __name__ == "__main__":
    result = problems(sys.argv[1], sys.argv[2])
    print("\n".join(result) if result else "OK %d tables" % len(table_names(sys.argv[1])))
