# Compares the program's lines (second file) with the expected ones (first
# file) one by one; a ? in an expected line matches any one character. On a
# difference prints every differing line with tabs shown as \t, and exits 1.
#   awk -v what=LABEL -f compare_lines.awk EXPECTED ACTUAL
function shown(s) { gsub(/\t/, "\\t", s); return s }

function matches(want, got,    i, w) {
    if (length(want) != length(got)) return 0
    for (i = 1; i <= length(want); i++) {
        w = substr(want, i, 1)
        if (w != "?" && w != substr(got, i, 1)) return 0
    }
    return 1
}

FNR == NR { want[++nwant] = $0; next }
{ got[++ngot] = $0 }

END {
    bad = 0
    n = nwant > ngot ? nwant : ngot
    for (i = 1; i <= n; i++) {
        if (i <= nwant && i <= ngot && matches(want[i], got[i])) continue
        if (bad++ == 0) printf "%s: lines differ from the peer's\n", what
        printf "  line %d\n", i
        printf "    expected: %s\n", (i <= nwant ? shown(want[i]) : "(no line)")
        printf "    printed:  %s\n", (i <= ngot ? shown(got[i]) : "(no line)")
        if (bad >= 40) { print "  ..."; break }
    }
    if (bad) exit 1
    printf "%s: %d lines agree\n", what, nwant
}
