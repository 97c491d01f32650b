#!/usr/bin/env python3
"""quorix --decode beside Debian's cpuid -1, on every recorded dump and this host.

For each dump of tests/dumps (and the live host): quorix --decode --json --file
DUMP, its records written in the raw layout of `cpuid -r`, and `cpuid -1 -f` of
those; then every field that both decode is compared through the mapping files
cpuid_map_*.txt beside this script. A mapping line is

    cpuid's heading | cpuid's label | leaf | sub-leaf | quorix's field [| reading]

a heading or a label after '~' is a regular expression; the sub-leaf is a
number, '#' (the number of cpuid's "--- cache N ---" block) or '$1' (the
heading's first group). The reading says how cpuid shows the field's bits:
raw (the default: the number, true/false, or the number in parentheses,
decimal or hex), plus1 (the bits + 1), xss ("IA32_XSS ..." 1, "XCR0 ..." 0),
numerator and denominator (the two sides of "240/2"), hz ("25000000 Hz"),
half (a ratio in halves: "22.0" or "22.5" are 44 or 45); "amd" after it, or
alone, marks a field of AMD's layout, which cpuid prints on every vendor's
processor: where quorix decodes no such field, that is a fault on AMD's and
Hygon's processors alone.

Fails on a value that differs, on a mapped field that cpuid prints and quorix
lacks, and on a mapped line that cpuid omits where it prints another line of
the same leaf and sub-leaf under that heading (a sub-leaf given by number:
cpuid ends a cache's or a level's block early where the walk ends). Lists, without failing, what
cpuid prints under a mapped heading that no line maps.

Also, on every dump of tests/dumps and tests/dumps/machines: quorix --decode
(text, JSON, --all) exits 0, its JSON parses, each leaf appears once, every leaf
with a table has its fields, each field's value is its registers' bits and the
reserved bits set are those outside every field; --all on recorded machines
tells the hybrid ones from those whose processors differ in their IDs alone.

And the live walk under qemu-user's processor models: quorix --decode beside
cpuid -1 there, and every sub-leaf that cpuid -1 -r finds set within the ranges
the walk takes is one the walk executes.

--summary prints, over the dumps (and the live walks, unless --no-live), a
table per leaf: the dumps where both decode it, cpuid alone, quorix alone;
and per leaf the fields only one side decodes: cpuid's lines that no mapping
reads, and quorix's fields that no mapping names.

    compare_cpuid.py QUORIX DUMPS_DIR [--no-live] [--count] [--summary]
"""
import concurrent.futures
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


READINGS = ('raw', 'plus1', 'xss', 'numerator', 'denominator', 'hz', 'half')


def read_maps():
    lines = []
    for path in sorted(glob.glob(os.path.join(HERE, 'cpuid_map_*.txt'))):
        with open(path, encoding='utf-8') as f:
            for number, text in enumerate(f, 1):
                text = text.rstrip('\n')
                if not text.strip() or text.lstrip().startswith('#'):
                    continue
                parts = [p.strip() for p in text.split('|')]
                if len(parts) not in (5, 6):
                    sys.exit(f'{path}:{number}: five or six columns, not {len(parts)}')
                heading, label, leaf, subleaf, name = parts[:5]
                words = parts[5].split() if len(parts) == 6 else []
                amd = 'amd' in words
                words = [w for w in words if w != 'amd']
                reading = words[0] if len(words) == 1 else 'raw' if not words else ' '.join(words)
                if reading not in READINGS:
                    sys.exit(f'{path}:{number}: unknown reading {reading}')
                lines.append({
                    'where': f'{os.path.basename(path)}:{number}',
                    'heading': heading, 'label': label, 'leaf': int(leaf, 16),
                    'subleaf': subleaf, 'name': name, 'reading': reading, 'amd': amd,
                    'heading_re': re.compile(heading[1:] + '$') if heading.startswith('~') else None,
                    'label_re': re.compile(label[1:] + '$') if label.startswith('~') else None,
                })
    return lines


RAW_LINE = re.compile(r'^\s+0x([0-9a-f]{8}) 0x([0-9a-f]{2}): eax=')
HEADING_LEAF = re.compile(r'\((0x[0-9a-f]+|[0-9a-f]+)(?:/[^)]*)?\)\s*$')
BLOCK = re.compile(r'^--- \w+ (\d+) ---$')
# cpuid's lines without a heading, and the leaves they decode.
TOP_LINES = {'vendor_id': (0x0,), 'processor serial number': (0x3,),
             'brand': (0x80000002, 0x80000003, 0x80000004)}


