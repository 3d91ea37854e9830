#!/usr/bin/env python3
"""Reads a merge data file as the word processor does: Windows-1252, CR LF lines, TAB after every value.
Prints the values as JSON (a list of rows, each a list of texts), or fails on a line that breaks the layout."""
import json
import sys

raw = open(sys.argv[1], "rb").read()
text = raw.decode("cp1252")
if not text.endswith("\r\n"):
    sys.exit("the last line does not end in CR LF")
rows = []
for line in text[:-2].split("\r\n"):
    if not line.endswith("\t"):
        sys.exit("a line does not end in TAB: %r" % line)
    rows.append(line[:-1].split("\t"))
print(json.dumps(rows))
