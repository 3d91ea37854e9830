#!/usr/bin/env python3
"""Reads an .xlsx file with the standard library alone and prints its first sheet as JSON: the sheet's name, the
column widths and every cell with its type, value and number format."""
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
BUILTIN = {0: "General", 1: "0", 2: "0.00", 3: "#,##0", 4: "#,##0.00", 14: "mm-dd-yy", 49: "@"}


def text_of(node):
    return "".join(t.text or "" for t in node.iter("{%s}t" % NS["m"]))


def main(path):
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad:
            raise SystemExit("damaged member " + bad)
        workbook = ET.fromstring(z.read("xl/workbook.xml"))
        sheet = workbook.find("m:sheets/m:sheet", NS)
        shared = []
        if "xl/sharedStrings.xml" in z.namelist():
            for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
                shared.append(text_of(si))
        styles = ET.fromstring(z.read("xl/styles.xml"))
        formats = dict(BUILTIN)
        for f in styles.findall("m:numFmts/m:numFmt", NS):
            formats[int(f.get("numFmtId"))] = f.get("formatCode")
        xfs = [int(x.get("numFmtId", "0")) for x in styles.findall("m:cellXfs/m:xf", NS)]
        data = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
        cols = {}
        for c in data.findall("m:cols/m:col", NS):
            for i in range(int(c.get("min")), int(c.get("max")) + 1):
                cols[i] = float(c.get("width"))
        cells = {}
        for c in data.iter("{%s}c" % NS["m"]):
            kind = c.get("t", "n")
            v = c.find("m:v", NS)
            if kind == "inlineStr":
                value, kind = text_of(c.find("m:is", NS)), "s"
            elif kind == "s":
                value = shared[int(v.text)]
            elif kind == "str":
                value, kind = (v.text or ""), "s"
            elif kind == "b":
                value = v.text == "1"
            else:
                value = float(v.text) if v is not None else None
            style = int(c.get("s", "0"))
            cells[c.get("r")] = {"t": kind, "v": value, "fmt": formats.get(xfs[style] if style < len(xfs) else 0, "")}
        print(json.dumps({"sheet": sheet.get("name"), "cols": cols, "cells": cells,
                          "rows": len(data.findall("m:sheetData/m:row", NS))}))


if __name__ == "__main__":
    main(sys.argv[1])
