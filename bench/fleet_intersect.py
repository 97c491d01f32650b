#!/usr/bin/env python3
"""The hand-made baseline that quorix --baseline replaces: the JSON of
`quorix --json` of each host, read here and intersected by the rules a user
would write, without any of quorix's code. A set is usable on the fleet
where every host says usable, not where one says not, and unknown (null)
otherwise; the level and the AVX10 version are the least that every host
has (null where one cannot tell).

usage: fleet_intersect.py HOST_JSON...   (or @LIST, a file naming one a line)
prints {"hosts": N, "level": L, "avx10": V, "sets": {name: true|false|null}}
"""
import json
import sys


def paths(args):
    for a in args:
        if a.startswith("@"):
            with open(a[1:]) as f:
                yield from (line.rstrip("\n") for line in f if line.strip())
        else:
            yield a


def least(values):
    return None if any(v is None for v in values) else min(values)


def main():
    hosts = 0
    sets = {}
    levels = []
    avx10 = []
    for path in paths(sys.argv[1:]):
        with open(path) as f:
            host = json.load(f)
        hosts += 1
        levels.append(host["level"]["usable"])
        avx10.append(host["avx10"]["usable"])
        for name, answer in host["sets"].items():
            usable = answer["usable"]
            seen = sets.get(name, True)
            if seen is False or usable is False:
                sets[name] = False
            elif seen is None or usable is None:
                sets[name] = None
            else:
                sets[name] = True
    json.dump({"hosts": hosts, "level": least(levels), "avx10": least(avx10), "sets": sets}, sys.stdout)
    print()


if __name__ == "__main__":
    main()