def parse_cpuid(text):
    """cpuid -1's first processor: entries (heading, block, label, value), the
    leaves it decodes (from its headings) and those it shows raw."""
    entries = []
    decoded = set()
    raw = set()
    heading = ''
    block = None
    for line in text.splitlines():
        if line.startswith('CPU ') and line.rstrip().endswith(':') and line.strip() != 'CPU 0:':
            break
        m = RAW_LINE.match(line)
        if m:
            raw.add(int(m.group(1), 16))
            continue
        indent = len(line) - len(line.lstrip(' '))
        body = line.strip()
        if indent == 3:
            block = None
            if body.endswith(':'):
                heading = body[:-1]
                # Hygon's processors answer 0x80000001 in AMD's layout, under a heading of Hygon's name.
                if heading.startswith('Hygon feature flags'):
                    heading = 'AMD' + heading[len('Hygon'):]
                hl = HEADING_LEAF.search(heading)
                if hl:
                    decoded.add(int(hl.group(1), 16))
            else:
                heading = ''
                if ' = ' in body:
                    label, value = body.split(' = ', 1)
                    entries.append(('', None, label.strip(), value.strip()))
                    hl = re.search(r'\((0x[0-9a-f]+)\)', label)
                    if hl:
                        decoded.add(int(hl.group(1), 16))
                    decoded.update(TOP_LINES.get(label.strip(), ()))
            continue
        if indent >= 6:
            b = BLOCK.match(body)
            if b:
                block = int(b.group(1))
                continue
            if ' = ' in body:
                label, value = body.split(' = ', 1)
                entries.append((heading, block, label.strip(), value.strip()))
    return entries, decoded, raw


def cpuid_number(value, reading):
    v = value.strip()
    if reading == 'xss':
        return 1 if v.startswith('IA32_XSS') else 0 if v.startswith('XCR0') else None
    if reading in ('numerator', 'denominator'):
        m = re.match(r'^(\d+)/(\d+)$', v)
        return int(m.group(1 if reading == 'numerator' else 2)) if m else None
    if reading == 'hz':
        m = re.match(r'^(\d+) Hz$', v)
        return int(m.group(1)) if m else None
    if reading == 'half':
        m = re.match(r'^(\d+)\.([05])$', v)
        return int(m.group(1)) * 2 + (m.group(2) == '5') if m else None
    if v == 'true':
        return 1
    if v == 'false':
        return 0
    m = re.search(r'\((\d+)\)$', v)
    if m:
        return int(m.group(1))
    m = re.search(r'\((0x[0-9a-fA-F]+)\)$', v)
    if m:
        return int(m.group(1), 16)
    m = re.match(r'^(0x[0-9a-fA-F]+)\b', v)
    if m:
        return int(m.group(1), 16)
    if re.match(r'^\d+$', v):
        return int(v)
    return None


def registers(leaf):
    return [int(leaf[r], 16) for r in ('eax', 'ebx', 'ecx', 'edx')]


def field_bits(leaf, field):
    reg = 'EAX EBX ECX EDX'.split().index(field['register'])
    width = field['high'] - field['low'] + 1
    return (registers(leaf)[reg] >> field['low']) & ((1 << width) - 1)


def raw_dump(doc):
    lines = ['CPU 0:']
    for leaf in doc['processors'][0]['leaves']:
        eax, ebx, ecx, edx = registers(leaf)
        lines.append('   0x%08x 0x%02x: eax=0x%08x ebx=0x%08x ecx=0x%08x edx=0x%08x' %
                     (int(leaf['leaf'], 16), leaf['subleaf'], eax, ebx, ecx, edx))
    return '\n'.join(lines) + '\n'


