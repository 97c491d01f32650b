#!/usr/bin/env python3
"""quorix --nfd as node-feature-discovery reads it: on every recorded dump,
this processor and a few qemu-user models, each line is a legal Kubernetes
label (the rules written here from Kubernetes', not from the program), and
each value is what quorix --json of the same input says, over all its
processors (--topology --json: what every processor has).

usage: nfd.py QUORIX TESTS_DIR   (QUORIX_QEMU_SKIP: why qemu-user is not run)"""
import glob
import json
import os
import re
import subprocess
import sys

quorix, tests = sys.argv[1], sys.argv[2]
failures = []

# A label's name: an optional prefix (a DNS subdomain, at most 253
# characters, and '/'), then at most 63 characters, alphanumeric at both
# ends, '-', '_', '.' and alphanumerics between. A value: the same 63, or
# empty.
PART = r'[A-Za-z0-9]([-A-Za-z0-9_.]*[A-Za-z0-9])?'
DNS_LABEL = r'[a-z0-9]([-a-z0-9]*[a-z0-9])?'
NAME = re.compile(rf'^(?:(?P<prefix>{DNS_LABEL}(\.{DNS_LABEL})*)/)?(?P<name>{PART})$')
VALUE = re.compile(rf'^(?:{PART})?$')


def legal(line):
    if '=' not in line:
        return 'no "="'
    name, value = line.split('=', 1)
    m = NAME.match(name)
    if not m or len(m.group('name')) > 63 or len(m.group('prefix') or '') > 253:
        return 'name breaks the label rules'
    if not VALUE.match(value) or len(value) > 63:
        return 'value breaks the label rules'
    return None


def label_text(text):
    """The rule quorix documents for a free text: lower case, every run of
    other characters one '-', none at the ends, at most 63 characters."""
    return re.sub(r'[^a-z0-9]+', '-', text.lower()).strip('-')[:63].rstrip('-')


def run(command):
    return subprocess.run(command, capture_output=True, text=True)


def check(what, command):
    nfd, js, march, topology = (run(command + option) for option in
                                (['--nfd'], ['--json'], ['--march'], ['--topology', '--json']))
    if nfd.returncode != 0 or js.returncode != 0 or topology.returncode != 0:
        failures.append(f'{what}: exit {nfd.returncode} / {js.returncode}: {nfd.stderr}{js.stderr}')
        return
    labels = {}
    for line in nfd.stdout.splitlines():
        why = legal(line)
        if why:
            failures.append(f'{what}: {line!r}: {why}')
        name, _, value = line.partition('=')
        if name in labels:
            failures.append(f'{what}: {name} twice')
        labels[name] = value
    d = json.loads(js.stdout)
    everywhere = json.loads(topology.stdout)['topology']
    same = not everywhere['sets_somewhere']
    expected = {}
    if d['level']['usable'] is not None:
        expected['quorix.x86-64-level'] = str(min(d['level']['usable'], everywhere['x86_64_level_everywhere']))
    if d['avx10']['usable'] is not None:
        expected['quorix.avx10'] = str(min(d['avx10']['usable'], everywhere['avx10_everywhere']))
    # The name every GCC of the table takes: --march's, which answers the
    # same question (none where it cannot tell, exit 2); where the JSON's
    # answers for each GCC are told and agree, that one.
    # (Of the first processor: where the processors differ, the caller says.)
    if march.returncode == 0 and same:
        expected['quorix.march'] = march.stdout.strip().removeprefix('-march=')
    gcc = {v for k, v in d['march'].items() if k.startswith('gcc')}
    if same and len(gcc) == 1 and None not in gcc and expected.get('quorix.march') != min(gcc):
        failures.append(f'{what}: --march {march.stdout.strip()}, every GCC of --json {min(gcc)}')
    m = d['microarchitecture']
    if m['known']:
        cores = m['core'] + (' + ' + m['efficiency_core'] if m['efficiency_core'] else '')
        expected['quorix.uarch'] = label_text(cores)
    leaf7 = [r for r in d['records'] if r['leaf'] == 7 and r['subleaf'] == 0]
    if leaf7 or d['records'][0]['eax'] < 7:
        hybrid = bool(leaf7) and bool(leaf7[0]['edx'] >> 15 & 1)
        expected['quorix.hybrid'] = 'true' if hybrid else 'false'
    for name, s in d['sets'].items():
        if s['usable'] and name in everywhere['sets_everywhere']:
            expected['quorix.isa.' + name] = 'true'
    if not same:
        expected['quorix.march'] = labels.get('quorix.march')
    if labels != expected:
        extra = sorted(set(labels.items()) - set(expected.items()))
        lacking = sorted(set(expected.items()) - set(labels.items()))
        failures.append(f'{what}: --nfd differs from --json: extra {extra}, lacking {lacking}')
    return labels


