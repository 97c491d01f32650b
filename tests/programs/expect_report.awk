# What testquorix prints on the processor whose registers the peer reports:
# the summary up to "== fields ==", then the raw line of every record that the
# scan stores, in scan order. The scan rules are restated here on their own:
# leaf 0; leaves 1..LFuncStd, each at sub-leaf 0, with the further sub-leaves
# of 0x4 (until the cache type is 0), 0xB (until EAX and EBX are both 0) and
# 0xD (1 always, 2..63 when not all zero); leaf 0x80000000; leaves
# 0x80000001..LFuncExt with the sub-leaves of 0x8000001D (as for 0x4). A
# range ends 0xFF leaves above its base at the latest, a walk after sub-leaf
# 63. At most 256 records are kept. Summary values come from the stored
# records only: a field of a leaf that is not stored reads 0.
#
#   -v width=32|64 -v os_avx=1|0|leaf -v peer=COMMAND  as in expect_direct.awk
#   -v actual=FILE   the program's output; leaf 0xD sub-leaves that it shows
#                    and the dump lacks are asked of the peer, so that the
#                    rule is judged on real registers
# The normalized peer dump is the input.
{ take_line($0) }

function record(leaf, subleaf,    k) {
    k = key(leaf, subleaf)
    if (count < 256 && !(k in STORED)) {
        STORED[k] = 1
        ORDER[count++] = k
        ORDER_LEAF[k] = leaf
        ORDER_SUB[k] = subleaf
    }
}

# A field as the snapshot answers it: 0 when the record is not stored.
function field(leaf, subleaf, r, high, low) {
    if (!(key(leaf, subleaf) in STORED)) return 0
    return bits(reg(leaf, subleaf, r), high, low)
}

function cache_walk(leaf,    s) {
    for (s = 1; s < 64; s++) {
        if (bits(reg(leaf, s, 0), 4, 0) == 0) return
        record(leaf, s)
    }
}

function topology_walk(    s) {
    for (s = 1; s < 64; s++) {
        if (reg(11, s, 0) == 0 && reg(11, s, 1) == 0) return
        record(11, s)
    }
}

# Sub-leaves the dump does not show are zero by the architecture (state
# components that are not supported), unless the program shows them: those
# are asked of the peer.
function xsave_walk(    s) {
    record(13, 1)
    for (s = 2; s <= 63; s++)
        if (known(13, s) && !all_zero(13, s)) record(13, s)
}

# The last leaf of a range that the scan visits.
function range_end(base, largest) { return largest - base > 255 ? base + 255 : largest }

function scan(    n, l, x) {
    record(0, 0)
    n = range_end(0, reg(0, 0, 0))
    for (l = 1; l <= n; l++) {
        record(l, 0)
        if (l == 4) cache_walk(4)
        if (l == 11) topology_walk()
        if (l == 13) xsave_walk()
    }
    x = reg(hex("80000000"), 0, 0)
    record(hex("80000000"), 0)
    if (x <= hex("80000000")) return
    x = range_end(hex("80000000"), x)
    for (l = hex("80000001"); l <= x; l++) {
        record(l, 0)
        if (l == hex("8000001D")) cache_walk(l)
    }
}

function stored_brand(    l, r) {
    TEXT = ""
    for (l = 0; l < 3; l++)
        for (r = 0; r < 4; r++)
            if (!append_bytes(field(hex("80000002") + l, 0, r, 31, 0))) return TEXT
    return TEXT
}

END {
    if (actual != "") {
        while ((getline line < actual) > 0)
            if (line ~ /^0x0000000D\[[0-9]+\]:\t/) {
                s = substr(line, 13) + 0
                if (s >= 2 && s <= 63) have(13, s)
            }
        close(actual)
    }
    scan()
    split("SSE SSE2 SSE3 SSSE3 SSE4.1 SSE4.2", sse_name, " ")
    split("AVX AVX2", avx_name, " ")

    printf "testquorix v1.02 (%dbit)\n\n", width
    printf "QUORIX.Vendor:\t%s\n", vendor_text()
    ext = reg(hex("80000000"), 0, 0)
    brand = ext >= hex("80000004") ? stored_brand() : ""
    sub(/^ +/, "", brand)
    printf "QUORIX.BrandTrim:\t%s\n", brand
    printf "QUORIX.InfoCount:\t%d\n", count
    printf "QUORIX.LFuncStd:\t%sh\n", hex8(reg(0, 0, 0))
    printf "QUORIX.LFuncExt:\t%sh\n", hex8(ext)

    # The operating system enables MMX and SSE wherever the processor has
    # them, so the probes pass; the 64-bit build never uses MMX.
    mmx = field(1, 0, 3, 23, 23)
    printf "QUORIX.MMX:\t%d\t// hw: %d\n", (width == 64 ? 0 : mmx), mmx
    sse = 0
    if (key(1, 0) in STORED) sse = sse_hw()
    printf "QUORIX.SSE:\t%d\t// hw: %d\n", sse, sse
    for (i = 1; i <= sse; i++) printf "\t%s\n", sse_name[i]
    printf "SSE4A:\t%d\n", field(hex("80000001"), 0, 2, 6, 6)
    printf "AES:\t%d\n", field(1, 0, 2, 25, 25)
    printf "PCLMULQDQ:\t%d\n", field(1, 0, 2, 1, 1)

    hw = 0
    if (field(1, 0, 2, 28, 28)) hw = field(7, 0, 1, 5, 5) ? 2 : 1
    usable = 0
    mask = field(13, 0, 0, 31, 0)
    if (field(1, 0, 2, 27, 27) && sse_avx_state(mask)) {
        os = os_avx == "leaf" ? sse_avx_state(mask) : os_avx + 0
        if (os) usable = hw
    }
    printf "QUORIX.AVX:\t%d\t// hw: %d\n", usable, hw
    for (i = 1; i <= hw; i++) printf "\t%s\n", avx_name[i]
    printf "F16C:\t%d\n", field(1, 0, 2, 29, 29)
    printf "FMA:\t%d\n", field(1, 0, 2, 12, 12)
    printf "FMA4:\t%d\n", field(hex("80000001"), 0, 2, 16, 16)
    printf "XOP:\t%d\n", field(hex("80000001"), 0, 2, 11, 11)
    print "== fields =="

    for (i = 0; i < count; i++) {
        k = ORDER[i]
        l = ORDER_LEAF[k]; s = ORDER_SUB[k]
        printf "0x%s[%d]:\t%s\t%s\t%s\t%s\n", hex8(l), s, reg_text(l, s, 0), reg_text(l, s, 1), \
               reg_text(l, s, 2), reg_text(l, s, 3)
    }
}