def sound(name, doc):
    """The decoded view's own promises: each leaf once, a table's fields
    there, each value its registers' bits."""
    faults = []
    for proc in doc['processors']:
        seen = set()
        for leaf in proc['leaves']:
            key = (leaf['leaf'], leaf['subleaf'])
            if key in seen:
                faults.append(f'{name}: processor {proc["processor"]}: leaf {key} twice')
            seen.add(key)
            # A leaf the vendor reserves whole has a table of no fields.
            if leaf['title'] is not None and not leaf['fields'] and not leaf['title'].startswith('Reserved'):
                faults.append(f'{name}: leaf {key} has a table but no fields')
            # The reserved bits set: those of the registers that no field covers.
            covered = [0, 0, 0, 0]
            for f in leaf['fields']:
                reg = 'EAX EBX ECX EDX'.split().index(f['register'])
                covered[reg] |= ((1 << (f['high'] - f['low'] + 1)) - 1) << f['low']
            want = sorted((r, b) for r, v in enumerate(registers(leaf)) for b in range(32)
                          if leaf['title'] is not None and v >> b & 1 and not covered[r] >> b & 1)
            got = sorted(('EAX EBX ECX EDX'.split().index(x['register']), x['bit']) for x in leaf['reserved_set'])
            if want != got:
                faults.append(f'{name}: leaf {key}: reserved bits set {got}, the registers say {want}')
            for f in leaf['fields']:
                bits = field_bits(leaf, f)
                v = f['value']
                if isinstance(v, bool):
                    ok = v == (bits != 0)
                elif isinstance(v, int):
                    ok = v in (bits, bits + 1)  # a count encoded minus one shows the + 1
                elif f['high'] - f['low'] < 31 or v.startswith('0x'):
                    ok = int(v, 16) == bits
                else:
                    ok = True  # a register of characters
                if not ok:
                    faults.append(f'{name}: leaf {key} {f["name"]}: value {v} but the bits hold {bits}')
    return faults


# --all on recorded machines: whether every processor has the same leaves
# but for the bits that name a processor (its APIC IDs, AMD's core and node
# IDs), and a leaf that differs where they do not: the hybrid parts' core
# type, leaf 0x1A.
ALL_CASES = {
    'AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt': (True, None),
    'AuthenticAMD0B00F21_K20_Turin_01_CPUID.txt': (True, None),
    'GenuineIntel00806F8_SapphireRapids_05_CPUID.txt': (True, None),
    'GenuineIntel0090672_AlderLake_01_BC_AVX512_CPUID.txt': (True, None),
    'GenuineIntel0090672_AlderLake_03_CPUID.txt': (False, '0x0000001A'),
    'GenuineIntel00A06A4_MeteorLake_07_CPUID.txt': (False, '0x0000001A'),
    'GenuineIntel00C0662_ArrowLake_07_CPUID.txt': (False, '0x0000001A'),
}


