# Register access for the expectation scripts, in portable awk (mawk has no
# bit operators): hex parsing, bit fields by arithmetic, byte strings.
#
# The peer's registers come from a normalized dump, one result per line:
#   LEAF SUBLEAF EAX EBX ECX EDX      (hex, sub-leaf decimal)
# A register the peer cannot know prints as ???????? and matches anything.
# A leaf and sub-leaf missing from the dump is asked of the peer command
# (peer " LEAF SUBLEAF"), which executes CPUID for it alone.

function hex(s,    i, c, v) {
    v = 0
    s = toupper(s)
    sub(/^0X/, "", s)
    for (i = 1; i <= length(s); i++) {
        c = index("0123456789ABCDEF", substr(s, i, 1))
        if (c == 0) return -1
        v = v * 16 + c - 1
    }
    return v
}

function hex8(v) { return sprintf("%08X", v) }

function key(leaf, subleaf) { return hex8(leaf) ":" subleaf }

# Bits high..low of a 32-bit value.
function bits(v, high, low) { return int(v / 2 ^ low) % 2 ^ (high - low + 1) }
function bit(v, n) { return bits(v, n, n) }

function store(leaf, subleaf, a, b, c, d,    k) {
    k = key(leaf, subleaf)
    if (k in R_EAX) return
    R_EAX[k] = a; R_EBX[k] = b; R_ECX[k] = c; R_EDX[k] = d
}

# One normalized line into the register table.
function take_line(line,    f) {
    if (split(line, f, " ") != 6) return
    store(hex(f[1]), f[2] + 0, f[3], f[4], f[5], f[6])
}

function load_dump(file,    line) {
    while ((getline line < file) > 0) take_line(line)
    close(file)
    DUMP_LOADED = 1
}

# Makes sure the registers of leaf/sub-leaf are known; asks the peer when
# the dump lacks them. Returns the table key.
function have(leaf, subleaf,    k, cmd, line, n) {
    k = key(leaf, subleaf)
    if (k in R_EAX) return k
    if (peer == "") {
        printf "no peer to ask for leaf %s sub-leaf %d\n", hex8(leaf), subleaf > "/dev/stderr"
        exit 2
    }
    cmd = peer " " hex8(leaf) " " subleaf
    n = 0
    while ((cmd | getline line) > 0) { take_line(line); n++ }
    close(cmd)
    if (!(k in R_EAX)) {
        printf "peer gave no registers for leaf %s sub-leaf %d\n", hex8(leaf), subleaf > "/dev/stderr"
        exit 2
    }
    return k
}

# Register text (8 hex digits or ????????) and value (-1 when unknown).
function reg_text(leaf, subleaf, r,    k) {
    k = have(leaf, subleaf)
    if (r == 0) return R_EAX[k]
    if (r == 1) return R_EBX[k]
    if (r == 2) return R_ECX[k]
    return R_EDX[k]
}
function reg(leaf, subleaf, r) { return hex(reg_text(leaf, subleaf, r)) }

function known(leaf, subleaf,    k) {
    k = key(leaf, subleaf)
    return k in R_EAX
}

function all_zero(leaf, subleaf) {
    return reg(leaf, subleaf, 0) == 0 && reg(leaf, subleaf, 1) == 0 && \
           reg(leaf, subleaf, 2) == 0 && reg(leaf, subleaf, 3) == 0
}

# The bytes of one register, lowest first, appended to TEXT until a NUL, as
# the C library prints a string. Returns 0 once the NUL was met.
function append_bytes(v,    i, b) {
    for (i = 0; i < 4; i++) {
        b = bits(v, 8 * i + 7, 8 * i)
        if (b == 0) return 0
        TEXT = TEXT sprintf("%c", b)
    }
    return 1
}

function vendor_text() {
    TEXT = ""
    if (append_bytes(reg(0, 0, 1)) && append_bytes(reg(0, 0, 3))) append_bytes(reg(0, 0, 2))
    return TEXT
}

# The brand string of leaves 0x80000002..4 up to its first NUL.
function brand_text(    l, r) {
    TEXT = ""
    for (l = 0; l < 3; l++)
        for (r = 0; r < 4; r++)
            if (!append_bytes(reg(hex("80000002") + l, 0, r))) return TEXT
    return TEXT
}

# The SSE ladder of leaf 1: SSE, SSE2 (EDX 25, 26), SSE3, SSSE3, SSE4.1,
# SSE4.2 (ECX 0, 9, 19, 20); the first missing step ends it.
function sse_hw(    c, d) {
    c = reg(1, 0, 2); d = reg(1, 0, 3)
    if (!bit(d, 25)) return 0
    if (!bit(d, 26)) return 1
    if (!bit(c, 0)) return 2
    if (!bit(c, 9)) return 3
    if (!bit(c, 19)) return 4
    if (!bit(c, 20)) return 5
    return 6
}

function mmx_hw() { return bit(reg(1, 0, 3), 23) }

# Bits 1 and 2 (SSE and AVX state) both set.
function sse_avx_state(v) { return bit(v, 1) && bit(v, 2) }
