#!/usr/bin/env python3
"""Prints the page size and margins (mm) of the page layout an OpenDocument text uses for its first page style."""
import json
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

STYLE = "urn:oasis:names:tc:opendocument:xmlns:style:1.0"
FO = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
UNITS = {"mm": 1.0, "cm": 10.0, "in": 25.4, "pt": 25.4 / 72}


def mm(value):
    number, unit = re.fullmatch(r"([0-9.]+)([a-z]+)", value).groups()
    return float(number) * UNITS[unit]


root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("styles.xml"))
master = root.find(".//{%s}master-page" % STYLE)
name = master.get("{%s}page-layout-name" % STYLE)
for layout in root.iter("{%s}page-layout" % STYLE):
    if layout.get("{%s}name" % STYLE) == name:
        p = layout.find("{%s}page-layout-properties" % STYLE)
        get = lambda attr: mm(p.get("{%s}%s" % (FO, attr)))
        print(json.dumps({"width": get("page-width"), "height": get("page-height"),
                          "left": get("margin-left"), "right": get("margin-right"),
                          "top": get("margin-top"), "bottom": get("margin-bottom")}))
        break
else:
    sys.exit("no page layout")
