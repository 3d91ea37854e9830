#!/usr/bin/env python3
"""Prints, as JSON, the tables of an SQLite file with the statement that created each, and the rows of one table
with the type SQLite holds each value in."""
import base64
import json
import sqlite3
import sys


def main(path, table):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    tables = {name: sql for name, sql in db.execute("SELECT name, sql FROM sqlite_master WHERE type = 'table'")}
    rows = []
    for row in db.execute('SELECT * FROM "%s" ORDER BY rowid' % table.replace('"', '""')):
        out = []
        for value in row:
            if isinstance(value, bytes):
                out.append({"type": "blob", "v": base64.b64encode(value).decode()})
            elif value is None:
                out.append({"type": "null", "v": None})
            else:
                out.append({"type": type(value).__name__, "v": value})
        rows.append(out)
    print(json.dumps({"tables": tables, "rows": rows}))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
