#!/usr/bin/env bash
# Mutation testing of the lines changed since a git revision: puts one
# realistic fault at a time into those lines, rebuilds, runs the tests that
# the fault can reach, restores the source and lists the faults no test
# caught (the survivors) with the caught ratio. Not part of CI: it is slow.
#
#   tools/mutants.sh [options] BASE [PATH...]
#
# BASE is any git revision (a commit, a branch, HEAD~3); the changed lines are
# those `git diff BASE` shows in the work tree (committed or not) in C and C++
# sources outside tests/, fuzz/, bench/ and third-party code. PATH... narrows
# them to some files or folders.
#
# Options (each also settable by the environment variable named after it):
#   -b DIR      build directory, configured with tests on       MUTANTS_BUILD=build
#   -R REGEX    run only the ctest tests matching REGEX          MUTANTS_TESTS
#   -L LABEL    run only the ctest tests with LABEL              MUTANTS_LABEL
#   -E REGEX    leave out the tests matching REGEX               MUTANTS_EXCLUDE
#   -n N        sample size (0 = every mutant)                   MUTANTS_SAMPLE=40
#   -s SEED     sample seed (same seed and lines: same sample)   MUTANTS_SEED=1
#   -t SECONDS  limit for one mutant's tests (a hang is caught)  MUTANTS_TIMEOUT=120
#   -T SECONDS  limit for one mutant's build                     MUTANTS_BUILD_TIMEOUT=600
#   -j N        build and test jobs                              MUTANTS_JOBS=nproc
#   -l          list the sampled mutants and stop (no build)
#   -k          keep going after a baseline test fails (those tests are skipped)
# Without -R/-L the tests run are those whose program (or a program named in
# their arguments, or whose path is compiled into their program) the
# mutant's build relinked; with -R/-L exactly those.
# Tests labelled "long" are always left out.
#
# Faults, one per mutant: relational operator swaps (< <= > >= == !=),
# arithmetic ones (+ - * / += -= ++ --), && <-> ||, an integer constant +1 or
# -1, a dropped `!`, a dropped `return` (an early return, not a function's
# last one), a dropped call statement, and the two arguments of a two-
# argument call swapped. A mutant that does not compile is counted as
# invalid, not as caught; one in a file this build does not compile (the
# browser's sources in a desktop build) is counted apart.
#
# Safety: the original file is journaled in BUILD/mutants.journal before it
# is touched and put back on every exit (normal, error, Ctrl+C, TERM, HUP);
# a run killed with SIGKILL leaves the journal, and the next run restores it
# before anything else. Only one run at a time per build directory. After the
# run the build directory is rebuilt from the restored sources.
# Results: BUILD/mutants.log (every mutant and its verdict).
# Exit status: 0 when no mutant survived, 1 when some did, 2 on a usage or
# setup error.
set -uo pipefail

usage() { sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2; }

build="${MUTANTS_BUILD:-build}"
tests="${MUTANTS_TESTS:-}"
label="${MUTANTS_LABEL:-}"
exclude="${MUTANTS_EXCLUDE:-}"
sample="${MUTANTS_SAMPLE:-40}"
seed="${MUTANTS_SEED:-1}"
limit="${MUTANTS_TIMEOUT:-120}"
build_limit="${MUTANTS_BUILD_TIMEOUT:-600}"
jobs="${MUTANTS_JOBS:-$(nproc)}"
list_only=0
keep_going=0
while getopts "b:R:L:E:n:s:t:T:j:lkh" opt; do
  case "$opt" in
    b) build="$OPTARG" ;; R) tests="$OPTARG" ;; L) label="$OPTARG" ;; E) exclude="$OPTARG" ;;
    n) sample="$OPTARG" ;; s) seed="$OPTARG" ;; t) limit="$OPTARG" ;; T) build_limit="$OPTARG" ;;
    j) jobs="$OPTARG" ;; l) list_only=1 ;; k) keep_going=1 ;; *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || usage
base="$1"
shift

# The work tree is the one the script is called from (any worktree of the
# repository), else the one holding the script.
top=$(git rev-parse --show-toplevel 2>/dev/null) || top=$(cd "$(dirname "$0")/.." && git rev-parse --show-toplevel) || {
  echo "mutants.sh: not inside a git work tree" >&2; exit 2; }
