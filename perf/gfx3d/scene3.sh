#!/usr/bin/env bash
# 3D test 3 (shadow volumes) at 1024 × 768: frames per second for 1 … 6 active
# lights through the render kit and through a plain OpenGL loop drawing the
# same frames, alternated round by round; medians and the kit ÷ plain ratio
# per light count (1.00 = no overhead). Also the CPU time of building the
# character's shadow volume. Runs under Xvfb when there is no display.
#   perf/gfx3d/scene3.sh [ROUNDS [SECONDS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KESTROVA_BUILD_DIR:-$root/build-perf}
rounds=${1:-3}
seconds=${2:-3}
# A build folder of one's own is made for Release; an existing one is used as it is.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j2 --target scene3_frames >/dev/null
program="$build/bin/scene3_frames"
run() {
  if [ -n "${DISPLAY:-}" ]; then "$program" "$@"; else xvfb-run -a -s "-noreset -screen 0 1024x768x24" "$program" "$@"; fi
}

kit_rates=()
bare_rates=()
for ((r = 1; r <= rounds; r++)); do
  out=$(run --runs 1 --seconds "$seconds" 2>/dev/null)
  [ "$r" -eq 1 ] && grep -E '^(renderer|character)' <<<"$out"
  kit_rates+=("$(grep '^fps:' <<<"$out" | cut -d' ' -f2-)")
  bare_rates+=("$(run --bare --runs 1 --seconds "$seconds" 2>/dev/null | grep '^fps:' | cut -d' ' -f2-)")
done

python3 - "$rounds" "${kit_rates[@]}" "${bare_rates[@]}" <<'PY'
import statistics, sys
rounds = int(sys.argv[1])
kit = [list(map(float, line.split())) for line in sys.argv[2:2 + rounds]]
bare = [list(map(float, line.split())) for line in sys.argv[2 + rounds:2 + 2 * rounds]]
print(f"{'lights':>6} {'kit fps':>9} {'plain fps':>10} {'kit/plain':>10}   (medians of {rounds} rounds)")
for n in range(6):
    k = statistics.median(r[n] for r in kit)
    b = statistics.median(r[n] for r in bare)
    ratios = [kr[n] / br[n] for kr, br in zip(kit, bare) if br[n] > 0]
    print(f"{n + 1:>6} {k:>9.2f} {b:>10.2f} {statistics.median(ratios):>10.2f}")
PY
