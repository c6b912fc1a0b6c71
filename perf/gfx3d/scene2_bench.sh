#!/usr/bin/env bash
# Frame rate of 3D test 2 through the kit and through a bare GL loop drawing the
# same frame, and the kit's share (aim >= 0.95). Arguments go to the program
# (--runs, --seconds, --size WxH, --screenshot FILE).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KESTROVA_BUILD_DIR:-$root/build-perf}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target scene2_bench
program=("$build/perf/scene2_bench" --media "$build/bin" "$@")
if [ -n "${DISPLAY:-}" ]; then
  "${program[@]}"
else
  xvfb-run -a -s "-noreset -screen 0 1024x768x24" "${program[@]}"
fi
