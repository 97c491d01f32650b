#!/usr/bin/env python3
"""Writes a recorded CPUID dump of every processor as the directory that
hwloc-gather-cpuid writes, for hwloc's x86 backend to read (HWLOC_CPUID_PATH).

usage: cpuid_dump_to_hwloc.py DUMP DIR

DUMP is either
  - an InstLatx64 / AIDA64 dump: "------[ CPUID Registers / Logical CPU #N ]------"
    sections of "CPUID 00000004: EAX-EBX-ECX-EDX [SL 01]" lines; processor N;
  - the output of Debian's `cpuid -r`: "CPU N:" blocks of
    "   0x00000004 0x01: eax=0x... ebx=0x... ecx=0x... edx=0x..." lines
    (`cpuid -1 -r`'s single "CPU:" block is processor 0).
DIR gets pu<N> for each processor N and hwloc-cpuid-info ("Architecture: x86").

A pu<N> line is "MASK EAX EBX ECX EDX => EAX EBX ECX EDX" in hex: the
registers given to CPUID, then those it answered; MASK says which inputs
hwloc compares (bit 0 EAX, bit 2 ECX): 1 the leaf alone, 5 leaf and sub-leaf.
hwloc answers zeros (and warns) for an input the file lacks, which ends its
walks of the sub-leafed leaves just as a processor's empty sub-leaf does.

Limits: a leaf recorded without a sub-leaf is written with mask 1 (it answers
every sub-leaf), except the leaves that are walked or indexed by sub-leaf,
which are written as sub-leaf 0 so that a walk ends.
"""
import os
import re
import sys

# Leaves whose answer depends on ECX: recorded as sub-leaf 0 when the dump
# gives no sub-leaf, so hwloc's walk of them ends.
SUBLEAF_LEAVES = {0x4, 0x7, 0xB, 0xD, 0xF, 0x10, 0x12, 0x14, 0x17, 0x18, 0x1D, 0x1E,
                  0x1F, 0x20, 0x23, 0x24, 0x8000001D, 0x80000020, 0x80000026}

# "------[ CPUID Registers / Logical CPU #N ]------", the older
# "------[ Logical CPU #N ]------" and "CPUID Registers (CPU #N):".
INSTLAT_SECTION = re.compile(
    r"^(?:-+\[ (?:CPUID Registers / )?Logical CPU #(\d+) \]-+|CPUID Registers \(CPU #(\d+)\):)")
INSTLAT_OTHER_SECTION = re.compile(r"^-+\[ ")
INSTLAT_RECORD = re.compile(
    r"^CPUID ([0-9A-Fa-f]{8}): ([0-9A-Fa-f]{8})-([0-9A-Fa-f]{8})-([0-9A-Fa-f]{8})-([0-9A-Fa-f]{8})(.*)$")
INSTLAT_SUBLEAF = re.compile(r"\[SL ([0-9A-Fa-f]+)\]")
CPUID_R_BLOCK = re.compile(r"^CPU(?: (\d+))?:\s*$")
CPUID_R_RECORD = re.compile(
    r"^\s+0x([0-9a-fA-F]{8}) 0x([0-9a-fA-F]{2,8}): eax=0x([0-9a-fA-F]{8}) ebx=0x([0-9a-fA-F]{8})"
    r" ecx=0x([0-9a-fA-F]{8}) edx=0x([0-9a-fA-F]{8})\s*$")


def read_instlat(lines):
    """{processor: [(leaf, subleaf or None, (eax, ebx, ecx, edx))]}"""
    processors = {}
    current = None
    for line in lines:
        m = INSTLAT_SECTION.match(line)
        if m:
            current = processors.setdefault(int(m.group(1) or m.group(2)), [])
            continue
        if INSTLAT_OTHER_SECTION.match(line):
            current = None
            continue
        if current is None:
            continue
        m = INSTLAT_RECORD.match(line)
        if m:
            leaf = int(m.group(1), 16)
            sub = INSTLAT_SUBLEAF.search(m.group(6))
            subleaf = int(sub.group(1), 16) if sub else None
            # Older dumps list a leaf's sub-leaves in order without marks.
            if subleaf is None and current and current[-1][0] == leaf:
                previous = current[-1][1]
                current[-1] = (leaf, previous or 0, current[-1][2])
                subleaf = (previous or 0) + 1
            current.append((leaf, subleaf, tuple(int(m.group(i), 16) for i in range(2, 6))))
    return processors


def read_cpuid_r(lines):
    processors = {}
    current = None
    for line in lines:
        m = CPUID_R_BLOCK.match(line)
        if m:
            current = processors.setdefault(int(m.group(1) or 0), [])
            continue
        m = CPUID_R_RECORD.match(line)
        if m and current is not None:
            current.append((int(m.group(1), 16), int(m.group(2), 16),
                            tuple(int(m.group(i), 16) for i in range(3, 7))))
        elif line.strip() and not line.startswith(" "):
            current = None
    return processors


def pu_lines(records):
    subleaves = {}
    for leaf, sub, _ in records:
        subleaves.setdefault(leaf, set()).add(sub)
    out = ["# mask e[abcd]x => e[abcd]x"]
    seen = set()
    for leaf, sub, regs in records:
        indexed = leaf in SUBLEAF_LEAVES or len(subleaves[leaf]) > 1 or (sub or 0) != 0
        key = (leaf, (sub or 0) if indexed else None)
        if key in seen:  # the first answer of a repeated input is hwloc's
            continue
        seen.add(key)
        if indexed:
            out.append("5 %x 0 %x 0 => %x %x %x %x" % ((leaf, sub or 0) + regs))
        else:
            out.append("1 %x 0 0 0 => %x %x %x %x" % ((leaf,) + regs))
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: cpuid_dump_to_hwloc.py DUMP DIR")
    with open(sys.argv[1], errors="replace") as f:
        lines = f.read().splitlines()
    processors = read_instlat(lines)
    if not processors:
        processors = read_cpuid_r(lines)
    processors = {n: r for n, r in processors.items() if r}
    if not processors:
        sys.exit("%s: no processor's CPUID records found" % sys.argv[1])
    os.makedirs(sys.argv[2], exist_ok=True)
    with open(os.path.join(sys.argv[2], "hwloc-cpuid-info"), "w") as f:
        f.write("Architecture: x86\n")
    for number, records in processors.items():
        with open(os.path.join(sys.argv[2], "pu%d" % number), "w") as f:
            f.write("\n".join(pu_lines(records)) + "\n")


if __name__ == "__main__":
    main()