def all_case(name, path, whole):
    case = ALL_CASES.get(os.path.basename(path))
    if case is None or 'machines' not in path:
        return []
    same, differing = case
    faults = []
    if whole.get('same_on_every_processor') is not same:
        faults.append(f'{name} --all: same_on_every_processor is {whole.get("same_on_every_processor")}, not {same}')
    listed = {l['leaf'] for p in whole['processors'][1:] for l in p['leaves']}
    if differing is not None and differing not in listed:
        faults.append(f'{name} --all: no processor shows leaf {differing}')
    if same and listed:
        faults.append(f'{name} --all: leaves {sorted(listed)} shown as differing')
    return faults


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def compare(name, doc, cpuid_text, maps):
    """Faults, the unmapped lines and the leaves each side decodes."""
    entries, cpuid_decoded, cpuid_raw = parse_cpuid(cpuid_text)
    leaves = {(int(l['leaf'], 16), l['subleaf']): l for l in doc['processors'][0]['leaves']}
    # AMD's layout is the processor's own on AMD's and Hygon's (leaf 0's vendor).
    vendor = leaves.get((0, 0))
    amd_own = vendor is not None and registers(vendor)[1] in (0x68747541, 0x6F677948)
    faults = []
    used = set()
    printed_groups = {}
    for m in maps:
        for i, (heading, block, label, value) in enumerate(entries):
            if m['heading_re'] is not None:
                hm = m['heading_re'].match(heading)
                if not hm:
                    continue
            else:
                if heading != m['heading']:
                    continue
                hm = None
            if not (m['label_re'].match(label) if m['label_re'] is not None else label == m['label']):
                continue
            if m['subleaf'] == '#':
                subleaf = block if block is not None else 0
            elif m['subleaf'] == '$1':
                subleaf = int(hm.group(1), 0)
            else:
                subleaf = int(m['subleaf'], 0)
            used.add(i)
            printed_groups.setdefault((heading, m['leaf'], m['subleaf'], block), set()).add(m['where'])
            where = f'{name}: {m["where"]}: "{heading}" / "{label}"'
            leaf = leaves.get((m['leaf'], subleaf))
            if m['amd'] and not amd_own and (leaf is None or not any(f['name'] == m['name'] for f in leaf['fields'])):
                continue
            if leaf is None:
                faults.append(f'{where}: quorix has no leaf {m["leaf"]:#x} sub-leaf {subleaf}')
                continue
            fields = [f for f in leaf['fields'] if f['name'] == m['name']]
            if not fields:
                faults.append(f'{where}: quorix\'s leaf {m["leaf"]:#x}.{subleaf} has no field {m["name"]}')
                continue
            want = cpuid_number(value, m['reading'])
            got = field_bits(leaf, fields[0]) + (1 if m['reading'] == 'plus1' else 0)
            if want is None:
                faults.append(f'{where}: cannot read cpuid\'s value "{value}"')
            elif want != got:
                faults.append(f'{where}: cpuid {value}, quorix {m["name"]} = {got}')
    # A line of a leaf and sub-leaf whose other lines cpuid prints under the heading.
    for m in maps:
        if m['heading_re'] is not None or m['label_re'] is not None or not m['subleaf'][0].isdigit():
            continue
        if m['amd'] and not amd_own:
            continue
        for (heading, leaf, subleaf, block), wheres in printed_groups.items():
            if heading == m['heading'] and leaf == m['leaf'] and subleaf == m['subleaf'] and \
                    m['where'] not in wheres:
                faults.append(f'{name}: {m["where"]}: cpuid prints no "{m["label"]}" under "{heading}"')
    mapped_headings = {h for (h, _, _, _) in printed_groups}
    unmapped = [(h, l) for i, (h, _, l, _) in enumerate(entries) if h in mapped_headings and i not in used]
    quorix_decoded = {int(l['leaf'], 16) for l in doc['processors'][0]['leaves'] if l['title'] is not None}
    # A number in a heading that is no leaf of the dump ("(32768)") names none.
    recorded = {leaf for leaf, _ in leaves}
    return faults, unmapped, cpuid_decoded & recorded, quorix_decoded, one_sided(doc, entries, used, maps)


def one_sided(doc, entries, used, maps):
    """Per leaf, the fields one side alone decodes: cpuid's lines under a
    heading of the leaf that no mapping reads (not its own synthesised
    "(...)" lines), and quorix's fields of a leaf cpuid decodes that no
    mapping names."""
    cpuid_only = {}
    cpuid_leaves = set()
    for i, (heading, _, label, _) in enumerate(entries):
        hl = HEADING_LEAF.search(heading)
        if not hl:
            continue
        leaf = int(hl.group(1), 16)
        cpuid_leaves.add(leaf)
        if i not in used and not label.startswith('('):
            cpuid_only.setdefault(leaf, set()).add(label)
    mapped = {(m['leaf'], m['name']) for m in maps}
    quorix_only = {}
    for l in doc['processors'][0]['leaves']:
        leaf = int(l['leaf'], 16)
        if l['title'] is None or leaf not in cpuid_leaves:
            continue
        for f in l['fields']:
            if (leaf, f['name']) not in mapped:
                quorix_only.setdefault(leaf, set()).add(f['name'])
    return cpuid_only, quorix_only


