#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of them. Each program prints its
# figures at the end as "name value unit", each beside its peer and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build="$root/build/bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVISA_BENCH=ON -DKORVISA_TESTS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-6}" >&2

status=0
for bench in "$build"/bench/bench_*; do
  [ -x "$bench" ] && [ -f "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" "$@" || status=$?
done
exit $status
