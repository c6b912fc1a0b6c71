#!/usr/bin/env bash
# Frames per second of 3D test 1 with the character of another media folder
# (another build's program folder, say main's) against the one this tree
# generates: one process loads both and draws them in alternating phases;
# medians and the median ratio of neighbouring phases (this tree ÷ the other).
#   perf/gfx3d/media_ab.sh OTHER_MEDIA_FOLDER [PHASES [PHASE_MS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KESTROVA_BUILD_DIR:-$root/build-perf}
other=$(cd "${1:?usage: media_ab.sh OTHER_MEDIA_FOLDER [PHASES [PHASE_MS]]}" && pwd)/
phases=${2:-30}
ms=${3:-1000}
for file in tiny.x SkinnedMesh.fx; do
  [ -f "$other$file" ] || { echo "media_ab: $other has no $file" >&2; exit 1; }
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target gfx3d_media_ab kestrova-media-files gfx3d_effects >/dev/null
program=("$build/perf/gfx3d_media_ab" --runs "$phases" --ms "$ms" "$other" "$build/bin/")
echo "first: $other; second: this tree's media" >&2
if [ -n "${DISPLAY:-}" ]; then
  "${program[@]}"
else
  xvfb-run -a -s "-noreset -screen 0 1024x768x24" "${program[@]}"
fi
