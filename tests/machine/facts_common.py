"""The canonical facts of a machine's topology, shared by the peers.

One fact a line, sorted in C order:
    packages N
    cores N
    threads N
    package cpus=LIST
    core cpus=LIST
    kind performance|efficiency cores=N threads=N
    cache L<level> data|instruction|unified size=<bytes> ways=<n> line=<bytes> cpus=LIST
LIST is the logical processors' numbers, ascending, as ranges: 0-3,8,10-11.
A fully associative cache has ways=0.
"""


def cpu_list(cpus):
    """The numbers as ascending ranges: {0,1,2,3,8} -> "0-3,8"."""
    numbers = sorted(set(cpus))
    ranges = []
    i = 0
    while i < len(numbers):
        j = i
        while j + 1 < len(numbers) and numbers[j + 1] == numbers[j] + 1:
            j += 1
        ranges.append(str(numbers[i]) if i == j else "%d-%d" % (numbers[i], numbers[j]))
        i = j + 1
    return ",".join(ranges)


def parse_cpu_list(text):
    """The numbers of a Linux CPU list ("0-3,8,10-11"; empty for none)."""
    cpus = set()
    for part in text.strip().split(","):
        part = part.strip()
        if not part:
            continue
        if "-" in part:
            low, high = part.split("-", 1)
            cpus.update(range(int(low), int(high) + 1))
        else:
            cpus.add(int(part))
    return cpus


def cache_fact(level, kind, size, ways, line, cpus):
    return "cache L%d %s size=%d ways=%d line=%d cpus=%s" % (
        level, kind, size, ways, line, cpu_list(cpus))


def print_facts(lines):
    # Python orders str by code point: C order for these ASCII lines.
    for line in sorted(lines):
        print(line)