def one_dump(quorix, path, maps, compared):
    name = os.path.relpath(path, os.path.dirname(os.path.dirname(HERE)))
    faults = []
    outs = {}
    for mode, args in (('json', ['--json']), ('text', []), ('all', ['--json', '--all'])):
        r = run([quorix, '--decode', '--file', path] + args)
        if r.returncode != 0:
            faults.append(f'{name}: quorix --decode {" ".join(args)} exits {r.returncode}: {r.stderr.strip()}')
            return faults, None
        outs[mode] = r.stdout
    try:
        doc = json.loads(outs['json'])
        whole = json.loads(outs['all'])
    except json.JSONDecodeError as e:
        return faults + [f'{name}: the JSON does not parse: {e}'], None
    faults += sound(name, doc) + sound(name + ' --all', whole) + all_case(name, path, whole)
    headings = [l for l in outs['text'].splitlines() if re.match(r'^0x[0-9A-F]{8} sub-leaf \d+: ', l)]
    if len(headings) != len(doc['processors'][0]['leaves']):
        faults.append(f'{name}: {len(headings)} text headings, {len(doc["processors"][0]["leaves"])} JSON leaves')
    reserved = sum(1 for l in outs['text'].splitlines() if re.match(r'^  E[A-D]X: reserved bit \d+ set$', l))
    if reserved != sum(len(l['reserved_set']) for l in doc['processors'][0]['leaves']):
        faults.append(f'{name}: the text and the JSON differ in their reserved bits')
    if not compared:
        return faults, None
    with tempfile.NamedTemporaryFile('w', suffix='.raw', delete=False) as f:
        f.write(raw_dump(doc))
        raw_path = f.name
    try:
        r = run(['cpuid', '-1', '-f', raw_path])
    finally:
        os.unlink(raw_path)
    if r.returncode < 0:
        # cpuid's own fault (it divides by a zero that a dump holds): nothing to compare.
        print(f'{name}: cpuid -1 -f dies of signal {-r.returncode}: not compared')
        return faults, None
    if r.returncode != 0:
        return faults + [f'{name}: cpuid -1 -f exits {r.returncode}: {r.stderr.strip()}'], None
    more, unmapped, cpuid_decoded, quorix_decoded, sided = compare(name, doc, r.stdout, maps)
    return faults + more, (name, unmapped, cpuid_decoded, quorix_decoded, sided)


# qemu-user's processor models, whose CPUID the live walk and cpuid -1 both
# execute: Intel's, AMD's, Hygon's (AMD's tables) and qemu's own.
QEMU_MODELS = ('Haswell', 'Icelake-Server', 'EPYC-Milan', 'Dhyana', 'max')


def outside_walk(leaf, vendor, hypervisor_last):
    """Leaves that cpuid -r executes beyond the ranges the walk takes: Xeon
    Phi's 0x20000000, Transmeta's 0x80860000, the hypervisor's beyond the
    largest that 0x40000000 announces (a second range at 0x40000100 too),
    Centaur's range on other vendors' processors."""
    return (0x20000000 <= leaf < 0x40000000 or leaf >= 0x80860000 or hypervisor_last < leaf < 0x80000000 or
            (0xC0000000 <= leaf < 0xC0010000 and vendor not in ('CentaurHauls', '  Shanghai  ')))


def live_walk(quorix, model, maps):
    """This host's processor (model None) or a qemu-user model's."""
    name = f'qemu {model}' if model else 'live'
    under = ['qemu-x86_64', '-cpu', model] if model else []
    r = run(under + [quorix, '--decode', '--json'])
    if r.returncode != 0:
        return [f'{name}: quorix --decode --json exits {r.returncode}: {r.stderr.strip()[-200:]}'], None
    doc = json.loads(r.stdout)
    faults = sound(name, doc)
    executed = run(under + [shutil.which('cpuid'), '-1', '-r'])
    theirs = {}
    for line in executed.stdout.splitlines():
        m = re.match(r'^\s+0x([0-9a-f]{8}) 0x([0-9a-f]{2}): eax=0x([0-9a-f]{8}) ebx=0x([0-9a-f]{8}) '
                     r'ecx=0x([0-9a-f]{8}) edx=0x([0-9a-f]{8})', line)
        if m:
            theirs[(int(m.group(1), 16), int(m.group(2), 16))] = [int(m.group(i), 16) for i in range(3, 7)]
    leaf0 = registers(doc['processors'][0]['leaves'][0])
    vendor = ''.join(leaf0[r].to_bytes(4, 'little').decode('latin-1') for r in (1, 3, 2))
    ours = {(int(l['leaf'], 16), l['subleaf']) for l in doc['processors'][0]['leaves']}
    base = [l for l in doc['processors'][0]['leaves'] if l['leaf'] == '0x40000000']
    hypervisor_last = max(0x40000001, registers(base[0])[0]) if base else 0x3FFFFFFF
    for key, regs in sorted(theirs.items()):
        if key not in ours and any(regs) and not outside_walk(key[0], vendor, hypervisor_last):
            faults.append(f'{name}: cpuid -1 -r finds leaf {key[0]:#x} sub-leaf {key[1]} set; the walk skips it')
    with tempfile.NamedTemporaryFile('w', suffix='.raw', delete=False) as f:
        f.write(raw_dump(doc))
        raw_path = f.name
    try:
        c = run(['cpuid', '-1', '-f', raw_path])
    finally:
        os.unlink(raw_path)
    more, unmapped, cpuid_decoded, quorix_decoded, sided = compare(name, doc, c.stdout, maps)
    return faults + more, (name, unmapped, cpuid_decoded, quorix_decoded, sided)


