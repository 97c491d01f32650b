#!/usr/bin/env python3
"""quorix --json passed through another JSON writer reads back to the same
answers: for each recorded processor, the JSON of `quorix --file F --json`
(and of `--topology --json` for the recorded machines) is written again by
Python's json module as fleet tools write what they gather (one compact
line, indented, keys sorted, keys reversed, Ansible's to_nice_json), and
`quorix --file` of each copy must print the summary of the dump itself and
the JSON as quorix wrote it. A machine's --topology --json holds the
records of its first processor: each copy of it must read as the JSON that
quorix wrote reads.

usage: json_reserialized.py QUORIX DUMP_DIR MACHINE_DIR
"""
import json
import os
import subprocess
import sys
import tempfile


def reversed_keys(value):
    if isinstance(value, dict):
        return {k: reversed_keys(value[k]) for k in reversed(list(value))}
    if isinstance(value, list):
        return [reversed_keys(v) for v in value]
    return value


# How each copy is written. Ansible's to_json is json.dumps with its
# defaults; to_nice_json sorts, indents by four and keeps ': '.
WRITERS = {
    "as quorix wrote it": lambda d: None,
    "compact": lambda d: json.dumps(d, separators=(",", ":")),
    "indent=2": lambda d: json.dumps(d, indent=2),
    "sort_keys": lambda d: json.dumps(d, sort_keys=True),
    "keys reversed": lambda d: json.dumps(reversed_keys(d), separators=(",", ":")),
    "to_nice_json": lambda d: json.dumps(d, sort_keys=True, indent=4, separators=(",", ": ")) + "\n",
}


def run(quorix, *args):
    done = subprocess.run([quorix, *args], capture_output=True, text=True)
    return done.returncode, done.stdout, done.stderr


def main():
    quorix, dump_dir, machine_dir = sys.argv[1:4]
    inputs = [(os.path.join(dump_dir, f), []) for f in sorted(os.listdir(dump_dir)) if f.endswith(".txt")]
    inputs += [(os.path.join(machine_dir, f), ["--topology"]) for f in sorted(os.listdir(machine_dir))
               if f.endswith(".txt")]
    failures = 0
    checked = 0
    with tempfile.TemporaryDirectory() as tmp:
        for path, mode in inputs:
            name = os.path.basename(path)
            status, written, err = run(quorix, "--file", path, "--json", *mode)
            if status != 0:
                print(f"FAIL {name}: quorix --json {' '.join(mode)} exit {status}: {err.strip()}")
                failures += 1
                continue
            original = os.path.join(tmp, "original.json")
            with open(original, "w") as f:
                f.write(written)
            if mode:
                expected = {
                    "summary": run(quorix, "--file", original, *mode),
                    "--json": run(quorix, "--file", original, "--json", *mode),
                }
            else:
                expected = {"summary": run(quorix, "--file", path), "--json": (0, written, "")}
            if expected["summary"][0] != 0 or expected["--json"][0] != 0:
                print(f"FAIL {name}: its own JSON does not read: {expected['summary'][2].strip()}")
                failures += 1
                continue
            document = json.loads(written)
            for how, write in WRITERS.items():
                copy = os.path.join(tmp, "copy.json")
                text = write(document)
                with open(copy, "w") as f:
                    f.write(written if text is None else text)
                for what, want in expected.items():
                    got = run(quorix, "--file", copy, *(["--json"] if what == "--json" else []), *mode)
                    checked += 1
                    if got != want:
                        failures += 1
                        print(f"FAIL {name} {' '.join(mode)}, written {how}: {what} differs "
                              f"(exit {got[0]}): {got[2].strip() or 'other output'}")
    print(f"{len(inputs)} recordings, {len(WRITERS)} writers: {checked} outputs compared, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
