#!/usr/bin/env bash
# Time of loading the generated .x meshes with the kit's reader against
# assimp in the same process (medians of several runs, their ratio). Arguments
# go to the program (--runs N).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KESTROVA_BUILD_DIR:-$root/build-perf}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target xfile_load_bench kestrova-media-files
QT_QPA_PLATFORM=offscreen "$build/perf/xfile_load_bench" "$build/bin" "$@"
