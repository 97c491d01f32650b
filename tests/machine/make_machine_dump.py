#!/usr/bin/env python3
"""Writes a dump of every processor of a made-up Intel machine in the format
of Debian's `cpuid -r` ("CPU N:" blocks), for the checks of machines that no
fixture holds: one too large to keep, and topologies no machine can have.

usage: make_machine_dump.py SHAPE > DUMP

SHAPE is one of
  large        5 packages of 110 cores with 2 threads (1100 processors;
               leaf 0xB: SMT shift 1, core shift 8)
  copies       one processor (APIC ID 0) recorded as processors 0 to 15
  same-number  three processors of one package, the last two both "CPU 1:"
  out-of-order 8 processors of one package whose leaf 0xB reports its core
               level (shift 3) before its SMT level (shift 1)
"""
import sys

VENDOR = (0x756E6547, 0x6C65746E, 0x49656E69)  # "GenuineIntel" as EBX, ECX, EDX
# Leaf 1: family 6 model 0x55; EDX FPU TSC CX8 CMOV MMX FXSR SSE SSE2 HTT,
# ECX SSE3 SSSE3 CX16 SSE4.1 SSE4.2 x2APIC POPCNT.
LEAF1_EAX, LEAF1_ECX, LEAF1_EDX = 0x00050654, 0x00B82201, 0x17808111


def processor(number, apic, levels, logical):
    """One "CPU N:" block: leaf 0, leaf 1 and leaf 0xB's levels (type, shift)."""
    rows = [(0x0, 0, (0xB,) + VENDOR),
            (0x1, 0, (LEAF1_EAX, (apic & 0xFF) << 24 | (logical & 0xFF) << 16 | 8 << 8,
                      LEAF1_ECX, LEAF1_EDX))]
    for i, (kind, shift) in enumerate(levels):
        rows.append((0xB, i, (shift, 1 << shift & 0xFFFF, kind << 8 | i, apic)))
    rows.append((0xB, len(levels), (0, 0, len(levels), apic)))
    rows.append((0x80000000, 0, (0x80000001, 0, 0, 0)))
    rows.append((0x80000001, 0, (0, 0, 1, 1 << 29 | 1 << 20 | 1 << 11)))
    lines = [f"CPU {number}:"]
    for leaf, sub, (a, b, c, d) in rows:
        lines.append(f"   0x{leaf:08x} 0x{sub:02x}: eax=0x{a:08x} ebx=0x{b:08x} ecx=0x{c:08x} edx=0x{d:08x}")
    return "\n".join(lines)


def main(shape):
    blocks = []
    if shape == "large":
        n = 0
        for package in range(5):
            for core in range(110):
                for thread in range(2):
                    apic = package << 8 | core << 1 | thread
                    blocks.append(processor(n, apic, [(1, 1), (2, 8)], 255))
                    n += 1
    elif shape == "copies":
        blocks = [processor(n, 0, [(1, 0), (2, 0)], 1) for n in range(16)]
    elif shape == "same-number":
        blocks = [processor(n, apic, [(1, 0), (2, 2)], 3) for n, apic in ((0, 0), (1, 1), (1, 2))]
    elif shape == "out-of-order":
        blocks = [processor(apic, apic, [(2, 3), (1, 1)], 8) for apic in range(8)]
    else:
        sys.exit(__doc__)
    print("\n".join(blocks))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) == 2 else "")
