#!/usr/bin/env bash
# Benchmarks the twelve CPU workloads: one and eight bare threads, and the
# program's worker batch; plus a check that the arithmetic workloads do not
# collapse under -O2 (their time must grow with the count and stay close to
# an unoptimised build's).
#
#   perf/cpu_workloads.sh [--scale S] [--runs N] [--only a,b] [--modes bare1,bare8,batch]
#
# BUILD names the CMake build folder to use (default build-perf).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build-perf}
out=$build/perf

# The program as built (-O2), and a copy whose arithmetic workloads are not optimised at all.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_TESTS=OFF >/dev/null
cmake --build "$build" --target cpu_workloads cpu_workloads_O0 -j2 >/dev/null

if [ "${SKIP_WORKLOADS:-0}" != 1 ]; then
  echo "== workloads (medians, wall clock)"
  "$out/cpu_workloads" "$@"
fi

# Collapse check: one worker's CPU time at a small scale and at twice that,
# and the same in a build whose arithmetic is not optimised. A workload whose
# work the compiler had removed would not double and would fall far below -O0.
# (The random-number test is left out: it is all line hand-overs.)
arith=integration,pi,math,loop,prime
check_scale=${CHECK_SCALE:-0.05}
double_scale=$(awk -v s="$check_scale" 'BEGIN { print 2 * s }')
echo "== -O2 collapse check (one worker's CPU time; scale $check_scale and $double_scale; -O0 build at $check_scale)"
"$out/cpu_workloads" --cpu --scale "$check_scale" --runs 3 --only $arith --modes bare1 | tail -n +2 > "$out/o2.txt"
"$out/cpu_workloads" --cpu --scale "$double_scale" --runs 3 --only $arith --modes bare1 | tail -n +2 > "$out/o2x2.txt"
"$out/cpu_workloads_O0" --cpu --scale "$check_scale" --runs 3 --only $arith --modes bare1 | tail -n +2 > "$out/o0.txt"
paste "$out/o2.txt" "$out/o2x2.txt" "$out/o0.txt" |
  awk '{ printf "%-12s O2 %8.1f ms  O2x2 %8.1f ms  growth %.2f  O0 %8.1f ms  O2/O0 %.2f\n", $1, $4, $8, $8 / $4, $12, $4 / $12 }'
