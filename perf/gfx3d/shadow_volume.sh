#!/usr/bin/env bash
# Time of building shadow volumes on the CPU for spheres of 2000, 5000 and
# 10000 faces, listed ring by ring and shuffled (medians of several runs, each
# against the smallest mesh in the same order). Arguments go to the program
# (--runs N, --faces a,b,c).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KESTROVA_BUILD_DIR:-$root/build-perf}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target shadow_volume_bench
"$build/perf/shadow_volume_bench" "$@"
