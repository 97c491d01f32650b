# Compares the program's lines (second file) with the expected ones (first
# file) one by one; a ? in an expected line matches any one character. On a
# difference in place prints every differing line with tabs shown as \t; when
# the counts differ it says so (the caller shows a diff). Exits 1 on either.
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
    if (nwant != ngot) {
        # An inserted or missing line shifts the rest: the caller shows a diff.
        printf "%s: %d lines expected, %d printed\n", what, nwant, ngot
        exit 1
    }
    bad = 0
    for (i = 1; i <= nwant; i++) {
        if (matches(want[i], got[i])) continue
        if (bad++ == 0) printf "%s: lines differ from the peer's\n", what
        printf "  line %d\n", i
        printf "    expected: %s\n", shown(want[i])
        printf "    printed:  %s\n", shown(got[i])
        if (bad >= 40) { print "  ..."; break }
    }
    if (bad) exit 1
    printf "%s: %d lines agree\n", what, nwant
}
