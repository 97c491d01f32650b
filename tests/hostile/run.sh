#!/usr/bin/env bash
# Hostile processors and bad input, in one run that fails on any finding:
#   1. the whole test suite (unit and program tests) built with
#      AddressSanitizer and UndefinedBehaviorSanitizer, 32-bit and 64-bit;
#      and the tests that run the library on many threads at once built
#      with ThreadSanitizer, 64-bit;
#   2. the fuzz targets (64-bit Clang, libFuzzer): first their regression
#      inputs, then each for a bounded time from seeds made of the dump
#      fixtures;
#   3. clang-tidy (.clang-tidy) and cppcheck (tests/hostile/cppcheck-
#      suppressions.txt) over the library, the programs, the replay tool, the
#      fuzz targets and the tests.
# Installs what is missing when run as root. Builds under a temporary
# directory (QUORIX_HOSTILE_DIR to choose it); the tree is never written.
#
# usage: tests/hostile/run.sh
#   QUORIX_FUZZ_SECONDS  time for each fuzz target (default 60)
#   QUORIX_TEST_COSTS    ctest's times of another build tree of the tests
#                        (Testing/Temporary/CTestCostData.txt): the
#                        sanitizer build runs its tests longest first
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
fuzz_seconds=${QUORIX_FUZZ_SECONDS:-60}
jobs=$(nproc)

bash "$root/tests/require-packages.sh" cmake g++ g++-multilib googletest clang clang-tidy cppcheck \
  libclang-rt-14-dev lib32asan8 lib32ubsan1 libtsan2 qemu-user cpuid python3 rapidjson-dev

if [[ -n ${QUORIX_HOSTILE_DIR:-} ]]; then
  work=$QUORIX_HOSTILE_DIR
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/build-hostile.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

failures=()
# Each step's elapsed and processor time on standard error, when the next
# one starts and at the end.
step_times_label=hostile step_times_file=$work/times
source "$root/tests/step_times.sh"
step_now=
step() {
  [[ -z $step_now ]] || step_done "$step_now"
  step_now=$*
  printf '\n== %s\n' "$*"
}
failed() { failures+=("$1"); echo "FAILED: $1"; }

# 1. Sanitizers. Every report is fatal; leaks count as findings too.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
step "sanitizer build (GCC, 32-bit and 64-bit)"
cpuid32_option=()
cpuid32=${QUORIX_CPUID32:-$root/build/peer/usr/bin/cpuid}
[[ -x $cpuid32 ]] && cpuid32_option=(-DQUORIX_CPUID32="$cpuid32")
cmake -S "$root" -B "$work/sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORIX_SANITIZE=ON \
  -DQUORIX_WARNINGS_AS_ERRORS=ON "${cpuid32_option[@]}" >/dev/null
cmake --build "$work/sanitize" -j"$jobs" >/dev/null
step "tests under the sanitizers (32-bit and 64-bit)"
if [[ -z ${QUORIX_SHARED_DUMPS:-} && -d $root/../shared/dumps ]]; then
  QUORIX_SHARED_DUMPS=$(cd "$root/../shared/dumps" && pwd)
  export QUORIX_SHARED_DUMPS
fi
# Longest first, where the caller names the tests' times in another tree.
if [[ -f ${QUORIX_TEST_COSTS:-} ]]; then
  mkdir -p "$work/sanitize/Testing/Temporary"
  cp "$QUORIX_TEST_COSTS" "$work/sanitize/Testing/Temporary/CTestCostData.txt"
fi
(cd "$work/sanitize" && ctest --output-on-failure -j"$jobs") || failed "tests under the sanitizers"

# Threads: only the threaded tests are built (the label "threads"); the
# first race or unsafe call in a signal handler ends the run.
step "thread sanitizer build (GCC, 64-bit): the threaded tests"
cmake -S "$root" -B "$work/threads" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORIX_SANITIZE_THREADS=ON -DQUORIX_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$work/threads" -j"$jobs" --target quorix_threaded_tests >/dev/null
step "threaded tests under ThreadSanitizer"
(cd "$work/threads" && TSAN_OPTIONS=halt_on_error=1:report_signal_unsafe=1 \
  ctest --output-on-failure -j"$jobs" -L threads) || failed "threaded tests under ThreadSanitizer"