cd "$top" || exit 2
git rev-parse --verify --quiet "$base^{commit}" >/dev/null || { echo "mutants.sh: unknown revision $base" >&2; exit 2; }
case "$build" in /*) ;; *) build="$top/$build" ;; esac
for n in "$sample" "$seed" "$limit" "$build_limit" "$jobs"; do
  [[ "$n" =~ ^[0-9]+$ ]] || { echo "mutants.sh: not a number: $n" >&2; exit 2; }
done
# As tools/test.sh runs the suites: no real display or sound device.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
command -v python3 >/dev/null || { echo "mutants.sh: needs python3" >&2; exit 2; }

if [ "$list_only" = 0 ]; then
  [ -f "$build/CMakeCache.txt" ] || { echo "mutants.sh: $build is not a configured build directory (run tools/test.sh $build first)" >&2; exit 2; }
  exec 9>"$build/mutants.lock"
  flock -n 9 || { echo "mutants.sh: another mutants.sh run is using $build" >&2; exit 2; }
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/mutants.XXXXXX") || exit 2
journal="$build/mutants.journal"

# Puts back the file named in the journal, if any. Safe to call twice.
restore() {
  if [ -f "$journal" ] && [ -f "$journal.orig" ]; then
    local target
    target=$(cat "$journal")
    # Written in place with a new time stamp (not cp -p): the build must see
    # the file as changed, or the mutant's objects would stay in use.
    cat "$journal.orig" >"$target" && touch "$target" && rm -f "$journal" "$journal.orig"
  fi
}
cleanup() {
  trap '' INT TERM HUP
  restore
  rm -rf "$work"
}
trap cleanup EXIT
# Long steps run in the background and are waited for, so a signal reaches
# this script at once (bash would defer a trap until a foreground command
# ends, and not run it at all when that command handled the signal itself).
exec 7>&2
child=""
run_bg() {
  "$@" 7>&- 9>&- &
  child=$!
  wait "$child"
  local rc=$?
  child=""
  return "$rc"
}
on_signal() {
  trap '' INT TERM HUP
  if [ -n "$child" ]; then
    kill -TERM "$child" 2>/dev/null
    wait "$child" 2>/dev/null
  fi
  restore
  # To the stderr the script was started with (a step's output may be
  # redirected to a file while the signal comes).
  echo "mutants.sh: interrupted; the source is restored (rebuild $build before using it)" >&7
  exit 130
}
trap on_signal INT TERM HUP

if [ "$list_only" = 0 ] && [ -f "$journal" ]; then
  echo "mutants.sh: restoring $(cat "$journal") from an interrupted run" >&2
  restore
fi

# --- the mutants -----------------------------------------------------------
git diff -U0 --no-color --no-ext-diff "$base" -- "${@:-.}" >"$work/diff" || exit 2
python3 - "$work/diff" "$sample" "$seed" >"$work/mutants" <<'PY' || exit 2
import random, re, sys

diff_path, sample, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
SRC = re.compile(r'\.(c|cc|cpp|cxx|h|hh|hpp)$')
SKIP = re.compile(r'^(tests|fuzz|bench|third_party|external|build[^/]*)/')

changed = {}  # file -> set of line numbers (1-based, in the work tree)
cur = None
for line in open(diff_path, encoding='utf-8', errors='replace'):
    if line.startswith('+++ '):
        p = line[4:].strip()
        cur = p[2:] if p.startswith('b/') else None
        if cur and (not SRC.search(cur) or SKIP.match(cur)):
            cur = None
    elif line.startswith('@@') and cur:
        m = re.match(r'@@ -\S+ \+(\d+)(?:,(\d+))? @@', line)
        start, count = int(m.group(1)), int(m.group(2) or '1')
        changed.setdefault(cur, set()).update(range(start, start + count))

def code_mask(text):
    """Blanks out comments, string and char literals (same length)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i); j = n if j < 0 else j
            out.append(' ' * (j - i)); i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2); j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j])); i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i-1].isalnum() or text[i-1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(')' + m.group(1) + '"', i)
                j = n if end < 0 else end + len(m.group(1)) + 2
                out.append(re.sub(r'[^\n]', ' ', text[i:j])); i = j
            else:
                out.append(c); i += 1
        elif c in '"\'':
            if c == "'" and i > 0 and text[i-1].isalnum():   # digit separator 1'000
                out.append(c); i += 1; continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(c + ' ' * (j - i - 2) + (c if j - i >= 2 else '')); i = j
        else:
            out.append(c); i += 1
    return ''.join(out)

def balanced(s):
    return s.count('(') == s.count(')') and s.count('{') == s.count('}') and s.count('[') == s.count(']')

BINOPS = [(' < ', ' <= '), (' <= ', ' < '), (' > ', ' >= '), (' >= ', ' > '),
          (' == ', ' != '), (' != ', ' == '), (' + ', ' - '), (' - ', ' + '),
          (' * ', ' / '), (' / ', ' * '), (' += ', ' -= '), (' -= ', ' += '),
          (' && ', ' || '), (' || ', ' && ')]
CALL_STMT = re.compile(r'^(\s*)((?:[A-Za-z_][\w:]*(?:\.|->))*[A-Za-z_~][\w:]*(?:<[^;]*>)?\s*\(.*\)\s*;)\s*$')
NOT_CALL = re.compile(r'^\s*(return|if|while|for|switch|case|delete|throw|co_return|static_assert|using|typedef|else|do|goto)\b')
DECL_HINT = re.compile(r'^\s*[A-Za-z_][\w:<>,\s*&]*\s+[*&]*[A-Za-z_]\w*\s*\(')  # Type name(...);
TWO_ARGS = re.compile(r'(?<![\w>])([A-Za-z_][\w:.>-]*)\(([^(),]+),\s*([^(),]+)\)')
INT = re.compile(r'(?<![\w.])(\d+)(?![\w.\'])')

mutants = []
for path in sorted(changed):
    try:
        text = open(path, encoding='utf-8').read()
    except (OSError, UnicodeDecodeError):
        continue
    lines = text.split('\n')
    masked = code_mask(text).split('\n')
    for ln in sorted(changed[path]):
        if ln < 1 or ln > len(lines):
            continue
        src, code = lines[ln - 1], masked[ln - 1]
        s = code.strip()
        if not s or s.startswith('#') or re.match(r'^(template|namespace|extern "|static_assert)\b', s):
            continue
        if re.search(r'\boperator\b', code):
            continue
        def add(kind, col, old, new):
            if code[col:col + len(old)] != old:
                return
            mutants.append((path, ln, kind, src[:col] + new + src[col + len(old):]))
        for old, new in BINOPS:
            for m in re.finditer(re.escape(old), code):
                add('operator %s -> %s' % (old.strip(), new.strip()), m.start(), old, new)
        for m in re.finditer(r'(\+\+|--)(?=[A-Za-z_(])|(?<=[\w)\]])(\+\+|--)', code):
            op = m.group(0)
            add('operator %s -> %s' % (op, '--' if op == '++' else '++'), m.start(), op, '--' if op == '++' else '++')
        for m in INT.finditer(code):
            if len(m.group(1)) > 1 and m.group(1).startswith('0'):
                continue  # octal (a file mode): +-1 in decimal would be another fault
            v = int(m.group(1))
            if '[' in code[:m.start()] and ']' in code[m.end():] and re.search(r'\w\s*\[\s*$', code[:m.start()]):
                pass  # an array size or index: still a constant, kept
            add('constant %d -> %d' % (v, v + 1), m.start(), m.group(1), str(v + 1))
            if v > 0:
                add('constant %d -> %d' % (v, v - 1), m.start(), m.group(1), str(v - 1))
        for m in re.finditer(r'!(?!=)', code):
            add('dropped !', m.start(), '!', '')
        # A return that is not the function's last statement: dropping it
        # makes the code after it run.
        rm = re.search(r'\breturn\b[^;]*;', code)
        if rm:
            nxt = next((masked[k] for k in range(ln, min(ln + 40, len(masked))) if masked[k].strip()), '')
            ends_function = re.match(r'^\}', nxt) is not None and not re.search(r'\bif\b|\belse\b|\bcase\b', code)
            prev = next((masked[k] for k in range(ln - 2, -1, -1) if masked[k].strip()), '')
            guarded = re.search(r'\bif\s*\(|\belse\b|\bcase\b|\bdefault\s*:', code) or re.search(r'(\bif\s*\(.*\)|\belse)\s*$', prev)
            if guarded or not ends_function:
                if balanced(code[rm.start():rm.end()]):
                    add('dropped return', rm.start(), src[rm.start():rm.end()], ';')
        cm = CALL_STMT.match(code)
        if cm and not NOT_CALL.match(code) and not DECL_HINT.match(code) and '=' not in re.sub(r'[=!<>]=', '', code) \
                and balanced(cm.group(2)):
            add('dropped call', len(cm.group(1)), src[len(cm.group(1)):len(cm.group(1)) + len(cm.group(2))], '(void)0;')
        for m in TWO_ARGS.finditer(code):
            a, b = m.group(2).strip(), m.group(3).strip()
            if a == b or not balanced(a) or not balanced(b) or re.search(r'[<>]', a + b):
                continue
            if re.match(r'^(if|while|for|switch|sizeof|decltype|static_cast|return)$', m.group(1)):
                continue
            start = m.start(2)
            end = m.end(3)
            inner_src = src[start:end]
            lead = len(inner_src) - len(inner_src.lstrip())
            add('swapped arguments', start, inner_src, ' ' * lead + b + ', ' + a)

rng = random.Random(seed)
if sample and len(mutants) > sample:
    mutants = rng.sample(mutants, sample)
    mutants.sort(key=lambda m: (m[0], m[1]))
for path, ln, kind, new in mutants:
    # One mutant a line: file, line, kind, the mutated line (tabs kept).
    print('%s\t%d\t%s\t%s' % (path, ln, kind, new.replace('\\', '\\\\').replace('\t', '\\t')))
PY

total=$(wc -l <"$work/mutants")
if [ "$total" = 0 ]; then
  echo "mutants.sh: no mutable C/C++ line changed since $base"
  exit 0
fi
if [ "$list_only" = 1 ]; then
  awk -F'\t' '{ printf "%s:%s: %s\n    %s\n", $1, $2, $3, $4 }' "$work/mutants"
  echo "$total mutants"
  exit 0
fi

log="$build/mutants.log"
: >"$log"
cat >"$work/select.py" <<'PY'
# tests.map: one line a test that the filters keep: number, name, the
# programs it runs (its command and program paths in its arguments).
import json, os, re, sys
data = json.load(open(sys.argv[1]))
build = os.path.realpath(sys.argv[2])
inc, lab, exc = sys.argv[3], sys.argv[4], sys.argv[5]
failing = set(l.rstrip('\n') for l in open(sys.argv[6])) if len(sys.argv) > 6 else set()

# The build's programs, and for each test program those whose paths it holds.
programs = set()
for root, dirs, files in os.walk(build):
    dirs[:] = [d for d in dirs if d != 'CMakeFiles']
    for f in files:
        p = os.path.join(root, f)
        if os.access(p, os.X_OK) and os.path.isfile(p) and not f.endswith(('.so', '.sh', '.py', '.cmake')):
            programs.add(os.path.realpath(p))
program_re = re.compile(b'|'.join(re.escape(p.encode()) + b'(?=\\x00)' for p in sorted(programs, key=len, reverse=True))) \
    if programs else None
seen = {}
def embedded(prog):
    if prog not in seen:
        found = set()
        if program_re is not None:
            try:
                data = open(prog, 'rb').read()
            except OSError:
                data = b''
            found = {m.group(0).decode() for m in program_re.finditer(data)} - {prog}
        seen[prog] = found
    return seen[prog]
for num, t in enumerate(data.get('tests', []), 1):
    name = t['name']
    labels = []
    for prop in t.get('properties', []) or []:
        if prop.get('name') == 'LABELS':
            labels = prop.get('value') or []
    if 'long' in labels or name in failing:
        continue
    if inc and not re.search(inc, name): continue
    if lab and not any(re.search(lab, l) for l in labels): continue
    if exc and re.search(exc, name): continue
    progs = set()
    for arg in t.get('command', []) or []:
        for part in [arg] + arg.split('=')[1:]:
            p = os.path.realpath(part) if part.startswith('/') else ''
            if p.startswith(build + '/') and os.path.isfile(p) and os.access(p, os.X_OK):
                progs.add(p)
    # A test program may run another program whose path was compiled into
    # it (a -DPROGRAM="..." define): that program reaches the test too.
    for p in list(progs):
        progs |= embedded(p)
    print('%d\t%s\t%s' % (num, name, ' '.join(sorted(progs))))
PY
: >"$work/failing"

do_build() {
  run_bg timeout --kill-after=10 "$build_limit" cmake --build "$build" -j"$jobs" >"$work/build.out" 2>&1
}

map_tests() {
  ctest --test-dir "$build" --show-only=json-v1 2>/dev/null >"$work/tests.json" &&
    python3 "$work/select.py" "$work/tests.json" "$build" "$tests" "$label" "$exclude" "$work/failing" >"$work/tests.map"
}

# Runs the tests whose numbers are in $1 (one a line), stopping at the first
# failure; the exit status is ctest's (124 when the time ran out).
run_tests() {
  [ -s "$1" ] || { echo "(no test to run)" >"$work/test.out"; return 0; }
  local nums
  nums=$(paste -sd, "$1")
  run_bg timeout --kill-after=10 "${2:-$limit}" ctest --test-dir "$build" -j"$jobs" -I "0,0,0,$nums" \
    --timeout "$limit" ${3:-} >"$work/test.out" 2>&1
}
# The tests ctest lists as failed (not those it lists as skipped or disabled).
failed_names() {
  sed -n '/^The following tests FAILED:/,/^Errors while running CTest/s/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$work/test.out"
}

echo "mutants.sh: $total mutants in the lines changed since $base ($(git rev-parse --short "$base")); build $build"
echo "building the unchanged tree..."
do_build || { tail -30 "$work/build.out" >&2; echo "mutants.sh: the unchanged tree does not build" >&2; exit 2; }
map_tests || { echo "mutants.sh: cannot list the tests of $build" >&2; exit 2; }
[ -s "$work/tests.map" ] || { echo "mutants.sh: no test in $build matches the filters" >&2; exit 2; }
echo "running the $(wc -l <"$work/tests.map") baseline tests..."
cut -f1 "$work/tests.map" >"$work/all"
run_tests "$work/all" $((limit * 5))
failed_names >"$work/failing"
if [ -s "$work/failing" ]; then
  echo "mutants.sh: tests that fail without any mutant:" >&2
  sed 's/^/  /' "$work/failing" >&2
  [ "$keep_going" = 1 ] || { echo "mutants.sh: fix them first, or run with -k to leave them out" >&2; exit 2; }
  map_tests
fi

caught=0 survived=0 invalid=0 unbuilt=0 i=0
survivors=()
stamp="$work/stamp"
while IFS=$'\t' read -r file line kind newline; do
  i=$((i + 1))
  newline=$(printf '%s' "$newline" | python3 -c 'import sys; s=sys.stdin.read(); print(s.replace("\\t","\t").replace("\\\\","\\"), end="")')
  where="$file:$line: $kind"
  # Journal, then mutate.
  cp -p "$file" "$journal.orig" && printf '%s' "$top/$file" >"$journal" || { echo "mutants.sh: cannot journal $file" >&2; exit 2; }
  python3 - "$file" "$line" "$newline" <<'PY' || { restore; echo "mutants.sh: cannot mutate $file" >&2; exit 2; }
import sys
path, ln, new = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(path, encoding='utf-8', newline='') as f:
    lines = f.read().split('\n')
lines[ln - 1] = new
with open(path, 'w', encoding='utf-8', newline='') as f:
    f.write('\n'.join(lines))
PY
  sleep 0.01; touch "$stamp"; sleep 0.01; touch "$file"
  verdict=""
  if ! do_build; then
    verdict="invalid (does not build)"
    invalid=$((invalid + 1))
  elif obj="$(basename "$file").o" && case "$file" in *.h|*.hh|*.hpp) obj='*.o' ;; esac &&
       [ -z "$(find "$build" -name "$obj" -newer "$stamp" -print -quit)" ]; then
    verdict="not compiled in this build"
    unbuilt=$((unbuilt + 1))
  else
    if [ -n "$tests" ] || [ -n "$label" ]; then
      cut -f1 "$work/tests.map" >"$work/selected"
    else
      # The tests whose programs this build relinked.
      : >"$work/selected"
      while IFS=$'\t' read -r num name progs; do
        for p in $progs; do
          if [ "$p" -nt "$stamp" ]; then echo "$num" >>"$work/selected"; break; fi
        done
      done <"$work/tests.map"
    fi
    run_tests "$work/selected" "$limit" --stop-on-failure
    rc=$?
    if [ "$rc" = 0 ]; then
      ran=$(wc -l <"$work/selected")
      verdict="SURVIVED (${ran:-0} tests ran)"
      survived=$((survived + 1))
      survivors+=("$where")
    else
      by=$(failed_names | head -1)
      [ "$rc" = 124 ] && by="timeout after ${limit}s"
      verdict="caught${by:+ by $by}"
      caught=$((caught + 1))
    fi
  fi
  restore
  printf '[%d/%d] %s: %s\n' "$i" "$total" "$where" "$verdict"
  printf '%s\n    %s\n    -> %s\n' "$where" "$newline" "$verdict" >>"$log"
done <"$work/mutants"

echo "rebuilding the restored tree..."
do_build || echo "mutants.sh: warning: the restored tree did not rebuild (see cmake --build $build)" >&2

valid=$((caught + survived))
echo
echo "== survivors ($survived)"
for s in "${survivors[@]}"; do
  grep -A1 -F -x -- "$s" "$log" | head -2
done
if [ "$valid" -gt 0 ]; then
  ratio=$(awk -v c="$caught" -v v="$valid" 'BEGIN { printf "%.1f", 100 * c / v }')
else
  ratio="n/a"
fi
echo "== caught $caught of $valid ($ratio %); $invalid did not build; $unbuilt not compiled in $build; log: $log"
[ "$survived" = 0 ]
