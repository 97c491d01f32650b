#!/usr/bin/env python3
"""Makes the second machine of a pair from a recorded one, as a BIOS setting,
an operating system or a hypervisor would change it: the dump read is an
InstLatx64 file of every processor ("------[ ... Logical CPU #N ]------"
sections of "CPUID LLLLLLLL: EAX-EBX-ECX-EDX [SL nn]" lines), the dump
written the same, or quorix --dump's format where --xcr0 is given.

  edit_dump.py IN OUT [--keep even|odd|core-type=0x40] [--clear LEAF.SUB.REG.BIT]
                      [--field LEAF.SUB.REG.LOW.WIDTH=VALUE] [--xcr0 HEX]

--keep drops the other processors and numbers those kept from 0; --clear
clears a bit and --field sets a field on every processor kept; --xcr0 writes
quorix --dump's format with that XCR0 in each processor's header (the
records unchanged)."""
import re
import sys

REGS = {'eax': 0, 'ebx': 1, 'ecx': 2, 'edx': 3}
record = re.compile(r'^CPUID ([0-9A-F]{8}): ([0-9A-F]{8})-([0-9A-F]{8})-([0-9A-F]{8})-([0-9A-F]{8})(.*)$')
header = re.compile(r'^------\[ (?:CPUID Registers / )?Logical CPU #(\d+) \]------$')


def read(path):
    """The processors' sections: [[leaf, subleaf, [regs], rest]] each."""
    processors = []
    for line in open(path, encoding='utf-8'):
        line = line.rstrip('\n')
        if header.match(line):
            processors.append([])
            continue
        m = record.match(line)
        if m and processors:
            sub = re.search(r'\[SL ([0-9A-F]{2})\]', m.group(6))
            processors[-1].append([int(m.group(1), 16), int(sub.group(1), 16) if sub else 0,
                                   [int(m.group(k), 16) for k in range(2, 6)], m.group(6)])
    return processors


def regs_of(processor, leaf, subleaf):
    for r in processor:
        if r[0] == leaf and r[1] == subleaf:
            return r[2]
    return None


def key(text):
    """LEAF.SUB.REG and the rest, numbers in hex or decimal."""
    parts = text.split('.')
    return int(parts[0], 0), int(parts[1], 0), REGS[parts[2].lower()], [int(p, 0) for p in parts[3:]]


def main():
    args = sys.argv[1:]
    src, dst, ops = args[0], args[1], args[2:]
    processors = read(src)
    xcr0 = None
    i = 0
    while i < len(ops):
        op, value = ops[i], ops[i + 1]
        i += 2
        if op == '--keep':
            if value in ('even', 'odd'):
                processors = processors[0 if value == 'even' else 1::2]
            else:
                wanted = int(value.split('=')[1], 0)
                processors = [p for p in processors if (regs_of(p, 0x1A, 0) or [0])[0] >> 24 == wanted]
        elif op == '--clear':
            leaf, sub, reg, (bit,) = key(value)
            for p in processors:
                regs_of(p, leaf, sub)[reg] &= ~(1 << bit)
        elif op == '--field':
            where, number = value.split('=')
            leaf, sub, reg, (low, width) = key(where)
            mask = ((1 << width) - 1) << low
            for p in processors:
                regs = regs_of(p, leaf, sub)
                regs[reg] = regs[reg] & ~mask | (int(number, 0) << low) & mask
        elif op == '--xcr0':
            xcr0 = int(value, 0)
        else:
            sys.exit(f'edit_dump.py: unknown operation {op}')
    with open(dst, 'w', encoding='utf-8') as out:
        for n, p in enumerate(processors):
            if xcr0 is None:
                out.write(f'------[ Logical CPU #{n} ]------\n')
                for leaf, sub, regs, rest in p:
                    out.write(f'CPUID {leaf:08X}: ' + '-'.join(f'{r:08X}' for r in regs) + rest + '\n')
            else:
                out.write(f'CPU {n}: processors={len(processors)} records={len(p)} xcr0={xcr0:#x} '
                          'tile_grantable=false shstk=false\n')
                for leaf, sub, regs, _ in sorted(p, key=lambda r: (r[0], r[1])):
                    out.write(f'   0x{leaf:08x} 0x{sub:02x}: ' +
                              ' '.join(f'{n}=0x{r:08x}' for n, r in zip(REGS, regs)) + '\n')


main()
