#!/usr/bin/env python3
"""quorix --baseline over the recorded real processors.

usage: baseline.py QUORIX SOURCE_DIR

- The algebra: random partitions and orders of the inputs, each group a
  baseline of its own (some through @LIST, some nested twice), give the flat
  baseline's JSON byte for byte.
- Against an independent computation: per host quorix --file F --json, the
  intersection of "usable" (null stays null, false wins) and the level as the
  minimum; a host's -march as quorix --file gives it where it can tell.
- Unknown: a saved report (no leaf 7 sub-leaf 1) leaves the sets of that leaf
  unknown, never yes or no; --check says so (2).
- A bad input among many: exit 2, its name and line on standard error,
  nothing on standard output.
- ulimit -n 32 with hundreds of inputs through @LIST.
- Who lacks an answer, by host: the first hosts with their processor counts.
- A host that lacks a set on some processors and cannot tell it on others
  lacks it.
- The -march of a fleet unknown where the recordings could change it.
- The target_clones line: wider groups than the fleet's -march, compiled
  with the installed g++ and that -march.
"""
import glob
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

quorix, source = sys.argv[1], sys.argv[2]
os.chdir(source)
singles = sorted(glob.glob('tests/dumps/*.txt'))
machines = sorted(glob.glob('tests/dumps/machines/*.txt'))
reports = sorted(glob.glob('tests/replay/golden/*.64.txt'))
inputs = singles + machines + reports
faults = []


def run(args, stdin=None, shell=False):
    return subprocess.run(args if shell else [quorix] + args, input=stdin, capture_output=True,
                          text=True, shell=shell)


def baseline(args):
    result = run(['--baseline'] + args + ['--json'])
    if result.returncode != 0:
        faults.append(f'--baseline {" ".join(args[:3])} ...: exit {result.returncode}: {result.stderr.strip()}')
    return result.stdout


def expect(condition, what):
    if not condition:
        faults.append(what)


tmp = tempfile.mkdtemp(prefix='quorix-baseline-')
flat = baseline(inputs)
flat_json = json.loads(flat)
expect(flat_json['hosts'] == len(inputs), f'hosts {flat_json["hosts"]} of {len(inputs)} inputs')

# The algebra: partitions and orders, groups written as baselines and read
# back, as files, through a list, or through standard input.
for seed in range(24):
    rng = random.Random(seed)
    order = inputs[:]
    rng.shuffle(order)
    groups = []
    while order:
        size = rng.randint(1, 30)
        groups.append(order[:size])
        order = order[size:]
    parts = []
    for g, group in enumerate(groups):
        how = rng.randrange(4)
        if how == 0:  # left as they are, among the baselines
            parts.extend(group)
            continue
        if how == 1:
            listing = os.path.join(tmp, f'{seed}-{g}.list')
            with open(listing, 'w') as f:
                f.write('\n'.join(group) + '\n\n')
            text = baseline(['@' + listing])
        else:
            text = baseline(group)
        path = os.path.join(tmp, f'{seed}-{g}.json')
        with open(path, 'w') as f:
            f.write(text)
        parts.append(path)
    rng.shuffle(parts)
    # Nested once more: the first half of the parts as one baseline.
    if len(parts) > 2 and seed % 2 == 0:
        half = len(parts) // 2
        nested = os.path.join(tmp, f'{seed}-nested.json')
        with open(nested, 'w') as f:
            f.write(baseline(parts[:half]))
        parts = parts[half:] + [nested]
    # One baseline through standard input (a dump read so would be named
    # "-" among the places).
    piped = next((p for p in parts if p.endswith('.json')), None)
    rest = [p for p in parts if p != piped]
    if piped is not None:
        with open(piped) as f:
            result = run(['--baseline', '-'] + rest + ['--json'], stdin=f.read())
    else:
        result = run(['--baseline'] + rest + ['--json'])
    expect(result.returncode == 0, f'seed {seed}: exit {result.returncode}: {result.stderr.strip()}')
    if result.stdout != flat:
        faults.append(f'seed {seed}: {len(groups)} groups give another baseline than the flat one')

