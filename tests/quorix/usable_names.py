#!/usr/bin/env python3
"""Reads quorix --json on standard input and prints "NAME 0|1" for each name in
the file given that the JSON answers (a set, or x86-64, x86-64-v2, -v3, -v4):
1 when usable. The JSON must parse and hold every key of its schema."""
import json
import sys

doc = json.load(sys.stdin)
for key in ("vendor", "brand", "family", "model", "stepping", "level", "avx10", "sets", "records"):
    if key not in doc:
        sys.exit(f"quorix --json has no {key!r}")
levels = {"x86-64": 1, "x86-64-v2": 2, "x86-64-v3": 3, "x86-64-v4": 4}
with open(sys.argv[1]) as names:
    for name in names.read().split():
        if name in levels:
            usable = doc["level"]["usable"] >= levels[name]
        elif name in doc["sets"]:
            usable = doc["sets"][name]["usable"]
        else:
            continue
        print(name, 1 if usable else 0)