inputs = sorted(glob.glob(f'{tests}/dumps/*.txt') + glob.glob(f'{tests}/dumps/machines/*.txt') +
                glob.glob(f'{tests}/replay/golden/*.64.txt') + glob.glob(f'{tests}/replay/samples/*'))
seen = {}
for path in inputs:
    labels = check(os.path.basename(path), [quorix, '--file', path])
    if labels:
        for name in labels:
            seen[name] = seen.get(name, 0) + 1
check('this processor', [quorix])

# A recording that cannot tell: a saved report has no leaf 7 sub-leaf 1, so
# the AVX10 version, avxvnni and the -march that reads them are left out.
report = check('saved report', [quorix, '--file', f'{tests}/replay/golden/GenuineIntel0090672_AlderLake_03_CPUID.64.txt'])
if report is not None:
    for name in ('quorix.avx10', 'quorix.isa.avxvnni', 'quorix.march'):
        if name in report:
            failures.append(f'saved report: {name} told although the report cannot tell it')
    if report.get('quorix.uarch') != 'golden-cove-gracemont' or report.get('quorix.hybrid') != 'true':
        failures.append(f'saved report: uarch and hybrid {report.get("quorix.uarch")}, {report.get("quorix.hybrid")}')

# Two processors, the second without AVX2: the host's answers are those of
# the second alone, but for the microarchitecture and hybrid flag they share.
two = f'{tests}/replay/samples/cpuid_r_two_cpus.txt'
with open(two) as f:
    lines = f.read().splitlines(keepends=True)
second = lines.index('CPU 1:\n')
avx2 = next(i for i in range(second, len(lines)) if '0x00000007 0x00:' in lines[i])
lines[avx2] = lines[avx2].replace('ebx=0x219c07ab', 'ebx=0x219c078b')
os.makedirs(os.environ.get('TMPDIR', '/tmp'), exist_ok=True)
apart = os.path.join(os.environ.get('TMPDIR', '/tmp'), f'nfd_apart_{os.getpid()}.txt')
alone = apart.replace('apart', 'alone')
with open(apart, 'w') as f:
    f.writelines(lines)
with open(alone, 'w') as f:
    f.writelines(lines[second + 1:])
host, narrow = check('two processors apart', [quorix, '--file', apart]), check('the second alone', [quorix, '--file', alone])
os.remove(apart)
os.remove(alone)
if host is not None and narrow is not None:
    if 'quorix.isa.avx2' in host or host != narrow:
        failures.append(f'two processors apart: {sorted(set(host.items()) ^ set(narrow.items()))}')

# Every kind of line appears somewhere, each microarchitecture text among them legal.
for name in ('quorix.x86-64-level', 'quorix.avx10', 'quorix.march', 'quorix.uarch', 'quorix.hybrid',
             'quorix.isa.avx2', 'quorix.isa.avx512f', 'quorix.isa.amx-tile', 'quorix.isa.sse4.1'):
    if not seen.get(name):
        failures.append(f'no input has {name}')

skip = os.environ.get('QUORIX_QEMU_SKIP')
if skip:
    print(f'qemu-user models skipped: {skip}')
else:
    for model in ('Nehalem', 'Haswell', 'EPYC-Rome', 'Skylake-Client,-avx2', 'Icelake-Server', 'Cooperlake', 'KnightsMill', 'Opteron_G4', 'Conroe'):
        check(f'qemu-x86_64 -cpu {model}', ['qemu-x86_64', '-cpu', model, quorix])

# Bad combinations: exit 2, nothing on standard output.
for args in (['--nfd', '--json'], ['--nfd', '--check', 'avx2'], ['--nfd', '--march'], ['--nfd', '--dump'],
             ['--nfd', '--topology'], ['--nfd', '--nfd']):
    r = run([quorix] + args)
    if r.returncode != 2 or r.stdout:
        failures.append(f'quorix {" ".join(args)}: exit {r.returncode}, {len(r.stdout)} bytes out')

for f in failures:
    print('FAIL:', f)
print(f'{len(inputs) + 2} inputs: {len(failures)} failures')
sys.exit(1 if failures else 0)
