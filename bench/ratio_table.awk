# Reads the lines of summarize.awk (name, runs, median, q1, q3, min in
# seconds) and prints the timings and the ratios of the medians, with the
# targets: testquorix64 at most 1.05 x the limit and below 0.80 x each tool a
# user would run instead, quorix --check below 0.60 x glibc's loader. "scan
# only" is testquorix64 without its report.
BEGIN {
    FS = "\t"
    # Our own commands; every other one is a peer.
    own["limit"]; own["testquorix64"]; own["testquorixc64"]; own["scan only"]
    own["quorix --check"]; own["quorix --json"]
    # The loader answers the levels, not the report: quorix's peer only.
    loader = "ld.so --help"
}
{
    order[++count] = $1
    runs[$1] = $2; median[$1] = $3; q1[$1] = $4; q3[$1] = $5; fastest[$1] = $6
}
function us(seconds) { return seconds * 1e6 }
function ratio_line(a, b, limit, strict,    r, verdict, target) {
    if (!(a in median) || !(b in median)) return
    r = median[a] / median[b]
    target = ""; verdict = ""
    if (limit != "") {
        target = (strict ? "<  " : "<= ") sprintf("%.2f", limit)
        verdict = (strict ? r < limit : r <= limit) ? "PASS" : "MISS"
        misses += verdict == "MISS"
    }
    printf "  %-34s %6.3f   %-8s %s\n", a " / " b, r, target, verdict
}
END {
    printf "  %-18s %6s %11s %11s %11s %11s\n", "command", "runs", "median us", "q1 us", "q3 us",
        "min us"
    for (i = 1; i <= count; ++i) {
        c = order[i]
        printf "  %-18s %6d %11.1f %11.1f %11.1f %11.1f\n", c, runs[c], us(median[c]), us(q1[c]),
            us(q3[c]), us(fastest[c])
    }
    print ""
    printf "  %-34s %6s   %-8s %s\n", "ratio of medians", "", "target", "result"
    ratio_line("testquorix64", "limit", 1.05, 0)
    for (i = 1; i <= count; ++i)
        if (!(order[i] in own) && order[i] != loader) ratio_line("testquorix64", order[i], 0.80, 1)
    for (i = 1; i <= count; ++i)
        if (!(order[i] in own) && order[i] != loader) ratio_line("testquorixc64", order[i], "", 0)
    ratio_line("quorix --check", loader, 0.60, 1)
    ratio_line("quorix --json", loader, "", 0)
    ratio_line("quorix --json", "cpuid -1 -r", "", 0)
    ratio_line("testquorixc64", "limit", "", 0)
    # What the report's printing adds: the scan alone against the limit.
    ratio_line("scan only", "limit", "", 0)
    print ""
    print misses ? "  targets: " misses " missed" : "  targets: all met"
}