def summary(results):
    """The leaves each side decodes over the dumps, and the fields one side
    alone decodes, by leaf."""
    sides = {}
    cpuid_fields = {}
    quorix_fields = {}
    for name, _, theirs, ours, (cpuid_only, quorix_only) in results:
        for leaf in theirs | ours:
            side = 'both' if leaf in theirs and leaf in ours else 'cpuid' if leaf in theirs else 'quorix'
            sides.setdefault(leaf, {'both': 0, 'cpuid': 0, 'quorix': 0})[side] += 1
        for leaf, labels in cpuid_only.items():
            for label in labels:
                cpuid_fields.setdefault(leaf, {}).setdefault(label, set()).add(name)
        for leaf, names in quorix_only.items():
            for field in names:
                quorix_fields.setdefault(leaf, {}).setdefault(field, set()).add(name)
    print(f'{"leaf":<12}{"both":>6}{"cpuid":>7}{"quorix":>8}  (of {len(results)} dumps and walks)')
    for leaf in sorted(sides):
        c = sides[leaf]
        print(f'0x{leaf:08X}  {c["both"]:>6}{c["cpuid"]:>7}{c["quorix"]:>8}')
    print('fields one side alone decodes, by leaf (the number of dumps and walks):')
    for leaf in sorted(set(cpuid_fields) | set(quorix_fields)):
        print(f'0x{leaf:08X}')
        for label, names in sorted(cpuid_fields.get(leaf, {}).items()):
            print(f'    cpuid only:  {label} ({len(names)})')
        for field, names in sorted(quorix_fields.get(leaf, {}).items()):
            print(f'    quorix only: {field} ({len(names)})')


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    if len(args) != 2:
        sys.exit(__doc__)
    quorix, dumps = args
    if subprocess.run(['sh', '-c', 'command -v cpuid'], capture_output=True).returncode != 0:
        print('skip: no cpuid command (Debian package cpuid)')
        sys.exit(77)
    maps = read_maps()
    paths = sorted(glob.glob(os.path.join(dumps, '*.txt')))
    machines = sorted(glob.glob(os.path.join(dumps, 'machines', '*.txt')))
    faults = []
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        jobs = [pool.submit(one_dump, quorix, p, maps, True) for p in paths]
        jobs += [pool.submit(one_dump, quorix, p, maps, False) for p in machines]
        for job in jobs:
            f, result = job.result()
            faults += f
            if result:
                results.append(result)
    if '--no-live' not in sys.argv:
        models = [None]
        if shutil.which('qemu-x86_64') and not os.environ.get('QUORIX_QEMU_SKIP'):
            models += QEMU_MODELS
        else:
            print('qemu-x86_64 missing or QUORIX_QEMU_SKIP set: the processor models are not walked')
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(models)) as pool:
            for f, result in pool.map(lambda m: live_walk(quorix, m, maps), models):
                faults += f
                if result:
                    results.append(result)
    unmapped = {}
    for name, lines, _, _, _ in results:
        for key in lines:
            unmapped.setdefault(key, []).append(name)
    for (heading, label), names in sorted(unmapped.items()):
        print(f'not mapped: "{heading}" / "{label}" ({len(names)} dumps)')
    if '--count' in sys.argv:
        print('dump: leaves cpuid -1 decodes / quorix --decode decodes; only cpuid; only quorix')
        for name, _, theirs, ours, _ in results:
            only_c = sorted(theirs - ours)
            only_q = sorted(ours - theirs)
            print(f'{os.path.basename(name)}: {len(theirs)} / {len(ours)}; '
                  f'{" ".join(hex(l) for l in only_c) or "-"}; {" ".join(hex(l) for l in only_q) or "-"}')
    if '--summary' in sys.argv:
        summary(results)
    for fault in faults:
        print('FAIL', fault)
    print(f'{len(paths)} dumps compared with cpuid -1, {len(machines)} machines decoded, '
          f'{len(maps)} mapped fields: {len(faults)} faults')
    sys.exit(1 if faults else 0)


if __name__ == '__main__':
    main()
