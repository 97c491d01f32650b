#!/usr/bin/env bash
# quorix's Ansible fact and playbooks on an inventory of local hosts, each
# answering as another processor (qemu-user's models, through the host
# variable quorix_command): the fact read by ansible -m setup and by
# fact.yml is quorix --json of the host; the dumps that baseline.yml
# fetches are the hosts' own, and its baseline is quorix --baseline of the
# same dumps run directly. Nothing is written outside the test's directory
# (HOME is one of its folders, and stays empty).
#
# usage: ansible.sh QUORIX SOURCE_DIR   (exit 77: skipped, and why)
set -uo pipefail
(($# == 2)) || { echo "usage: ansible.sh QUORIX SOURCE_DIR" >&2; exit 3; }
quorix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
playbooks=$2/engines/ansible
if ! command -v ansible-playbook >/dev/null; then
  echo "skipped: ansible-playbook is missing (Debian: apt-get install ansible-core)"
  exit 77
fi
if [[ -n ${QUORIX_QEMU_SKIP:-} ]]; then
  echo "skipped: the hosts are qemu-user models: $QUORIX_QEMU_SKIP"
  exit 77
fi
work=$(mktemp -d "$PWD/ansible.XXXXXX")
trap '[[ -n ${QUORIX_KEEP_ANSIBLE:-} ]] || rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/home" "$work/tmp" "$work/facts"
: >"$work/ansible.cfg"  # no ansible.cfg of the directory or the user is read
export HOME=$work/home TMPDIR=$work/tmp ANSIBLE_CONFIG=$work/ansible.cfg ANSIBLE_HOME=$work/ansible \
  ANSIBLE_LOCAL_TEMP=$work/ansible/local ANSIBLE_REMOTE_TEMP=$work/ansible/remote \
  ANSIBLE_GATHERING=explicit ANSIBLE_RETRY_FILES_ENABLED=false ANSIBLE_NOCOLOR=1 ANSIBLE_FORKS=8 \
  ANSIBLE_LOAD_CALLBACK_PLUGINS=1 ANSIBLE_STDOUT_CALLBACK=json
unset QUORIX_COMMAND

# The hosts: each a qemu-user model, and the x86-64 level that quorix gives
# it (so that the hosts differ, and the per-host command is seen at work).
models=("nehalem Nehalem" "haswell Haswell" "epyc-rome EPYC-Rome" "skylake-no-avx2 Skylake-Client,-avx2")
{
  for m in "${models[@]}"; do
    read -r host model <<<"$m"
    echo "$host quorix_command=\"qemu-x86_64 -cpu $model $quorix\""
  done
  echo "[all:vars]"
  echo "ansible_connection=local"
  echo "ansible_python_interpreter=$(command -v python3)"
} >"$work/hosts"
mkdir -p "$work/direct"
for m in "${models[@]}"; do
  read -r host model <<<"$m"
  qemu-x86_64 -cpu "$model" "$quorix" --json >"$work/direct/$host.json" 2>/dev/null || fail "$host: quorix --json"
  qemu-x86_64 -cpu "$model" "$quorix" --dump >"$work/direct/$host.dump" 2>/dev/null || fail "$host: quorix --dump"
done
"$quorix" --json >"$work/direct/live.json" || fail "quorix --json"

# ansible's JSON output: per host, the facts (or the results) of the task
# called NAME, against what quorix gave each host directly.
compare_facts() {  # OUTPUT TASK EXPECTED_JSON_OF_HOST
  python3 - "$@" <<'PY'
import json, sys
out, task, expected = sys.argv[1], sys.argv[2], sys.argv[3]
run = json.load(open(out))
faults = []
levels = set()
hosts = {}
for play in run['plays']:
    for t in play['tasks']:
        if t['task']['name'] == task:
            hosts.update(t['hosts'])
if not hosts:
    faults.append(f'no host ran {task}')
for host, result in sorted(hosts.items()):
    fact = result.get('ansible_facts', {}).get('ansible_local', {}).get('quorix')
    want = json.load(open(expected.replace('HOST', host)))
    if fact != want:
        faults.append(f'{host}: ansible_local.quorix is not quorix --json: {str(fact)[:200]}')
        continue
    levels.add(fact['level']['usable'])
    print(f'{host}: ansible_local.quorix.level.usable = {fact["level"]["usable"]}')
if 'HOST' in expected and len(levels) < 2:
    faults.append(f'every host at one level {levels}: the per-host command is not at work')
for f in faults:
    print('FAIL:', f)
sys.exit(1 if faults else 0)
PY
}

# The fact as users find it: ansible -m setup, the facts directory holding
# quorix.fact, quorix on the PATH: every host is this machine, whose
# processors answer alike.
cp "$playbooks/quorix.fact" "$work/facts/"
PATH=$(dirname "$quorix"):$PATH ansible all -i "$work/hosts" -m setup \
  -a "fact_path=$work/facts gather_subset=!all,!min,local" >"$work/adhoc.json" 2>"$work/adhoc.err" ||
  fail "ansible -m setup: $(cat "$work/adhoc.err")"
# The ad hoc json output is the same shape, its one task unnamed.
python3 - "$work/adhoc.json" "$work/direct/live.json" <<'PY' || fail "ansible -m setup: the fact"
import json, sys
run = json.load(open(sys.argv[1]))
# Every member but the records, whose APIC IDs are of the processor each
# run was on.
want = json.load(open(sys.argv[2]))
del want['records']
def fact(result):
    f = dict(result.get('ansible_facts', {}).get('ansible_local', {}).get('quorix', {}))
    f.pop('records', None)
    return f
hosts = run['plays'][0]['tasks'][0]['hosts']
bad = [h for h, r in hosts.items() if fact(r) != want]
print(f'ansible -m setup: {len(hosts)} hosts, {len(bad)} without quorix --json as ansible_local.quorix')
sys.exit(1 if bad or len(hosts) != 4 else 0)
PY

# fact.yml installs the fact in each host's facts directory and reads it,
# each host through its own command.
ansible-playbook -i "$work/hosts" "$playbooks/fact.yml" -e "quorix_fact_path=$work/installed" \
  >"$work/fact.json" 2>"$work/fact.err" || fail "fact.yml: $(cat "$work/fact.err")"
[[ -x $work/installed/quorix.fact ]] || fail "fact.yml: no executable quorix.fact installed"
compare_facts "$work/fact.json" "Read the local facts alone" "$work/direct/HOST.json" || fail "fact.yml: the facts"

# baseline.yml: the dumps fetched to the controller are the hosts' own.
ansible-playbook -i "$work/hosts" "$playbooks/baseline.yml" -e "quorix_dumps=$work/dumps" \
  -e "quorix_controller=$quorix" >"$work/baseline.json" 2>"$work/baseline.err"
status=$?
for m in "${models[@]}"; do
  read -r host model <<<"$m"
  cmp -s "$work/dumps/$host.dump" "$work/direct/$host.dump" || fail "baseline.yml: $host.dump is not its quorix --dump"
done
[[ $(sort "$work/dumps/hosts.list") == $(cd "$work/direct" && ls -- *.dump | sort) ]] ||
  fail "baseline.yml: hosts.list: $(tr '\n' ' ' <"$work/dumps/hosts.list")"
leftover=$(find "$work/tmp" -name '*.dump' | wc -l)
((leftover == 0)) || fail "baseline.yml: $leftover dumps left on the hosts"
# Its baseline: quorix --baseline of the same dumps, run directly, byte for byte.
((status == 0)) || fail "baseline.yml: exit $status: $(cat "$work/baseline.err")"
for answer in json txt; do
  option=(); [[ $answer == json ]] && option=(--json)
  (cd "$work/direct" && "$quorix" --baseline nehalem.dump haswell.dump epyc-rome.dump skylake-no-avx2.dump \
    "${option[@]}") >"$work/direct/baseline.$answer" || fail "quorix --baseline ${option[*]}"
  cmp -s "$work/dumps/baseline.$answer" "$work/direct/baseline.$answer" ||
    fail "baseline.yml: baseline.$answer differs from quorix --baseline of the dumps"
done

# Nothing written in HOME (ansible's own folders are the test's).
[[ -z $(ls -A "$work/home") ]] || fail "written to HOME: $(ls -A "$work/home")"

((failures == 0)) || exit 1
echo "ansible: the fact, fact.yml and baseline.yml on ${#models[@]} hosts"
