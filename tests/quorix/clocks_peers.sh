#!/usr/bin/env bash
# quorix's clocks and address sizes against what reads them apart from it:
# the address sizes of every recorded processor against the 0x80000008 EAX
# bytes that a reader of its own takes from the file; this machine's against
# lscpu and Debian's cpuid; the system's clock figures against lscpu's
# "CPU max MHz" and "CPU min MHz"; a hypervisor's timing leaf through a dump
# and the JSON read back.
#
# usage: clocks_peers.sh QUORIX DUMP_DIR TOUR_DUMP
set -uo pipefail
quorix=${1:?usage: clocks_peers.sh QUORIX DUMP_DIR TOUR_DUMP}
dumps=${2:?usage: clocks_peers.sh QUORIX DUMP_DIR TOUR_DUMP}
tour=${3:?usage: clocks_peers.sh QUORIX DUMP_DIR TOUR_DUMP}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every recorded processor: the bytes of its leaf 0x80000008 EAX, where its
# largest extended leaf reaches it, as quorix --json states them.
checked=0
for dump in "$dumps"/*.txt; do
  checked=$((checked + 1))
  "$quorix" --file "$dump" --json >"$tmp/$checked.json" || fail "$dump: quorix --json exit $?" >&2
  echo "$dump $tmp/$checked.json"
done >"$tmp/pairs"
python3 - "$tmp/pairs" <<'EOF' || fail "address sizes of the recorded processors"
import json, re, sys
faults = 0
for pair in open(sys.argv[1]):
    dump, answer = pair.split()
    regs = {}
    for line in open(dump, encoding="utf-8", errors="replace"):
        m = re.match(r"0x([0-9A-Fa-f]{8})\[0\]:\s+([0-9A-Fa-f]{8})", line)
        if m:
            regs.setdefault(int(m.group(1), 16), int(m.group(2), 16))
    got = json.load(open(answer))["address_sizes"]
    largest = regs.get(0x80000000, 0)
    eax = regs.get(0x80000008, 0) if 0x80000008 <= largest <= 0x800000FF else 0
    want = None
    if eax & 0xFF:
        want = {"physical_bits": eax & 0xFF, "linear_bits": eax >> 8 & 0xFF,
                "guest_physical_bits": (eax >> 16 & 0xFF) or None, "source": "CPUID 0x80000008"}
    if got != want:
        print(f"{dump}: {got}, the file's bytes {want}")
        faults += 1
sys.exit(1 if faults else 0)
EOF
((checked >= 40)) || fail "only $checked recorded processors"

# This machine: the summary's line against lscpu's (whose "virtual" is the
# linear size) and cpuid's bits.
"$quorix" >"$tmp/summary" || fail "quorix: exit $?"
"$quorix" --json >"$tmp/live.json" || fail "quorix --json: exit $?"
addresses=$(sed -n 's/^addresses: //p' "$tmp/summary")
if command -v lscpu >/dev/null; then
  lscpu_sizes=$(LC_ALL=C lscpu | sed -n 's/^Address sizes: *//p')
  if [[ -n $lscpu_sizes ]]; then
    want=$(sed 's/ virtual$/ linear/' <<<"$lscpu_sizes")
    [[ $addresses == "$want" || $addresses == "$want, "* ]] ||
      fail "addresses: '$addresses', lscpu: '$lscpu_sizes'"
  fi
  # The system's figures, in MHz as lscpu prints them; none where lscpu has none.
  LC_ALL=C lscpu | sed -n 's/^CPU \(max\|min\) MHz: *//p' >"$tmp/lscpu_mhz"
  python3 - "$tmp/live.json" "$tmp/lscpu_mhz" <<'EOF' || fail "the system's clock figures against lscpu"
import json, sys
system = json.load(open(sys.argv[1]))["clocks"]["system"]
lscpu = [float(v) for v in open(sys.argv[2]).read().split()]
if not lscpu:
    assert system is None or (system["maximum_khz"] is None and system["minimum_khz"] is None), system
else:
    maximum, minimum = lscpu
    assert system is not None, "lscpu has CPU max MHz, quorix no system figures"
    assert abs(system["maximum_khz"] / 1000 - maximum) < 0.001, (system, maximum)
    assert abs(system["minimum_khz"] / 1000 - minimum) < 0.001, (system, minimum)
EOF
fi
if command -v cpuid >/dev/null; then
  physical=$(cpuid -1 | sed -n 's/.*maximum physical address bits *= 0x[0-9a-f]* (\([0-9]*\)).*/\1/p' | head -1)
  linear=$(cpuid -1 | sed -n 's/.*maximum linear (virtual) address bits *= 0x[0-9a-f]* (\([0-9]*\)).*/\1/p' | head -1)
  if [[ -n $physical ]]; then
    [[ $addresses == "$physical bits physical, $linear bits linear"* ]] ||
      fail "addresses: '$addresses', cpuid: $physical physical, $linear linear"
  fi
fi

# A KVM guest whose range reaches the timing leaf (QEMU's vmware-cpuid-freq):
# the recorded machine of the README's tour, its range widened, in cpuid -r's
# layout. The TSC and bus from the leaf, and the JSON reads back to them.
{
  echo "CPU:"
  awk 'NR > 1 && /^CPU / { exit } NR > 1' "$tour" |
    sed 's/^\(   0x40000000 0x00: eax=\)0x40000001/\10x40000010/'
  echo "   0x40000010 0x00: eax=0x002db0c7 ebx=0x000f4240 ecx=0x00000000 edx=0x00000000"
} >"$tmp/kvm.txt"
want='clocks:    TSC 2994.375 MHz, bus 1000 MHz (hypervisor leaf 0x40000010)'
"$quorix" --file "$tmp/kvm.txt" | grep -qxF "$want" || fail "the timing leaf: not '$want'"
"$quorix" --file "$tmp/kvm.txt" --json >"$tmp/kvm.json" || fail "the timing leaf: --json exit $?"
"$quorix" --file "$tmp/kvm.json" --json | cmp -s - "$tmp/kvm.json" || fail "the timing leaf: the JSON does not read back"
"$quorix" --file "$tmp/kvm.json" | grep -qxF "$want" || fail "the timing leaf: not in the summary of the JSON"
# Below the leaf, the range does not reach it: no figures.
sed 's/eax=0x40000010/eax=0x4000000f/' "$tmp/kvm.txt" >"$tmp/short.txt"
"$quorix" --file "$tmp/short.txt" | grep -qx 'clocks:    none in CPUID' || fail "a range below the timing leaf"

echo "$checked recorded processors; $failures failures"
((failures == 0))
