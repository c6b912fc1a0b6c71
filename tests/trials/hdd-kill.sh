#!/usr/bin/env bash
# Kill trial of hdd: the program is killed with SIGKILL at random moments of a
# small run. After each kill the user store must pass PRAGMA integrity_check and
# hold, under every key, either all three results (wynik1..3) with the run token
# (znacznik) or none; the next run, left alone, must then finish and store all
# three.
#   tests/trials/hdd-kill.sh [ITERATIONS=100] [SIZE_MIB=8]
# Needs a build with hdd_trial (KESTROVA_BUILD_DIR, default build) and sqlite3.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${KESTROVA_BUILD_DIR:-build}
iterations=${1:-100}
size=${2:-8}
# The test build of hdd is part of the tests.
cmake -S . -B "$build" -G Ninja -DKESTROVA_TESTS=ON >/dev/null
cmake --build "$build" --target hdd_trial >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# hdd writes its data files into data/hdd/ beside the program: a copy keeps them in the scratch folder.
# The test build of hdd takes the small size (tests/integration/hdd).
cp "$build/bin/hdd_trial" "$scratch/hdd"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config QT_QPA_PLATFORM=offscreen
store=$XDG_CONFIG_HOME/KestrovaTest/registry.sqlite3

# The sqlite3 tool, waiting for the store's locks; a connection that opens the
# store just after a kill may find it busy with recovery, so a failed query is
# retried a few times before it counts.
q() {
  local out try
  for try in 1 2 3 4 5 6 7 8 9 10; do
    if out=$(sqlite3 -cmd ".timeout 5000" "$store" "$@" 2>&1); then
      printf '%s\n' "$out"
      return 0
    fi
    sleep 0.2
  done
  echo "trial: sqlite3 failed: $out" >&2
  return 1
}


check_store() {
  local integrity partial
  integrity=$(q 'PRAGMA integrity_check;')
  [ "$integrity" = ok ] || { echo "trial: integrity_check: $integrity" >&2; return 1; }
  partial=$(q "SELECT key || ':' || count(*) FROM vals WHERE name IN ('wynik1','wynik2','wynik3')
                              GROUP BY key HAVING count(*) <> 3 OR NOT EXISTS
                              (SELECT 1 FROM vals AS t WHERE t.key = vals.key AND t.name = 'znacznik');")
  [ -z "$partial" ] || { echo "trial: partial results: $partial" >&2; return 1; }
}

results() { q "SELECT count(*) FROM vals WHERE name IN ('wynik1','wynik2','wynik3');"; }
clear_results() { q "DELETE FROM vals WHERE name IN ('wynik1','wynik2','wynik3','znacznik');" >/dev/null; }

# One undisturbed run sets the time range the kills fall into.
start=$(date +%s%N)
"$scratch/hdd" --size "$size"
run_ms=$((($(date +%s%N) - start) / 1000000))
check_store
[ "$(results)" -ge 3 ] || { echo "trial: the undisturbed run stored no results" >&2; exit 1; }
echo "trial: one run of $size MiB takes $run_ms ms" >&2

killed_with=0 killed_without=0 finished=0 leftovers=0 failures=0
for ((i = 1; i <= iterations; i++)); do
  clear_results
  delay=$((RANDOM % (run_ms + run_ms / 5 + 1)))
  "$scratch/hdd" --size "$size" &
  pid=$!
  sleep "$(printf '0.%03d' $((delay % 1000)))"
  sleep $((delay / 1000))
  if kill -KILL "$pid" 2>/dev/null; then
    wait "$pid" 2>/dev/null || true
    if [ "$(results)" -eq 0 ]; then killed_without=$((killed_without + 1)); else killed_with=$((killed_with + 1)); fi
  else
    wait "$pid" || true
    finished=$((finished + 1))
  fi
  if ! check_store; then
    failures=$((failures + 1))
    continue
  fi
  [ -n "$(ls -A "$scratch/data/hdd" 2>/dev/null)" ] && leftovers=$((leftovers + 1))
  # The next run after a kill works normally.
  if ((i % 10 == 0)); then
    clear_results
    "$scratch/hdd" --size "$size" || { echo "trial: the run after a kill failed" >&2; failures=$((failures + 1)); }
    [ "$(results)" -eq 3 ] || { echo "trial: the run after a kill stored no results" >&2; failures=$((failures + 1)); }
    # What a killed run left behind is gone once a run has finished.
    [ -z "$(ls -A "$scratch/data/hdd" 2>/dev/null)" ] ||
      { echo "trial: data files left after the run that followed a kill" >&2; failures=$((failures + 1)); }
  fi
done
echo "trial: $iterations runs: killed before storing $killed_without, killed after storing $killed_with," \
  "finished before the kill $finished; data files left behind after $leftovers; failures $failures"
[ "$failures" -eq 0 ]