# Against quorix --file, host by host, for the dumps of one processor.
hosts = singles + reports
expected_usable = {}
level = None
for path in hosts:
    answer = json.loads(run(['--file', path, '--json']).stdout)
    for name, support in answer['sets'].items():
        now = expected_usable.get(name, True)
        value = support['usable']
        expected_usable[name] = False if (now is False or value is False) else (None if (now is None or value is None) else True)
    usable = answer['level']['usable']
    level = usable if level is None or usable is None or level is None else min(level, usable)
    # A host's -march is the one of quorix --file wherever that can tell it
    # and the host has long mode (else --file gives a 32-bit name).
    alone = json.loads(baseline([path]))
    if answer['level']['usable'] and answer['level']['usable'] >= 1:
        for key, name in answer['march'].items():
            if name is not None and key != 'reason':
                expect(alone['march'].get(key) == name,
                       f'{path}: {key}: --baseline gives {alone["march"].get(key)}, --file {name}')
    expect(alone['level'] == {k: answer['level'][k] for k in ('hardware', 'usable')},
           f'{path}: level {alone["level"]}, --file {answer["level"]}')
together = json.loads(baseline(hosts))
lacking_hosts = {}
for path in hosts:
    for name, support in json.loads(run(['--file', path, '--json']).stdout)['sets'].items():
        if support['usable'] is False:
            lacking_hosts[name] = lacking_hosts.get(name, 0) + 1
for name in expected_usable:
    got = together['lacking'].get(name, {}).get('hosts', 0)
    expect(got == lacking_hosts.get(name, 0), f'{name}: {got} hosts lack it, computed {lacking_hosts.get(name, 0)}')
for name, value in expected_usable.items():
    expect(together['sets'][name]['usable'] == value,
           f'{name}: usable {together["sets"][name]["usable"]} over the hosts, computed {value}')
expect(together['level']['usable'] == level, f'level {together["level"]["usable"]}, computed minimum {level}')

# Every processor of a machine counts: the machine's own answer of what
# every processor may use (quorix --file --topology --json), for the recorded
# machines and for machines of two different processors put together.
pairs = []
for k in range(0, len(singles) - 1, 5):
    two = os.path.join(tmp, f'two-{k}.txt')
    with open(two, 'w') as out:
        for path in (singles[k], singles[-1 - k]):
            with open(path) as f:
                out.write(f.read())
    pairs.append(two)
for path in machines + pairs:
    topology = json.loads(run(['--file', path, '--topology', '--json']).stdout)['topology']
    alone = json.loads(baseline([path]))
    usable = sorted(n for n, s in alone['sets'].items() if s['usable'])
    expect(usable == sorted(topology['sets_everywhere']),
           f'{path}: usable everywhere {set(usable) ^ set(topology["sets_everywhere"])} apart from --topology')
    expect(alone['level']['usable'] == topology['x86_64_level_everywhere'],
           f'{path}: level {alone["level"]["usable"]}, --topology {topology["x86_64_level_everywhere"]}')

# Unknown: a saved report of a Sapphire Rapids beside its full dump.
report = 'tests/replay/golden/GenuineIntel00806F8_SapphireRapids_05_CPUID.64.txt'
full = 'tests/dumps/GenuineIntel00806F8_SapphireRapids_05_CPUID.txt'
pair = json.loads(baseline([report, full]))
of_report = json.loads(run(['--file', report, '--json']).stdout)['sets']
of_full = json.loads(run(['--file', full, '--json']).stdout)['sets']
unknown = [n for n, s in of_report.items() if s['usable'] is None]
expect('avxvnni' in unknown and 'avx512bf16' in unknown, f'the report is unknown of {unknown}')
for name in unknown:
    want = False if of_full[name]['usable'] is False else None
    expect(pair['sets'][name]['usable'] is want, f'{name}: {pair["sets"][name]["usable"]} where unknown on one host')
    expect(pair['lacking'][name]['unknown']['hosts'] == 1, f'{name}: not one host that cannot tell')
