#!/usr/bin/env bash
# Debian's cpuid as an independent peer for the microarchitecture names:
# each fixture's records, written in cpuid's own `cpuid -r` format, read
# back with `cpuid -f`, whose "(uarch synth)" line names the core. Its name,
# without the vendor word, the process and pin notes after the first comma
# and the family in braces (the braces' text where nothing stands before
# them), must equal, ignoring case, our core, efficiency core, product line
# or one of the product line's " / " alternatives: cpuid names the die where
# it has no core name ("Sapphire Rapids", "C3"). Where it names something
# else, the case must be a listed difference below with its reason; a
# fixture that cpuid leaves without a uarch line (models newer than its
# tables) is counted, not compared.
#
# usage: cpuid_uarch_peer.sh UARCH_OF_DUMP_TOOL FIXTURE_DIR...
# Exits 77 (skipped) without the cpuid command.
set -uo pipefail
tool=$1
shift
fixture_dirs=("$@")
command -v cpuid > /dev/null || { echo "skip: no cpuid command"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# FILE, what cpuid's uarch synth says once normalized, and why it differs.
known_differences=$(cat <<'EOF'
AuthenticAMD0000514_K5_CPUID.txt	k6	cpuid gives every AMD family 5 processor K6's name; the K5 is AMD's own design, the K6 came from NexGen's Nx686
AuthenticAMD00005A2_GeodeLX_CPUID.txt	k6	cpuid files the Geode LX under AMD family 5 as K6; its core came from National Semiconductor's Geode GX, a Cyrix MediaGX descendant
CentaurHauls0000541_WinChipC6_CPUID.txt	winchip	spelling: cpuid names the product family, we the C6 model of it
CentaurHauls00006F1_CNA_Isaiah_CPUID.txt	c7	cpuid files the Nano under its predecessor C7; Isaiah is a new out-of-order core, not Esther's
GenuineIntel0000480_486_CPUID.txt	i486	spelling: i486 and 80486 name the same core
GenuineIntel0000617_P6_CPUID.txt	p6 pentium ii	cpuid's family name for every P6 core; ours is P6
GenuineIntel0000633_P2_Klamath_CPUID.txt	p6 pentium ii	cpuid's family name for every P6 core; ours is P6
GenuineIntel0000660_P2_Mendocino_CPUID.txt	p6 pentium ii	cpuid's family name for every P6 core; ours is P6
GenuineIntel0000695_PM_Banias_CPUID.txt	p6 pentium m	cpuid counts the Pentium M among the P6 family; ours names the core Pentium M
GenuineIntel0010650_Tolapai_CPUID2.txt	dothan	cpuid names the Dothan die whose Pentium M core Tolapai carries; ours names the core and the Tolapai product line
GenuineIntel00B06E0_AlderLakeN_02_CPUID.txt	golden cove	cpuid gives Alder Lake-N Alder Lake's performance core, but the part has Gracemont cores only
GenuineIntel0000570_P54CS.txt	p5 mmx	cpuid files model 7 under the MMX Pentiums; model 7 is the mobile P54CS, a P54C without MMX (Linux: Mobile Pentium 75 - 200)
AuthenticAMD0200F31_K11_Griffin.txt	puma 2008	cpuid names the platform (Puma, 2008); ours the K8-derived core and the Griffin processor
AuthenticAMD0730F01_K16_SteppeEagle.txt	puma 2014	spelling: cpuid adds the year to tell the core from the 2008 platform
CentaurHauls0000585_WinChip2.txt	winchip	spelling: cpuid names the product family, we the WinChip 2 model of it
CentaurHauls0000587_WinChip2A.txt	winchip	spelling: cpuid names the product family, we the WinChip 2 model of it
CentaurHauls000058A_WinChip2B.txt	winchip	spelling: cpuid names the product family, we the WinChip 2 model of it
CentaurHauls00006FE_CNR.txt	c7	cpuid files the CNR die under the C7, as it does the Nano; its core is Isaiah's
CyrixInstead0000540_MediaGX.txt	m1	cpuid files the MediaGX under the 6x86's M1; its core is the 5x86-derived MediaGX core
EOF
)

normalize() {
    sed -e 's/^[[:space:]]*(uarch synth) = //' \
        -e 's/^\(Intel\|AMD\|VIA\|Cyrix\|Rise\|Hygon\|Zhaoxin\|Centaur\|IDT\|Transmeta\) //' \
        -e 's/,.*$//' \
        -e 's/^\([^{]*[^{ ]\) *{.*$/\1/' \
        -e 's/^{\([^}]*\)}.*$/\1/' | tr '[:upper:]' '[:lower:]'
}

failures=0 agreed=0 differing=0 silent=0 crashed=0
fixture_files=()
for dir in "${fixture_dirs[@]}"; do fixture_files+=("$dir"/*.txt); done
for fixture in "${fixture_files[@]}"; do
    file=$(basename "$fixture")
    { echo "CPU 0:"
      awk -F'\t' '/^0x[0-9A-Fa-f]+\[[0-9]+\]:/ {
          split($1, key, /[][]/)
          printf "   %s 0x%02x: eax=0x%s ebx=0x%s ecx=0x%s edx=0x%s\n",
              tolower(key[1]), key[2] + 0, tolower($2), tolower($3), tolower($4), tolower($5)
      }' "$fixture"; } > "$tmp/raw.txt"
    # The subshell keeps the shell's note of a killed peer off the output.
    rc=$( (cpuid -f "$tmp/raw.txt" > "$tmp/peer.txt" 2> "$tmp/peer.err"; echo $?) 2> /dev/null)
    # cpuid 20230120 dies of a division by zero (SIGFPE) on the Quark's
    # records: the peer's fault, counted, not ours.
    if ((rc > 128)); then
        echo "crashed $file: cpuid -f died of signal $((rc - 128))"; crashed=$((crashed + 1)); continue
    elif ((rc != 0)); then
        echo "FAIL $file: cpuid -f: $(head -1 "$tmp/peer.err")"; failures=$((failures + 1)); continue
    fi
    line=$(grep -m1 '^[[:space:]]*(uarch synth) = ' "$tmp/peer.txt")
    if ! ours=$("$tool" "$fixture"); then
        echo "FAIL $file: $tool"; failures=$((failures + 1)); continue
    fi
    IFS=$'\t' read -r _ core efficiency product <<< "$ours"
    cores=$core
    [[ $efficiency != - ]] && cores+=" + $efficiency"
    if [[ -z $line ]]; then
        echo "silent $file: cpuid names no microarchitecture; ours: $cores | $product"
        silent=$((silent + 1)); continue
    fi
    peer=$(normalize <<< "$line")
    match=0
    {
        echo "$core"; echo "$efficiency"; echo "$product"
        sed 's| / |\n|g' <<< "$product"
    } | tr '[:upper:]' '[:lower:]' > "$tmp/ours.txt"
    grep -qxF -- "$peer" "$tmp/ours.txt" && match=1
    listed=$(awk -F'\t' -v f="$file" '$1 == f { print $2 }' <<< "$known_differences")
    if ((match)); then
        agreed=$((agreed + 1))
        [[ -n $listed ]] && echo "note $file: listed as differing, but cpuid now agrees ($peer)"
    elif [[ -n $listed && $listed == "$peer" ]]; then
        differing=$((differing + 1))
        echo "differs $file: cpuid \"$peer\", ours \"$cores | $product\" (listed)"
    else
        echo "FAIL $file: cpuid says \"$peer\" ($line), ours \"$cores | $product\""
        failures=$((failures + 1))
    fi
done
# Every listed difference must name a fixture.
while IFS=$'\t' read -r file _ _; do
    found=0
    for dir in "${fixture_dirs[@]}"; do [[ -f $dir/$file ]] && found=1; done
    ((found)) || { echo "FAIL listed difference of a missing fixture: $file"; failures=$((failures + 1)); }
done <<< "$known_differences"
echo "agreed $agreed, listed differences $differing, cpuid silent $silent, cpuid crashed $crashed, failures $failures"
((agreed >= 20)) || { echo "FAIL: too few agreements"; failures=$((failures + 1)); }
((failures == 0))