# 2. Fuzzing.
step "fuzz build (Clang, 64-bit)"
CC=clang CXX=clang++ cmake -S "$root" -B "$work/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORIX_FUZZ=ON -DQUORIX_BUILD_TESTS=OFF -DQUORIX_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# target, seed folder, largest input: the processor targets take 16 bytes
# for each of the scan's executions behind a 9-byte header (the machine
# target behind 9 bytes of shape more).
targets=(
  "fuzz_report processor 12288"
  "fuzz_direct processor 12288"
  "fuzz_dump_reader dump 65536"
  "fuzz_machine machine 12297"
)
# Only what the fuzzing runs: the targets and the seed maker, not the programs.
build_targets=(make_seed)
for entry in "${targets[@]}"; do build_targets+=("${entry%% *}"); done
cmake --build "$work/fuzz" -j"$jobs" --target "${build_targets[@]}" >/dev/null
fuzzers=$work/fuzz/fuzz

# Seeds: the dump fixtures as the processor targets draw them, and as bytes
# for the readers, with quorix --json documents (fuzz/seeds/dump).
corpus=$work/corpus
mkdir -p "$corpus/processor" "$corpus/dump" "$work/findings"
for dump in "$root"/tests/dumps/*.txt; do
  "$fuzzers/make_seed" "$dump" "$corpus/processor/$(basename "$dump" .txt).bin"
done
cp "$root"/tests/dumps/*.txt "$root"/tests/replay/samples/*.txt "$root"/fuzz/seeds/dump/* "$corpus/dump/"
# The machine target: the processor seeds behind its shape, four processors
# that all take the pin.
mkdir -p "$corpus/machine"
for seed in "$corpus"/processor/*.bin; do
  { printf '\003'; head -c 8 /dev/zero; cat "$seed"; } >"$corpus/machine/$(basename "$seed")"
done

step "fuzz regressions"
for entry in "${targets[@]}"; do
  read -r target _ _ <<<"$entry"
  regressions=$root/fuzz/regressions/${target#fuzz_}
  [[ -d $regressions ]] || continue
  if "$fuzzers/$target" "$regressions"/* >"$work/findings/$target.regressions.log" 2>&1; then
    echo "ok   $target: $(ls "$regressions" | wc -l) inputs"
  else
    tail -n 20 "$work/findings/$target.regressions.log"
    failed "$target regressions"
  fi
done

# At most one target a processor at a time, so that each has a processor of
# its own for all of its time, as many targets as processors at once.
step "fuzzing, ${fuzz_seconds}s for each target, $jobs at a time"
for entry in "${targets[@]}"; do
  read -r target seeds max_len <<<"$entry"
  mkdir -p "$work/run/$target"
  cp "$corpus/$seeds"/* "$work/run/$target/"
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  { status=0
    "$fuzzers/$target" -max_total_time="$fuzz_seconds" -max_len="$max_len" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/findings/$target-" \
      "$work/run/$target" >"$work/findings/$target.log" 2>&1 || status=$?
    echo "$status" >"$work/findings/$target.status"; } &
done
wait
for entry in "${targets[@]}"; do
  read -r target _ _ <<<"$entry"
  status=$(cat "$work/findings/$target.status")
  units=$(grep -m1 'stat::number_of_executed_units' "$work/findings/$target.log" | awk '{print $2}')
  if ((status == 0)); then
    echo "ok   $target: ${units:-?} executions"
  else
    grep -E 'broken:|ERROR|SUMMARY|Test unit written' "$work/findings/$target.log" | head -n 20
    for artifact in "$work/findings/$target"-*; do
      [[ -f $artifact ]] && { echo "input (base64):"; base64 "$artifact" | head -n 20; }
    done
    failed "$target (exit status $status)"
  fi
done

# 3. Static analysis. clang-tidy checks the library, the programs and the
# replay tool in both widths where their own code differs by width, else in
# one; the tests in one (their gtest headers make them the slow part), and
# fuzz/ from the fuzz build.
step "clang-tidy"
# The tidy tree is never built: its commands read GoogleTest's header itself,
# not a precompiled one that only a build writes.
CC=clang CXX=clang++ cmake -S "$root" -B "$work/tidy" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
python3 - "$root" "$work/tidy/compile_commands.json" "$work/fuzz/compile_commands.json" \
  "$work/tidy-db" <<'EOF'
import concurrent.futures, json, os, shlex, subprocess, sys
root, tidy, fuzz, out = sys.argv[1:]
# One database of both widths: clang-tidy checks a file once for each of its
# commands, so that one run of it balances all of them over the processors.
entries = []
for db, dirs in ((tidy, ('platform', 'cpuid', 'isa', 'identity', 'catalogue', 'snapshot', 'march', 'machine', 'output', 'report', 'direct', 'replay', 'quorix', 'diff', 'fleet', 'tests')), (fuzz, ('fuzz',))):
    for e in json.load(open(db)):
        rel = os.path.relpath(e['file'], root)
        if rel.split('/')[0] not in dirs or not rel.endswith(('.cpp', '.c')):
            continue
        if ' -m32' in e['command'] and rel.startswith('tests/'):
            continue
        entries.append(e)

# A file that several targets compile alike, but for search directories that
# none of its headers comes from, is one translation unit: it is checked once.
def split(e):
    """The command without its output, and its search directories apart."""
    args, dirs, words = [], [], shlex.split(e['command'])
    i = 0
    while i < len(words):
        w = words[i]
        if w in ('-o', '-I', '-isystem'):
            if w != '-o':
                dirs.append(os.path.join(e['directory'], words[i + 1]))
            i += 2
            continue
        if w.startswith('-I'):
            dirs.append(os.path.join(e['directory'], w[2:]))
        else:
            args.append(w)
        i += 1
    return args, {os.path.realpath(d) for d in dirs}

def headers(e):
    args = [a for a in shlex.split(e['command']) if a != '-c']
    if '-o' in args:
        del args[args.index('-o'):args.index('-o') + 2]
    rule = subprocess.run(args + ['-E', '-M'], cwd=e['directory'], check=True,
                          capture_output=True, text=True).stdout
    return {os.path.realpath(w) for w in rule.replace('\\\n', ' ').split()[1:]}

kept, same = [], 0
for e in entries:
    args, dirs = split(e)
    twin = None
    for k in kept:
        if k['file'] != e['file'] or k['args'] != args:
            continue
        apart = dirs ^ k['dirs']
        used = k['headers'] if 'headers' in k else k.setdefault('headers', headers(k['entry']))
        if not any(h.startswith(d + '/') for h in used | headers(e) for d in apart):
            twin = k
            break
    if twin:
        same += 1
    else:
        kept.append({'file': e['file'], 'args': args, 'dirs': dirs, 'entry': e})
# The 32-bit command of a file whose own code reads the same in both widths
# (preprocessed, the lines of the project's files alone: the system headers
# differ by width in any case) checks nothing that the 64-bit one does not.
def own_code(e):
    args = [a for a in shlex.split(e['command']) if a != '-c']
    if '-o' in args:
        del args[args.index('-o'):args.index('-o') + 2]
    text = subprocess.run(args + ['-E'], cwd=e['directory'], check=True,
                          capture_output=True, text=True).stdout
    own, lines = False, []
    for line in text.splitlines():
        if line.startswith('# ') and '"' in line:
            path = os.path.realpath(line.split('"')[1])
            own = path.startswith(os.path.realpath(root) + '/')
        elif own:
            lines.append(line)
    return lines

def widths_alike(k32):
    for k in kept:
        if k['file'] == k32['file'] and ' -m32' not in k['entry']['command']:
            return own_code(k['entry']) == own_code(k32['entry'])
    return False

with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
    alike = list(pool.map(lambda k: ' -m32' in k['entry']['command'] and widths_alike(k), kept))
narrow = sum(alike)
kept = [k for k, a in zip(kept, alike) if not a]
os.makedirs(out, exist_ok=True)
json.dump([k['entry'] for k in kept], open(os.path.join(out, 'compile_commands.json'), 'w'), indent=1)
for width in ('32', '64'):
    n = sum(1 for k in kept if (' -m32' in k['entry']['command']) == (width == '32'))
    print(width + "-bit:", n, "translation units")
print(same, "commands of the same translation units as others left out")
print(narrow, "32-bit commands of files whose own code reads the same as in the 64-bit one left out")
EOF
tidy_ok=1
run-clang-tidy -quiet -p "$work/tidy-db" -j"$jobs" >"$work/tidy.log" 2>&1 || tidy_ok=0
if ((tidy_ok)); then
  echo "ok   clang-tidy"
else
  grep -E 'warning:|error:' "$work/tidy.log" | sort -u | head -n 50
  failed "clang-tidy"
fi

step "cppcheck"
if (cd "$root" && cppcheck --enable=warning,performance,portability,style --std=c++17 \
  --library=googletest --inline-suppr --quiet --error-exitcode=1 -j"$jobs" \
  --suppressions-list=tests/hostile/cppcheck-suppressions.txt \
  -I platform -I cpuid -I isa -I identity -I catalogue -I snapshot -I march -I machine -I decode -I output -I report -I direct -I replay -I quorix -I diff -I fleet -I fuzz -I tests \
  --template='{file}:{line}: {severity} {id}: {message}' \
  platform cpuid isa identity catalogue snapshot march machine decode output report direct replay quorix diff fleet fuzz tests); then
  echo "ok   cppcheck"
else
  failed "cppcheck"
fi

step_done "$step_now"
echo
if ((${#failures[@]})); then
  echo "hostile checks: ${#failures[@]} failed: ${failures[*]}"
  exit 1
fi
echo "hostile checks: all passed"
