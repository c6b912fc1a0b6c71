#!/usr/bin/env bash
# Kill trial of the user store: two processes write it at once, and one of them
# is killed with SIGKILL at a random moment, again and again. After each kill
# the store must pass PRAGMA integrity_check, and the last number the killed
# writer reported as committed (and the survivor's) must be there, with its
# copy written in the same transaction.
#   tests/trials/store-kill.sh [ITERATIONS=100]
# Needs a build with tests (KESTROVA_BUILD_DIR, default build) and sqlite3.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${KESTROVA_BUILD_DIR:-build}
iterations=${1:-100}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target registry_writer >/dev/null
writer=$PWD/$build/trials/registry_writer

scratch=$(mktemp -d)
survivor=
cleanup() {
  if [ -n "$survivor" ]; then kill "$survivor" 2>/dev/null; wait "$survivor" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
store=$scratch/registry.sqlite3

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


value() {
  q "SELECT hex(data) FROM vals WHERE key = 'Software\\KestrovaTest\\Trial' AND name = '$1';"
}
# The little-endian 32-bit integer the store keeps, as a number.
number() {
  local hex=$1
  [ -n "$hex" ] || { echo 0; return; }
  echo $((16#${hex:6:2}${hex:4:2}${hex:2:2}${hex:0:2}))
}

# The survivor writes all along; it is stopped only at the end.
"$writer" "$store" survivor >"$scratch/survivor.out" &
survivor=$!

failures=0 lost=0 commits=0
for ((i = 1; i <= iterations; i++)); do
  "$writer" "$store" victim >"$scratch/victim.out" &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 400 + 20)))"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  reported=$(tail -n 1 "$scratch/victim.out")
  reported=${reported:-0}
  commits=$((commits + reported))
  integrity=$(q 'PRAGMA integrity_check;' | tail -n 1) || true
  if [ "$integrity" != ok ]; then
    echo "trial $i: integrity_check: $integrity" >&2
    failures=$((failures + 1))
  fi
  stored=$(number "$(value victim)")
  copy=$(number "$(value victim_copy)")
  # The writer may have committed one more than it managed to print before the kill.
  if [ "$stored" -lt "$reported" ] || [ "$stored" -gt $((reported + 1)) ] || [ "$stored" != "$copy" ]; then
    echo "trial $i: reported $reported, stored $stored, copy $copy" >&2
    lost=$((lost + 1))
  fi
  # Each round starts the victim's numbers from 1 again.
  q "DELETE FROM vals WHERE name LIKE 'victim%';" >/dev/null
done

kill "$survivor"
wait "$survivor" 2>/dev/null || true
survivor=
last=$(tail -n 1 "$scratch/survivor.out")
survived=$(number "$(value survivor)")
if [ "$survived" -lt "${last:-0}" ]; then
  echo "trial: the survivor reported $last, the store holds $survived" >&2
  lost=$((lost + 1))
fi
echo "trial: $iterations kills; victim commits $commits; survivor commits ${last:-0};" \
  "integrity failures $failures; lost or torn values $lost"
[ "$failures" -eq 0 ] && [ "$lost" -eq 0 ]
