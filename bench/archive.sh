#!/usr/bin/env bash
# Our 7z packer against 7-Zip on the same 1024 x 768 test picture, in the
# same run: median of several runs each, throughput ratio ours / 7-Zip.
#
#   bench/archive.sh [runs]
#
# BUILD names the CMake build folder to use (default build-bench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build-bench}
runs=${1:-5}
out=$build/bench
mkdir -p "$out"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_TESTS=OFF >/dev/null
cmake --build "$build" --target benchcpu -j2 >/dev/null
g++ -O2 -std=c++20 -fPIC -Wall -Wextra -I"$root/src" $(pkg-config --cflags Qt6Core Qt6Gui) "$here/archive_pack.cpp" \
  "$build/src/bench/cpu/libbenchcpu.a" "$build/src/run/librun.a" "$build/src/common/libcommon.a" \
  "$build/src/platform/libplatform.a" $(pkg-config --libs Qt6Gui Qt6Core liblzma libarchive libjpeg libcrypto sqlite3) \
  -lpthread -o "$out/archive_pack"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$out/archive_pack" picture "$work/logo0.png"
size=$(stat -c %s "$work/logo0.png")

# Wall-clock and CPU (user + system) seconds of one command; CPU time is the
# steadier figure on a machine that is busy with other work.
timed() { /usr/bin/time -f '%e %U %S' -o "$work/t" "$@" >/dev/null; awk '{ print $1, $2 + $3 }' "$work/t"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > "$work/ours"; : > "$work/7zz"; : > "$work/7zz1"
for _ in $(seq "$runs"); do
  # Interleaved, so load from elsewhere falls on all three alike.
  timed "$out/archive_pack" pack "$work/logo0.png" "$work/ours.7z" 1 >> "$work/ours"
  rm -f "$work/7zz.7z"
  timed 7zz a -t7z -m0=LZMA:d=4k -mx=9 -ms=off "$work/7zz.7z" "$work/logo0.png" >> "$work/7zz"
  rm -f "$work/7zz1.7z"
  timed 7zz a -t7z -m0=LZMA:d=4k -mx=9 -ms=off -mmt=1 "$work/7zz1.7z" "$work/logo0.png" >> "$work/7zz1"
done
col() { awk -v c="$2" '{ print $c }' "$work/$1" | median; }
printf 'logo file %d bytes; %d runs, medians\n' "$size" "$runs"
printf '%-12s %8s %8s %10s %10s\n' packer wall_s cpu_s wall_MB/s cpu_MB/s
for p in ours 7zz 7zz1; do
  w=$(col $p 1); c=$(col $p 2)
  printf '%-12s %8.3f %8.3f %10.2f %10.2f\n' "$p" "$w" "$c" "$(echo "$size / $w / 1000000" | bc -l)" "$(echo "$size / $c / 1000000" | bc -l)"
done
printf 'archive sizes: ours %d, 7zz %d bytes\n' "$(stat -c %s "$work/ours.7z")" "$(stat -c %s "$work/7zz.7z")"
printf 'throughput ratio ours/7zz: wall %.2f, cpu %.2f; ours/7zz -mmt=1: wall %.2f, cpu %.2f\n' \
  "$(echo "$(col 7zz 1) / $(col ours 1)" | bc -l)" "$(echo "$(col 7zz 2) / $(col ours 2)" | bc -l)" \
  "$(echo "$(col 7zz1 1) / $(col ours 1)" | bc -l)" "$(echo "$(col 7zz1 2) / $(col ours 2)" | bc -l)"
