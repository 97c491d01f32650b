# Reads the lines of summarize.awk (name, runs, median, q1, q3, min in
# seconds), the file counts= of "name<TAB>CPUIDs" lines and the mean cost= of
# one CPUID in microseconds, and prints the timings and the ratios of the
# medians. The targets hold only between programs that execute the same
# CPUIDs: testquorix64 at most 1.05 x the limit program, and each other
# program of ours at most its floor's ratio; quorix --march, whose answer is
# a few CPUIDs, at most 1.10 x a static program that executes none. Against the peers, which execute
# other CPUIDs, the ratios are printed for information with both counts.
BEGIN {
    FS = "\t"
    while ((getline line < counts) > 0) {
        split(line, field, "\t")
        cpuids[field[1]] = field[2]
    }
    # Our own commands and the programs that bound them; every other one is a peer.
    own["limit"]; own["testquorix64"]; own["scan only"]; own["report unwritten"]
    own["testquorixc64"]; own["testquorixc64 floor"]
    own["quorix --check"]; own["quorix --check floor"]
    own["quorix --json"]; own["quorix --json floor"]
    own["quorix --march"]; own["quorix --march floor"]; own["empty static"]
    loader = "ld.so --help"
}
{
    order[++count] = $1
    runs[$1] = $2; median[$1] = $3; q1[$1] = $4; q3[$1] = $5; fastest[$1] = $6
}
function us(seconds) { return seconds * 1e6 }
function counted(c) { return c in cpuids ? cpuids[c] : "?" }
function ratio_line(a, b, limit, informative,    r, verdict, target) {
    if (!(a in median) || !(b in median)) return
    r = median[a] / median[b]
    target = ""; verdict = ""
    if (limit != "") {
        target = "<= " sprintf("%.2f", limit)
        verdict = r <= limit ? "PASS" : "MISS"
        misses += verdict == "MISS"
    }
    if (informative)
        printf "  %-44s %6.3f   %9s / %s\n", a " / " b, r, counted(a), counted(b)
    else
        printf "  %-44s %6.3f   %-8s %s\n", a " / " b, r, target, verdict
}
END {
    printf "  %-22s %6s %10s %9s %9s %9s %7s %9s\n", "command", "runs", "median us", "q1 us",
        "q3 us", "min us", "CPUIDs", "rest us"
    for (i = 1; i <= count; ++i) {
        c = order[i]
        rest = c in cpuids && cost != "" ? sprintf("%9.1f", us(median[c]) - cpuids[c] * cost) : ""
        printf "  %-22s %6d %10.1f %9.1f %9.1f %9.1f %7s %9s\n", c, runs[c], us(median[c]),
            us(q1[c]), us(q3[c]), us(fastest[c]), counted(c), rest
    }
    print "  (rest: the median less its CPUIDs at " cost " us each)"
    print ""
    printf "  %-44s %6s   %-8s %s\n", "against the same CPUIDs", "ratio", "target", "result"
    ratio_line("testquorix64", "limit", 1.05)
    ratio_line("testquorixc64", "testquorixc64 floor", 1.05)
    ratio_line("quorix --check", "quorix --check floor", 1.05)
    ratio_line("quorix --json", "quorix --json floor", 1.05)
    ratio_line("quorix --march", "quorix --march floor", 1.05)
    print ""
    printf "  %-44s %6s   %-8s %s\n", "against a static program that does nothing", "ratio", "target", "result"
    # The answer's CPUIDs and its start-up beyond a static C program's.
    ratio_line("quorix --march", "empty static", 1.10)
    print ""
    printf "  %-44s %6s\n", "testquorix64 in parts, all with its CPUIDs", "ratio"
    # Start-up beyond the C library's, the refresh and its probes; composing
    # the report; writing it through standard output.
    ratio_line("scan only", "limit", "")
    ratio_line("report unwritten", "scan only", "")
    ratio_line("testquorix64", "report unwritten", "")
    print ""
    printf "  %-44s %6s   %s\n", "for information: against other CPUIDs", "ratio", "CPUIDs"
    for (i = 1; i <= count; ++i)
        if (!(order[i] in own) && order[i] != loader) ratio_line("testquorix64", order[i], "", 1)
    for (i = 1; i <= count; ++i)
        if (!(order[i] in own) && order[i] != loader) ratio_line("testquorixc64", order[i], "", 1)
    ratio_line("quorix --check", loader, "", 1)
    ratio_line("quorix --json", loader, "", 1)
    ratio_line("quorix --json", "cpuid -1 -r", "", 1)
    print ""
    print misses ? "  whole-process targets: " misses " missed" : "  whole-process targets: all met"
}
