#!/usr/bin/env bash
# Our 7z packer against 7-Zip with the same archive settings (LZMA, d=3, level
# 9, one thread) on the same files, in the same run: the 1024 x 768 test
# picture, and the primes and random-number text files the text-packing test
# packs. Median CPU and wall time of several runs each; CPU-time ratio
# 7-Zip / ours (1 = as fast as 7-Zip), also without our tool's start-up.
# Every archive of ours must pass 7zz t.
#
#   perf/archive.sh [runs]
#
# BUILD names the CMake build folder to use (default build-perf).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build-perf}
runs=${1:-5}
out=$build/perf

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_TESTS=OFF >/dev/null
cmake --build "$build" --target archive_pack -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$out/archive_pack" picture "$work/logo0.png"
"$out/archive_pack" text "$work/a0.txt" "$work/b0.txt"

# Wall-clock and CPU (user + system) seconds of one command; CPU time is the
# steadier figure on a machine that is busy with other work.
timed() { /usr/bin/time -f '%e %U %S' -o "$work/t" "$@" >/dev/null; awk '{ print $1, $2 + $3 }' "$work/t"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
col() { awk -v c="$2" '{ print $c }' "$work/$1" | median; }

compare() { # name files...
  local name=$1; shift
  : > "$work/$name.ours"; : > "$work/$name.7zz"; : > "$work/$name.start"
  for _ in $(seq "$runs"); do
    # Interleaved, so load from elsewhere falls on both alike. "start" is our
    # tool's start-up alone (Qt's libraries), which 7zz does not pay.
    timed "$out/archive_pack" pack "$work/$name-none.7z" 0 "$@" >> "$work/$name.start"
    timed "$out/archive_pack" pack "$work/$name-ours.7z" 1 "$@" >> "$work/$name.ours"
    rm -f "$work/$name-7zz.7z"
    timed 7zz a -t7z -m0=LZMA:d=3 -mx9 -mmt1 "$work/$name-7zz.7z" "$@" >> "$work/$name.7zz"
  done
  7zz t "$work/$name-ours.7z" >/dev/null || { echo "$name: our archive fails 7zz t" >&2; exit 1; }
  local bytes; bytes=$(cat "$@" | wc -c)
  local ow oc zw zc sc
  ow=$(col "$name.ours" 1); oc=$(col "$name.ours" 2); zw=$(col "$name.7zz" 1); zc=$(col "$name.7zz" 2)
  sc=$(col "$name.start" 2)
  printf '%-8s %9d %8.3f %8.3f %8.3f %8.3f %8.3f %9d %9d %6.2f %6.2f %8.2f\n' "$name" "$bytes" "$ow" "$oc" "$sc" \
    "$zw" "$zc" "$(stat -c %s "$work/$name-ours.7z")" "$(stat -c %s "$work/$name-7zz.7z")" \
    "$(echo "$zw / $ow" | bc -l)" "$(echo "$zc / $oc" | bc -l)" "$(echo "$zc / ($oc - $sc)" | bc -l)"
}

printf '%d runs each, medians; ratio = 7zz time / our time (>= 1: we are as fast or faster)\n' "$runs"
printf '%-8s %9s %8s %8s %8s %8s %8s %9s %9s %6s %6s %8s\n' files bytes our_wall our_cpu our_start 7zz_wall 7zz_cpu \
  our_7z 7zz_7z wall cpu cpu-start
compare picture "$work/logo0.png"
compare text "$work/a0.txt" "$work/b0.txt"
echo "our archives pass 7zz t"
