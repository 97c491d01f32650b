# Reads the --export-json files of one or more hyperfine rounds and prints one
# line per command, its times of all rounds pooled:
#   name<TAB>runs<TAB>median<TAB>q1<TAB>q3<TAB>min   (seconds)
# The times are sorted with sort(1) in between, since POSIX awk has no sort of
# its own: pass 1 (mode=times) lists "index time", the index numbering the
# commands in the order they first appear, and writes "index name" lines to
# the file names=; pass 2 (mode=stats) reads that file, then the sorted times.
function quantile(p,    pos, lo) {
    pos = p * (n - 1) + 1
    lo = int(pos)
    return lo >= n ? t[n] : t[lo] + (pos - lo) * (t[lo + 1] - t[lo])
}
function flush_command() {
    if (n == 0) return
    printf "%s\t%d\t%.9f\t%.9f\t%.9f\t%.9f\n", name[current], n, quantile(0.5), quantile(0.25),
        quantile(0.75), t[1]
    n = 0
}
mode == "times" && /"command":/ {
    line = $0
    sub(/^[^:]*: *"/, "", line)
    sub(/",? *$/, "", line)
    if (!(line in index_of)) {
        index_of[line] = ++commands
        print commands "\t" line > names
    }
    index_ = index_of[line]
    next
}
mode == "times" && /"times": *\[/ { in_times = 1; next }
mode == "times" && in_times && /\]/ { in_times = 0; next }
mode == "times" && in_times { value = $1; sub(/,$/, "", value); print index_ "\t" value; next }
mode == "stats" && FILENAME == names { name[$1] = substr($0, index($0, "\t") + 1); next }
mode == "stats" {
    if ($1 != current) { flush_command(); current = $1 }
    t[++n] = $2 + 0
}
END { if (mode == "stats") flush_command() }