expect(run(['--baseline', report, full, '--check', 'avxvnni']).returncode == 2, '--check avxvnni: not 2')
expect(run(['--baseline', report, full, '--check', 'avx512f']).returncode == 0, '--check avx512f: not 0')
expect(run(['--baseline', report, full, 'tests/dumps/GenuineIntel0050654_SkylakeX_CPUID.txt', '--check',
            'avxvnni']).returncode == 1, '--check avxvnni with a host without it: not 1')

# A bad input among many: a malformed line, a file that does not open, a
# baseline cut short.
bad = os.path.join(tmp, 'bad.txt')
with open(singles[10]) as f:
    lines = f.read().split('\n')
register = next(i for i, line in enumerate(lines) if line.startswith('0x00000001[0]:'))
lines[register] = '0x00000001[0]:\t00000F25\t0002G809\t00004400\tBFEBFBFF'
with open(bad, 'w') as f:
    f.write('\n'.join(lines))
cut = os.path.join(tmp, 'cut.json')
with open(cut, 'w') as f:
    f.write(flat[:len(flat) // 2])
for wrong, where in ((bad, f'{bad}:{register + 1}:'), (os.path.join(tmp, 'absent.txt'), 'absent.txt'),
                     (cut, f'{cut}:')):
    middle = inputs[:40] + [wrong] + inputs[40:]
    result = run(['--baseline'] + middle + ['--json'])
    expect(result.returncode == 2, f'{wrong}: exit {result.returncode}')
    expect(result.stdout == '', f'{wrong}: something on standard output')
    expect(where in result.stderr, f'{wrong}: stderr {result.stderr.strip()!r} does not name {where}')

# A baseline is read as JSON: in any spacing and member order it reads back
# to the same; a member it does not know is refused at its line and column.
# After a UTF-8 byte order mark too, as some Windows writers save JSON.
for i, (indent, keys, mark) in enumerate(((None, True, ''), (4, False, ''), (2, False, '\ufeff'))):
    reordered = os.path.join(tmp, f'reordered-{i}.json')
    data = json.loads(flat)
    if not keys:
        data = dict(reversed(list(data.items())))
    with open(reordered, 'w', encoding='utf-8') as f:
        f.write(mark)
        json.dump(data, f, indent=indent, sort_keys=keys)
    result = run(['--baseline', reordered, '--json'])
    expect(result.stdout == flat, f'{reordered}: another baseline read back ({result.stderr.strip()})')
unknown_member = os.path.join(tmp, 'unknown-member.json')
with open(unknown_member, 'w') as f:
    f.write(flat.replace('"processors": ', '"bogus": 1, "processors": ', 1))
result = run(['--baseline', unknown_member])
expect(result.returncode == 2 and f'{unknown_member}:3:' in result.stderr and 'bogus' in result.stderr,
       f'a baseline with an unknown member: exit {result.returncode}, {result.stderr.strip()!r}')

# A bad input that a list names: the list's line too.
listing = os.path.join(tmp, 'bad.list')
with open(listing, 'w') as f:
    f.write('\n'.join(singles[:5] + [bad] + singles[5:]) + '\n')
result = run(['--baseline', '@' + listing])
expect(result.returncode == 2 and result.stdout == '' and f'{bad}:{register + 1}:' in result.stderr and
       f'{listing}:6:' in result.stderr, f'a bad input of a list: {result.stderr.strip()!r}')

# --check --verbose: who lacks each name that is not usable everywhere.
mixed = ['tests/dumps/GenuineIntel0050654_SkylakeX_CPUID.txt', 'tests/dumps/GenuineIntel00806F8_SapphireRapids_05_CPUID.txt']
result = run(['--baseline'] + mixed + ['--check', '-v', 'avx512f', 'avx512fp16', 'amx-tile'])
expect(result.returncode == 1, f'--check: exit {result.returncode}')
lines = result.stderr.strip().split('\n')
expect(lines == [f'avx512fp16: 1 host (1 processor) lacks it: {mixed[0]}', f'amx-tile: 1 host (1 processor) lacks it: {mixed[0]}'],
       f'--check -v: {lines}')
result = run(['--baseline'] + mixed + ['--march', '--gcc', '13'])
expect(result.returncode == 0 and result.stdout == '-march=skylake-avx512\n', f'--march: {result.stdout!r} {result.stderr!r}')

# A dump on standard input is named so among the places.
with open(mixed[1]) as f:
    result = run(['--baseline', '-', mixed[0], '--check', '-v', 'sgx'], stdin=f.read())
expect(result.stderr == f'sgx: 2 hosts (2 processors) lack it: standard input, {mixed[0]}\n',
       f'standard input among the places: {result.stderr!r}')

# Few open files, many inputs.
listing = os.path.join(tmp, 'many.list')
with open(listing, 'w') as f:
    for k in range(6):
        f.write('\n'.join(singles) + '\n')
result = run(f'ulimit -n 32 && {quorix} --baseline @{listing} --json', shell=True)
expect(result.returncode == 0, f'ulimit -n 32: exit {result.returncode}: {result.stderr.strip()}')
if result.returncode == 0:
    expect(json.loads(result.stdout)['hosts'] == 6 * len(singles), 'ulimit -n 32: hosts')

# Who lacks an answer, by host: the first few files in name order, each with
# how many of its processors lack it (as the host alone says) and its first
# few numbers; the same file given twice is one host whose counts add. On
# machines of many processors the second and third hosts are named too.
alone_lacking = {path: json.loads(baseline([path]))['lacking'] for path in machines}
twice = machines[0]
by_host = json.loads(baseline(machines + [twice]))
named_several = 0
for name, lack in by_host['lacking'].items():
    files = sorted(p for p in machines if alone_lacking[p].get(name, {}).get('processors', 0) > 0)
    want = [(p, alone_lacking[p][name]['processors'] * (2 if p == twice else 1),
             alone_lacking[p][name]['first'][0].get('first')) for p in files[:3]]
    got = [(h['file'], h.get('processors'), h.get('first')) for h in lack['first']]
    expect(got == want, f'{name}: first hosts {got}, each alone gives {want}')
    named_several += len(want) > 1 and want[0][1] > 3
    if len(want) > 1:
        listed = run(['--baseline'] + machines + ['--check', '-v', name]).stderr
        expect(all(p in listed for p, _, _ in want), f'--check -v {name} names not {[p for p, _, _ in want]}: {listed!r}')
expect(named_several > 0, 'no name that hosts of many processors lack names more than one host')
text = run(['--baseline'] + machines).stdout
expect(', processors 0, 1, 2' not in text and '(processors 0, 1, 2, ...)' not in text, 'a host listed by its first processors alone')

# A host where some processors lack a set and the others cannot tell it: it
# lacks it (1 host), and no line says that 0 hosts cannot tell it.
two = os.path.join(tmp, 'report-skylake-x-and-sapphire-rapids.txt')
with open(two, 'w') as out:
    for path in ('tests/replay/golden/GenuineIntel0050654_SkylakeX_CPUID.64.txt', report):
        with open(path) as f:
            out.write(f.read())
text = run(['--baseline', two, full]).stdout
expect(' 0 hosts' not in text, f'a line of 0 hosts: {[l for l in text.splitlines() if " 0 hosts" in l]}')
expect('1 host (1 processor) lacks: ' in text, 'no line of the one host that lacks (lacks, one host)')
result = run(['--baseline', two, full, '--check', '-v', 'avxvnni'])
expect(result.returncode == 1 and result.stderr == f'avxvnni: 1 host (1 processor) lacks it: {two} (processor 0)\n',
       f'--check -v avxvnni on a host that lacks it and cannot tell it: {result.returncode} {result.stderr!r}')
lacking = json.loads(baseline([two, full]))['lacking']['avxvnni']
expect(lacking['hosts'] == 1 and lacking['unknown']['processors'] == 0, f'avxvnni: {lacking}')

# The -march of a fleet whose recordings cannot tell a set that decides it:
# unknown, as --march of the recording (exit 2, what it cannot tell), and
# not a narrower name that the known sets allow; with its full dump beside
# it, the report still decides it. A set that no candidate needs does not.
for path in reports:
    twin = os.path.join('tests/dumps', os.path.basename(path).replace('.64.txt', '.txt'))
    of_file = run(['--file', path, '--march'])
    # A host without long mode: --file gives a 32-bit name, the fleet none.
    if not os.path.exists(twin) or run(['--baseline', twin, '--march']).returncode == 1:
        continue
    for fleet_inputs in ([path], [path, twin], [twin, path, path]):
        result = run(['--baseline'] + fleet_inputs + ['--march'])
        expect((result.returncode, result.stdout) == (of_file.returncode, of_file.stdout),
               f'--baseline {fleet_inputs} --march: {result.returncode} {result.stdout!r}, '
               f'--file --march {of_file.returncode} {of_file.stdout!r}')
        if of_file.returncode == 2:
            expect('cannot tell' in result.stderr, f'{fleet_inputs}: --march says not what: {result.stderr!r}')
            answer = json.loads(baseline(fleet_inputs))
            expect(all(v is None for v in answer['march'].values()), f'{fleet_inputs}: JSON -march {answer["march"]}')
            expect('march:     unknown' in run(['--baseline'] + fleet_inputs).stdout, f'{fleet_inputs}: text -march')
            expect(answer['split']['march']['gcc'].get('unknown') == 1 + (path in fleet_inputs[2:]),
                   f'{fleet_inputs}: split {answer["split"]["march"]["gcc"]}')

# The target_clones line of the split: the groups wider than the fleet's
# own -march, largest first, never that -march itself (the default is
# compiled with it); none where no group is wider. It compiles with the
# installed g++ given the fleet's -march, as a user builds it.
d = 'tests/dumps/'
servers = [d + 'GenuineIntel0050654_SkylakeX_CPUID.txt', d + 'GenuineIntel00606A6_ICX_04_CPUID.txt',
           d + 'GenuineIntel00806F8_SapphireRapids_05_CPUID.txt', d + 'GenuineIntel00A06D1_GraniteRapids_03_CPUID.txt']
zen_and_skylake = [d + 'AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt', d + 'AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt',
                   d + 'GenuineIntel0050654_SkylakeX_CPUID.txt']
one_kind = [d + 'GenuineIntel00806F8_SapphireRapids_05_CPUID.txt',
            d + 'machines/GenuineIntel00806F8_SapphireRapids_05_CPUID.txt']
clone_cases = (
    ('every input', inputs, None),
    ('Intel servers', servers, ['sapphirerapids', 'icelake-server']),
    ('two Zen and a Skylake-X', zen_and_skylake, ['skylake-avx512']),
    ('one kind', one_kind, []),
)
for what, fleet_inputs, want in clone_cases:
    text = run(['--baseline'] + fleet_inputs).stdout
    own = run(['--baseline'] + fleet_inputs + ['--march']).stdout.strip()
    clones = [line.strip() for line in text.split('\n') if 'target_clones' in line]
    if want == []:
        expect(clones == [], f'{what}: {clones}, where no group is wider than {own}')
        continue
    expect(len(clones) == 1, f'{what}: {len(clones)} target_clones lines')
    if not clones:
        continue
    arches = clones[0].split('"default",')[1].split(')')[0].replace('"', '').replace('arch=', '').split(',')
    expect(own == '' or own[len('-march='):] not in arches, f'{what}: the fleet\'s own {own} among the clones')
    if want is not None:
        expect(arches == want, f'{what}: clones {arches}, expected {want}')
    if shutil.which('g++'):
        source_file = os.path.join(tmp, 'clones.cpp')
        with open(source_file, 'w') as f:
            f.write(clones[0] + '\nint twice(int x) { return 2 * x; }\nint main() { return twice(0); }\n')
        result = subprocess.run(['g++', '-O2'] + ([own] if own else []) + ['-c', source_file, '-o',
                                os.path.join(tmp, 'clones.o')], capture_output=True, text=True)
        expect(result.returncode == 0, f'{what}: {own} {clones[0]}: g++: {result.stderr.strip()}')

shutil.rmtree(tmp)
for fault in faults:
    print(fault)
print(f'{len(inputs)} inputs: {len(faults)} faults')
sys.exit(1 if faults else 0)
