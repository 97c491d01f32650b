#!/usr/bin/env python3
"""Every include of the library and the programs points down the house, and an
installed header includes only installed ones.

The folders stand in layers: each may include headers of its own folder and of
the folders listed before it, never of one after it. A header name must be
unique across the folders, so that which one an include finds does not depend
on the order of the include directories. A program's main file (NAME_main.cpp)
stands on top of the house and may include any folder."""
import os
import re
import sys

LAYERS = ['platform', 'cpuid', 'isa', 'identity', 'catalogue', 'snapshot', 'march', 'machine', 'decode',
          'output', 'direct', 'report', 'replay', 'quorix', 'fleet', 'diff']
root = sys.argv[1]
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

home = {}
faults = []
for layer in LAYERS:
    for name in sorted(os.listdir(os.path.join(root, layer))):
        if name.endswith('.h'):
            if name in home:
                faults.append(f'{layer}/{name}: a second header of that name ({home[name]}/{name})')
            home[name] = layer
for rank, layer in enumerate(LAYERS):
    for name in sorted(os.listdir(os.path.join(root, layer))):
        if not name.endswith(('.h', '.cpp', '.c')):
            continue
        with open(os.path.join(root, layer, name), encoding='utf-8') as f:
            for target in include.findall(f.read()):
                target = os.path.basename(target)
                if target not in home:
                    continue  # generated (quorix_version.h) or outside the house
                if LAYERS.index(home[target]) > rank and not name.endswith('_main.cpp'):
                    faults.append(f'{layer}/{name} includes {home[target]}/{target}, a folder above it')
# An installed header is all its users have: what it includes must be installed too.
with open(os.path.join(root, 'cmake', 'QuorixPublicHeaders.cmake'), encoding='utf-8') as f:
    listed = f.read().split('set(QUORIX_PUBLIC_HEADERS', 1)[1].split(')', 1)[0].split()
public = {os.path.basename(path) for path in listed}
for path in listed:
    with open(os.path.join(root, path), encoding='utf-8') as f:
        for target in include.findall(f.read()):
            if os.path.basename(target) in home and os.path.basename(target) not in public:
                faults.append(f'{path} is installed, and includes {target}, which is not')
for fault in faults:
    print(fault)
print(f'{len(home)} headers in {len(LAYERS)} folders: {len(faults)} faults')
sys.exit(1 if faults else 0)
