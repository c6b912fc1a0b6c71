#!/usr/bin/env bash
# hdd against fio with the same pattern on the same file system, in the same
# run: 1 MiB sequential direct write (with a final fdatasync) and read of the
# test size, then 500 random 4 KiB direct reads of a 256 MiB file. Medians of
# several interleaved runs; ratios hdd / fio (1.00 = as fast as fio).
#
#   perf/disk.sh [runs] [size in MiB, default 1024: the real measurement]
#
# BUILD names the CMake build folder (default build-perf-disk); DIR the
# folder to measure in (default: inside the build folder, beside the program);
# SETTLE the seconds of rest before each tool's turn (default 5).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD:-$root/build-perf-disk}
runs=${1:-5}
size=${2:-1024}
seek=$(( size < 256 ? size : 256 ))
for tool in fio jq sqlite3; do
  command -v "$tool" >/dev/null || { echo "disk.sh: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

# Another size takes the test build of hdd (tests/integration/hdd), which
# reports into a key of its own; only a build with the tests has it.
program=hdd tests=OFF args=()
[ "$size" -ne 1024 ] && program=hdd_trial tests=ON args=(--size "$size")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_TESTS=$tests >/dev/null
cmake --build "$build" --target "$program" -j2 >/dev/null

base=${DIR:-$build/disk-bench}
mkdir -p "$base"
work=$(mktemp -d "$base/disk.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prog/data/hdd" "$work/fio" "$work/cfg" "$work/runtime"
chmod 700 "$work/runtime"
cp "$build/bin/$program" "$work/prog/hdd"
db=$work/cfg/KestrovaTest/registry.sqlite3

# A stored 32-bit value: four little-endian bytes.
value() {
  local hex
  hex=$(sqlite3 "$db" "SELECT hex(data) FROM vals WHERE name = '$1'")
  echo $(( 0x${hex:6:2}${hex:4:2}${hex:2:2}${hex:0:2} ))
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fio_run() { fio --output-format=json --ioengine=psync --direct=1 --fallocate=none "$@"; }

# Lets the device finish writing what the previous job left behind.
settle() { sync; sleep "${SETTLE:-5}"; }

run_hdd() {
  settle
  QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/cfg XDG_RUNTIME_DIR=$work/runtime \
    "$work/prog/hdd" "${args[@]}" 2>/dev/null
  echo "$size / ($(value wynik1) / 1000)" | bc -l >> "$work/hw"
  echo "$size / ($(value wynik2) / 1000)" | bc -l >> "$work/hr"
  value wynik3 >> "$work/hs"
  rm -f "$work"/prog/data/hdd/*
}

run_fio() {
  local f1=$work/fio/testdata1.dat f2=$work/fio/testdata2.dat
  rm -f "$f1" "$f2"
  settle
  fio_run --name=write --filename="$f1" --rw=write --bs=1M --size="${size}M" --end_fsync=1 \
    | jq '.jobs[0].write.bw_bytes / 1048576' >> "$work/fw"
  fio_run --name=read --filename="$f1" --rw=read --bs=1M --size="${size}M" \
    | jq '.jobs[0].read.bw_bytes / 1048576' >> "$work/fr"
  fio_run --name=prepare --filename="$f2" --rw=write --bs=1M --size="${seek}M" --end_fsync=1 >/dev/null
  fio_run --name=seek --filename="$f2" --rw=randread --bs=4k --size="${seek}M" --number_ios=500 \
    | jq '.jobs[0].read.lat_ns.mean * .jobs[0].read.total_ios / 1000000' >> "$work/fs"
  rm -f "$f1" "$f2"
}

: > "$work/hw"; : > "$work/hr"; : > "$work/hs"; : > "$work/fw"; : > "$work/fr"; : > "$work/fs"
for run in $(seq "$runs"); do
  # Alternating order, so whatever one leaves behind (a flush still running
  # on the device) burdens both alike.
  if (( run % 2 )); then run_hdd; run_fio; else run_fio; run_hdd; fi
  printf 'run %d: hdd %.0f / %.0f MiB/s, %d ms; fio %.0f / %.0f MiB/s, %.1f ms\n' "$run" \
    "$(tail -1 "$work/hw")" "$(tail -1 "$work/hr")" "$(tail -1 "$work/hs")" \
    "$(tail -1 "$work/fw")" "$(tail -1 "$work/fr")" "$(tail -1 "$work/fs")" >&2
done

hw=$(median < "$work/hw"); hr=$(median < "$work/hr"); hs=$(median < "$work/hs")
fw=$(median < "$work/fw"); fr=$(median < "$work/fr"); fs=$(median < "$work/fs")
printf 'folder %s (%s), %d MiB sequential, seek file %d MiB, %d runs, medians\n' \
  "$base" "$(stat -f -c %T "$work")" "$size" "$seek" "$runs"
printf '%-6s %12s %12s %16s\n' "" "write MiB/s" "read MiB/s" "500 seeks ms"
printf '%-6s %12.2f %12.2f %16.2f\n' hdd "$hw" "$hr" "$hs"
printf '%-6s %12.2f %12.2f %16.2f\n' fio "$fw" "$fr" "$fs"
printf '%-6s %12.2f %12.2f %16.2f   (hdd/fio rates, fio/hdd seek time)\n' ratio \
  "$(echo "$hw / $fw" | bc -l)" "$(echo "$hr / $fr" | bc -l)" "$(echo "$fs / $hs" | bc -l)"
