#!/usr/bin/env bash
# quorix's pictures as a reader sees them: the machine's SVG (--topology
# --svg) read by a real XML parser and its boxes matched, processor by
# processor, against --topology --json of the same input, on every recorded
# machine and live; then the pictures drawn by a real browser (Debian's
# chromium, without a network), whose screenshots must hold the colours
# drawn and whose page must fetch nothing.
#
# usage: pictures.sh QUORIX MACHINE_DIR
set -uo pipefail
(($# == 2)) || { echo "usage: pictures.sh QUORIX MACHINE_DIR" >&2; exit 3; }
quorix=$1 machines=$2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every recorded machine, live, and one whose vendor string holds XML's
# markup characters and a byte beyond ASCII (the Gallatin's leaf 0 EBX).
inputs=()
for dump in "$machines"/*_CPUID.txt; do inputs+=("$dump"); done
sed 's/^CPUID 00000000: 00000002-756E6547-/CPUID 00000000: 00000002-FF22263C-/' \
  "$machines/GenuineIntel0000F25_P4_Gallatin_CPUID.txt" > "$tmp/markup_vendor.txt"
# And one whose second processor lacks SSE2 (leaf 1 EDX bit 26): marked.
sed 's/^\(CPUID 00000001: 00000F25-01020809-00004400-\)BFEBFBFF/\1BBEBFBFF/' \
  "$machines/GenuineIntel0000F25_P4_Gallatin_CPUID.txt" > "$tmp/one_differs.txt"
inputs+=("$tmp/markup_vendor.txt" "$tmp/one_differs.txt" live)

n=0
for input in "${inputs[@]}"; do
  n=$((n + 1))
  file_args=(--file "$input")
  [[ $input == live ]] && file_args=()
  "$quorix" "${file_args[@]}" --topology --svg > "$tmp/$n.svg" || fail "$input: --topology --svg exit $?"
  "$quorix" "${file_args[@]}" --topology --json > "$tmp/$n.json" || fail "$input: --topology --json exit $?"
  echo "$input $tmp/$n.svg $tmp/$n.json" >> "$tmp/list"
done
# A dump's picture is the same bytes every time.
"$quorix" --file "$machines/AuthenticAMD0A10F11_K19_Genoa_01_CPUID.txt" --topology --svg > "$tmp/again.svg"
genoa=$(grep -n Genoa "$tmp/list" | head -n 1 | cut -d' ' -f2)
cmp -s "$tmp/again.svg" "$genoa" || fail "Genoa's picture differs between two runs"

# Bad calls: exit 2, one line on standard error.
for args in "--svg" "--svg --json --topology" "--topology --svg --check avx2" "--svg --file $machines/GenuineIntel0000F25_P4_Gallatin_CPUID.txt"; do
  # shellcheck disable=SC2086
  "$quorix" $args > "$tmp/out" 2> "$tmp/err"
  status=$?
  ((status == 2)) && [[ ! -s $tmp/out ]] && grep -q -- "--svg goes with --topology\|exclude each other" "$tmp/err" ||
    fail "quorix $args: exit $status, $(head -c 200 "$tmp/err")"
done

python3 - "$tmp/list" <<'EOF' || failures=$((failures + 1))
import collections, json, re, sys
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/2000/svg}"
failures = 0
def fail(what):
    global failures
    failures += 1
    print("FAIL:", what)

def classes(e):
    return e.get("class", "").split()

for line in open(sys.argv[1]):
    name, svg_path, json_path = line.split()
    raw = open(svg_path, "rb").read()
    text = raw.decode("utf-8")
    try:
        root = ET.fromstring(raw)
    except ET.ParseError as e:
        fail(f"{name}: not XML: {e}")
        continue
    top = json.load(open(json_path))
    topo = top["topology"]
    # Self-contained: nothing fetched, nothing run, generic fonts only.
    for banned in ("href", "url(", "<script", "@import", "@font-face", "<image", "<foreignObject"):
        if banned in text:
            fail(f"{name}: the picture refers outside itself ({banned})")
    for family in re.findall(r"font-family\s*[:=]\s*\"?([^;\"}]+)", text):
        if family.strip() not in ("sans-serif", "serif", "monospace"):
            fail(f"{name}: font {family!r} is no generic family")
    sizes = [int(s) for s in re.findall(r"font-size\s*[:=]\s*\"?(\d+)", text)]
    if not sizes or min(sizes) < 9:
        fail(f"{name}: text smaller than 9 px ({sizes})")
    if root.get("viewBox") != f"0 0 {root.get('width')} {root.get('height')}":
        fail(f"{name}: viewBox {root.get('viewBox')} is not the size")

    # The boxes, each with the processors drawn in it.
    parents = {c: p for p in root.iter() for c in p}
    boxes = collections.defaultdict(list)
    drawn = {}
    for g in root.iter(NS + "g"):
        kinds = classes(g)
        if "pu" not in kinds:
            continue
        texts = [t.text for t in g.iter(NS + "text")]
        m = re.fullmatch(r"CPU (\d+)( \*)?", texts[0])
        if not m:
            fail(f"{name}: processor label {texts[0]!r}")
            continue
        number = int(m.group(1))
        drawn[number] = (kinds, texts, m.group(2) is not None)
        up = parents[g]
        while up is not root:
            for kind in ("package", "die", "module", "cache", "core"):
                if kind in classes(up):
                    boxes[(kind, id(up))].append(number)
            up = parents[up]
    def sets_of(kind):
        return sorted(sorted(v) for (k, _), v in boxes.items() if k == kind)
    visited = [p for p in topo["processors"] if p["status"] in ("visited", "too_many_records")]
    by_number = {p["number"]: p for p in visited}
    if sorted(drawn) != sorted(by_number):
        fail(f"{name}: processors drawn {sorted(drawn)[:8]}... not the visited {sorted(by_number)[:8]}...")
        continue
    def grouped(key):
        groups = collections.defaultdict(list)
        for p in visited:
            groups[key(p)].append(p["number"])
        return sorted(sorted(v) for v in groups.values())
    counts = {"package": topo["packages"], "core": topo["cores"], "cache": len(topo["caches"])}
    for kind, want in counts.items():
        got = len(sets_of(kind))
        if got != want:
            fail(f"{name}: {got} {kind} boxes, --topology --json counts {want}")
    if sets_of("package") != grouped(lambda p: p["package"]):
        fail(f"{name}: the packages' processors differ from the JSON's")
    if sets_of("core") != grouped(lambda p: (p["package"], p["core"])):
        fail(f"{name}: the cores' processors differ from the JSON's")
    if sets_of("cache") != sorted(sorted(c["processors"]) for c in topo["caches"]):
        fail(f"{name}: the caches' processors differ from the JSON's")
    if topo["dies"] > topo["packages"] and sets_of("die") != grouped(lambda p: (p["package"], p["die"])):
        fail(f"{name}: the dies' processors differ from the JSON's")
    # The geometry: every box inside its package and the picture, each
    # processor inside its core, and no two processors or cache bars
    # overlapping (a box that is drawn over another hides it).
    def origin(e):
        x = y = 0
        while e is not None:
            m = re.fullmatch(r"translate\((-?\d+),(-?\d+)\)", e.get("transform", "translate(0,0)"))
            x, y = x + int(m.group(1)), y + int(m.group(2))
            e = parents.get(e)
        return x, y
    def rect_of(g):
        r = g.find(NS + "rect")
        x, y = origin(g)
        return (x + int(r.get("x")), y + int(r.get("y")), int(r.get("width")), int(r.get("height")))
    def inside(a, b):
        return b[0] <= a[0] and b[1] <= a[1] and a[0] + a[2] <= b[0] + b[2] and a[1] + a[3] <= b[1] + b[3]
    whole = (0, 0, int(root.get("width")), int(root.get("height")))
    flat = []
    for g in root.iter(NS + "g"):
        kinds = classes(g)
        if not {"pu", "cache", "core", "package", "die", "module"} & set(kinds):
            continue
        box = rect_of(g)
        if not inside(box, whole):
            fail(f"{name}: a {kinds[0]} box {box} lies outside the picture {whole}")
        up = parents[g]
        while up is not root and not {"core", "package"} & set(classes(up)):
            up = parents[up]
        if up is not root and ("pu" in kinds or "core" in kinds or "package" in classes(up)) and not inside(box, rect_of(up)):
            fail(f"{name}: a {kinds[0]} box {box} lies outside its {classes(up)[0]} {rect_of(up)}")
        if "pu" in kinds or "cache" in kinds:
            flat.append(box)
    flat.sort()
    for i, a in enumerate(flat):
        for b in flat[i + 1:]:
            if b[0] >= a[0] + a[2]:
                break
            if b[1] < a[1] + a[3] and a[1] < b[1] + b[3]:
                fail(f"{name}: boxes {a} and {b} overlap")
                break
    # Each cache's label: its level, type and size.
    labels = sorted(re.sub(r" .*", "", g.find(NS + "text").text) for g in root.iter(NS + "g") if "cache" in classes(g))
    suffix = {"data": "d", "instruction": "i", "unified": ""}
    want_labels = sorted(f"L{c['level']}{suffix[c['type']]}" for c in topo["caches"])
    if labels != want_labels:
        fail(f"{name}: cache labels {labels[:6]} not {want_labels[:6]}")
    # Each processor: its APIC ID, its core kind; marked where its usable
    # sets differ from the first visited processor's.
    first = visited[0]["number"]
    somewhere = [set(s["processors"]) for s in topo["sets_somewhere"]]
    for number, (kinds, texts, starred) in drawn.items():
        p = by_number[number]
        if not texts[1].endswith(f"0x{p['apic_id']:X}"):
            fail(f"{name}: CPU {number} shows {texts[1]!r}, APIC ID {p['apic_id']:#x}")
        if p["core_type"] not in kinds:
            fail(f"{name}: CPU {number} drawn as {kinds}, its core is {p['core_type']}")
        differs = any((number in s) != (first in s) for s in somewhere)
        if differs != ("differs" in kinds) or differs != starred:
            fail(f"{name}: CPU {number} marked {kinds} {starred}, its sets {'differ' if differs else 'agree'}")
    if any("differs" in d[0] for d in drawn.values()) != ("differ from CPU" in text):
        fail(f"{name}: the legend and the marks disagree")
    if "one_differs" in name and [n for n, d in drawn.items() if "differs" in d[0]] != [1]:
        fail(f"{name}: CPU 1, without SSE2, is not the one marked")
    # The title: the vendor as the JSON has it, escaped once.
    title = root.find(NS + "title").text
    if top["vendor"].isprintable() and top["vendor"].isascii() and not title.startswith(top["vendor"] + ", "):
        fail(f"{name}: title {title!r} does not begin with the vendor {top['vendor']!r}")
    if "markup_vendor" in name and not title.startswith('<&"\\xFFineIntel'):
        fail(f"{name}: title {title!r}: the vendor's markup not kept as text")
    sys.stdout.write(f"ok {name}: {len(drawn)} processors, {counts}\n")
sys.exit(1 if failures else 0)
EOF

# ---- the fleet's page ----
# The recorded machines, one of them twice under another name (a row of two
# hosts), one under a name that holds markup.
mkdir -p "$tmp/fleet"
fleet=("$machines"/*_CPUID.txt)
cp "$machines/GenuineIntel0090672_AlderLake_03_CPUID.txt" "$tmp/fleet/second_alderlake.txt"
cp "$machines/GenuineIntel0000F25_P4_Gallatin_CPUID.txt" "$tmp/fleet/a<b>&\"c'.txt"
fleet+=("$tmp/fleet/second_alderlake.txt" "$tmp/fleet/a<b>&\"c'.txt")
"$quorix" --baseline "${fleet[@]}" --html > "$tmp/fleet.html" || fail "--baseline --html exit $?"
"$quorix" --baseline "${fleet[@]}" --json > "$tmp/fleet.json" || fail "--baseline --json exit $?"
for host in "${fleet[@]}"; do
  printf '%s\t%s\t' "$host" "$("$quorix" --baseline "$host" --march 2> /dev/null || echo -march=none)"
  "$quorix" --baseline "$host" --json | tr -d '\n'
  echo
done > "$tmp/hosts.tsv"
for args in "--html" "--html --baseline ${fleet[0]} --json" "--html --baseline ${fleet[0]} --march" "--topology --html"; do
  # shellcheck disable=SC2086
  "$quorix" $args > "$tmp/out" 2> "$tmp/err"
  status=$?
  ((status == 2)) && [[ ! -s $tmp/out ]] || fail "quorix $args: exit $status, $(head -c 200 "$tmp/err")"
done

python3 - "$tmp/fleet.html" "$tmp/fleet.json" "$tmp/hosts.tsv" <<'EOF' || failures=$((failures + 1))
import collections, html.parser, json, re, sys

failures = 0
def fail(what):
    global failures
    failures += 1
    print("FAIL:", what)

page_path, fleet_path, hosts_path = sys.argv[1:4]
text = open(page_path, encoding="utf-8").read()
for banned in ("<script", "<link", "<img", "<iframe", "url(", "@import", "@font-face", " src="):
    if banned in text:
        fail(f"the page refers outside itself or runs something ({banned})")
for href in re.findall(r'href="([^"]*)"', text):
    if not href.startswith("#"):
        fail(f"a link leaves the page: {href}")

class Page(html.parser.HTMLParser):
    """The grid's rows (their hosts, cells, level and -march), the column
    names, the difference sections, the ids; every tag closed in order."""
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.rows, self.headers, self.sections, self.ids = [], [], [], {}, set()
        self.row = self.section = self.cell = self.header = None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag not in ("br", "meta"):
            self.stack.append(tag)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "tr":
            self.row = {"id": a.get("id"), "base": a.get("class") == "base", "cells": [], "texts": []}
            self.header = [] if self.row["id"] is None and not self.row["base"] else None
        elif tag == "td" and self.row is not None:
            self.cell = {"class": a.get("class"), "text": ""}
        elif tag == "section":
            self.section = {"id": a["id"], "items": []}
        elif tag == "li" and self.section is not None:
            self.section["items"].append("")
        elif tag == "br" and self.cell is not None:
            self.cell["text"] += "\n"
        elif tag == "summary" and self.cell is not None:
            self.cell["text"] += ""
    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            fail(f"</{tag}> closes <{self.stack[-1] if self.stack else None}>")
        else:
            self.stack.pop()
        if tag == "summary" and self.cell is not None:
            self.cell["text"] += "\n"
        if tag == "td" and self.cell is not None:
            if self.cell["class"] in ("u", "w", "a", "q"):
                self.row["cells"].append(self.cell["text"])
            else:
                self.row["texts"].append(self.cell["text"])
            self.cell = None
        elif tag == "tr" and self.row is not None:
            if self.header:
                self.headers.append(self.header)
            elif self.row["id"] or self.row["base"]:
                self.rows.append(self.row)
            self.row = self.header = None
        elif tag == "section":
            self.sections[self.section["id"]] = self.section
            self.section = None
    def handle_data(self, data):
        if self.cell is not None:
            self.cell["text"] += data
        elif self.header is not None and self.stack and self.stack[-1] == "span":
            self.header.append(data)
        elif self.section is not None and self.section["items"] and self.stack[-1] == "li":
            self.section["items"][-1] += data

page = Page()
page.feed(text)
page.close()
if page.stack:
    fail(f"unclosed tags {page.stack}")
if len({tuple(h) for h in page.headers}) != 1:
    fail("the groups' columns differ")
columns = page.headers[0] if page.headers else []

def cell(v):
    return "U" if v["usable"] is True else "?" if v["usable"] is None else "W" if v["hardware"] is True else "-"
fleet = json.load(open(fleet_path))
names = list(fleet["sets"])
base = {n: cell(fleet["sets"][n]) for n in names}
hosts = []
for line in open(hosts_path):
    path, march, answers = line.rstrip("\n").split("\t")
    d = json.loads(answers)
    hosts.append((path, march.replace("-march=", ""), d["level"]["usable"], {n: cell(d["sets"][n]) for n in names}))
# The columns: the sets whose cell differs from the baseline's on some host.
want_columns = [n for n in names if any(h[3][n] != base[n] for h in hosts)]
if columns != want_columns:
    fail(f"columns {columns[:8]}... not {want_columns[:8]}...")
# The rows: one for each distinct pattern, its hosts, its cells, level and -march.
patterns = collections.defaultdict(list)
for path, march, level, cells in hosts:
    patterns[(march, level, tuple(cells[n] for n in columns))].append(path)
levels = ["none", "x86-64", "x86-64-v2", "x86-64-v3", "x86-64-v4"]
base_rows = [r for r in page.rows if r["base"]]
if len(base_rows) != 1 or base_rows[0]["cells"] != [base[n] for n in columns]:
    fail("the baseline row is not the fleet's answers")
elif not base_rows[0]["texts"][0].startswith(f"baseline: {fleet['hosts']} hosts"):
    fail(f"the baseline row says {base_rows[0]['texts'][0]!r}")
got = {}
for r in page.rows:
    if r["base"]:
        continue
    host_text, level_text, march_text = r["texts"]
    lines = [l.strip() for l in host_text.split("\n")]
    count = re.fullmatch(r"(\d+) hosts alike", lines[0])
    listed = [l.replace(" vs baseline", "") for l in (lines[1:] if count else lines) if l]
    listed = [l for l in listed if l and not l.startswith("and ")]
    got[(march_text, levels.index(level_text) if level_text in levels else None, tuple(r["cells"]))] = (
        int(count.group(1)) if count else 1, listed, r["id"])
want = {k: (len(v), sorted(v)[:3]) for k, v in patterns.items()}
if {k: v[:2] for k, v in got.items()} != want:
    for k in set(got) | set(want):
        if got.get(k, (None, None))[:2] != want.get(k):
            fail(f"row {k[0]} {k[1]}: drawn {got.get(k, (None, None))[:2]}, hosts {want.get(k)}")
# Each row links to its difference, which lists what it has beyond the baseline.
for (march, level, cells), (count, listed, row_id) in got.items():
    target = "diff" + row_id[3:]
    if f'href="#{target}"' not in text or target not in page.sections:
        fail(f"{row_id}: no link to its difference")
        continue
    beyond = {n for n, c in zip(columns, cells) if c == "U" and base[n] != "U"}
    items = [i for i in page.sections[target]["items"] if i.startswith("usable here, beyond the baseline: ")]
    told = set(items[0].split(": ", 1)[1].split()) if items else set()
    if told != beyond:
        fail(f"{row_id}: beyond the baseline {sorted(told)[:5]}, its cells {sorted(beyond)[:5]}")
if not any(any(l.endswith("a<b>&\"c'.txt") for l in v[1]) for v in got.values()):
    fail("the file name with markup is not shown as text")
bars = [int(n) for n in re.findall(r'<div class="bar" style="width:\d+%"></div></td><td>(\d+)</td>', text)]
if sum(bars) != 2 * fleet["hosts"]:
    fail(f"the split's bars count {sum(bars)} hosts, twice the fleet is {2 * fleet['hosts']}")
print(f"ok the fleet's page: {fleet['hosts']} hosts in {len(got)} rows, {len(columns)} columns")
sys.exit(1 if failures else 0)
EOF

# ---- the browser ----
chromium=$(command -v chromium || command -v chromium-browser || true)
if [[ -z $chromium ]]; then
  echo "SKIP: chromium is not installed (apt-get install chromium): the pictures were not drawn by a browser"
  ((failures == 0)) && exit 77
  exit 1
fi
# No network: a namespace of its own where that may be made (root, or user
# namespaces); the browser's log of every request says what the page asked.
isolate=()
unshare -n true 2> /dev/null && isolate=(unshare -n)
# draw NAME URL WIDTH HEIGHT: a screenshot, its log and its network log.
draw() {
  "${isolate[@]}" "$chromium" --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync --disable-default-apps \
    --user-data-dir="$tmp/profile-$1" --enable-logging=stderr --v=0 --log-net-log="$tmp/$1.netlog" \
    --window-size="$3,$4" --screenshot="$tmp/$1.png" "$2" > "$tmp/$1.log" 2>&1
}
size_of() { sed -n '2s/.*<svg [^>]*width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2/p' "$1"; }
shots=()
for key in AlderLake_03 Genoa P4_Gallatin live; do
  svg=$(grep -- "$key" "$tmp/list" | head -n 1 | cut -d' ' -f2)
  [[ $key == live ]] && svg=$(tail -n 1 "$tmp/list" | cut -d' ' -f2)
  read -r width height < <(size_of "$svg")
  draw "$key" "file://$svg" "$width" "$height" &
  shots+=("$key $svg $width $height")
done
draw page "file://$tmp/fleet.html" 1400 1000 &
shots+=("page $tmp/fleet.html 1400 1000")
# A page that asks the network, and the console, for things: the checks
# below must see each.
printf '<!DOCTYPE html><html><body><img src="http://example.com/x.png"><script>console.error("boom")</script></body></html>' > "$tmp/asks.html"
draw asks "file://$tmp/asks.html" 400 300 &
wait
for shot in "${shots[@]}" "asks $tmp/asks.html 400 300"; do echo "$shot $tmp"; done > "$tmp/shots"

python3 - "$tmp/shots" <<'EOF' || failures=$((failures + 1))
import json, multiprocessing, re, struct, sys, zlib

failures = 0
def fail(what):
    global failures
    failures += 1
    print("FAIL:", what)

def pixels(path):
    """The PNG's width, height and set of RGB colours (8-bit RGB or RGBA)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"PNG kind {depth} {colour} {interlace}")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    colours = set()
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 2:
            line = bytearray((x + b) & 255 for x, b in zip(line, prev))
        elif f in (1, 3, 4):
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                if f == 1:
                    line[i] = (line[i] + a) & 255
                elif f == 3:
                    line[i] = (line[i] + (a + b) // 2) & 255
                else:
                    c = prev[i - bpp] if i >= bpp else 0
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        colours.update(bytes(line[i:i + 3]) for i in range(0, stride, bpp))
        prev = line
    return width, height, colours

def decoded(path):
    try:
        return pixels(path)
    except (OSError, ValueError, zlib.error) as e:
        return str(e)

def page_requests(path):
    """The URLs the page itself asked for (the browser's own are not the page's)."""
    urls = set()
    for event in json.load(open(path))["events"]:
        params = event.get("params", {})
        if "url" in params and "site=file://" in str(params.get("site_for_cookies", "")):
            urls.add(params["url"])
    return urls

def console(path):
    """The page's console messages (the browser's own pages log theirs too)."""
    return [l for l in open(path, errors="replace") if ":CONSOLE" in l and "source: file://" in l]

shots = [line.split() for line in open(sys.argv[1])]
# The large screenshots take seconds in Python: each decoded on a core of its own.
with multiprocessing.Pool(len(shots)) as pool:
    images = pool.map(decoded, [f"{tmp}/{key}.png" for key, _, _, _, tmp in shots])
for (key, source, width, height, tmp), image in zip(shots, images):
    width, height = int(width), int(height)
    log, png, netlog = f"{tmp}/{key}.log", f"{tmp}/{key}.png", f"{tmp}/{key}.netlog"
    try:
        requests = page_requests(netlog)
    except (OSError, ValueError) as e:
        fail(f"{key}: no network log ({e})")
        continue
    if key == "asks":
        # The checks see a fetch and a console message where a page makes them.
        if "http://example.com/x.png" not in requests or not console(log):
            fail(f"asks: the browser's logs did not show the page's fetch or console message: {requests}")
        continue
    if requests:
        fail(f"{key}: the picture asked the network for {sorted(requests)}")
    if console(log):
        fail(f"{key}: console: {console(log)[:3]}")
    if isinstance(image, str):
        fail(f"{key}: no screenshot ({image})")
        continue
    w, h, colours = image
    if (w, h) != (width, height):
        fail(f"{key}: screenshot {w}x{h}, the picture {width}x{height}")
    # Every fill the picture names is drawn somewhere (flat fills keep
    # their colour exactly inside a box).
    drawn = open(source).read()
    # The page's cells of the first rows (usable, absent) and its bars.
    fills = {bytes.fromhex(f) for f in (re.findall(r' fill="#([0-9a-f]{6})"', drawn) if key != "page" else
                                        ["bfe5bf", "ececec", "4f86d6"])}
    missing = [f.hex() for f in fills if f not in colours]
    if len(colours) < 3 or missing:
        fail(f"{key}: {len(colours)} colours in the screenshot, fills not drawn: {missing}")
    print(f"ok {key}: {w}x{h}, {len(colours)} colours, {len(fills)} fills drawn, no request")
sys.exit(1 if failures else 0)
EOF

((failures == 0)) || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
