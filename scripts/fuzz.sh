#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and AddressSanitizer, UndefinedBehavior-
# Sanitizer) into build/fuzz and runs each for FUZZ_SECONDS (60 by default) from the
# committed seeds and dictionaries. The corpus it grows stays in build/fuzz/corpus; an input
# that crashes or hangs is left in build/fuzz/artifacts/<target>/ and the script fails: copy
# it into fuzz/regressions/<target>/ so that the ordinary test suite replays it, and fix the
# cause. Targets may be named on the command line (default: all). KORVISA_QT=5 or 6 chooses
# the Qt (the other than the default builds into build/fuzz-qt5 or build/fuzz-qt6).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/qt.sh
korvisa_qt
build="$root/build/fuzz$qt_suffix"
seconds=${FUZZ_SECONDS:-60}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(reply lemapping journal monitoring modulestate values schema simdevice configfile)
fi

bash scripts/setup.sh fuzz $qt_setup
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVISA_FUZZ=ON -DKORVISA_SANITIZE=ON -DKORVISA_TESTS=OFF -DKORVISA_BENCH=OFF -DKORVISA_QT="$qt" >/dev/null
cmake --build "$build" -j6 --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  artifacts="$build/artifacts/$t"
  mkdir -p "$work" "$artifacts"
  seeds=("$root/fuzz/corpus/$t")
  [ -d "$root/fuzz/regressions/$t" ] && seeds+=("$root/fuzz/regressions/$t")
  echo "== $t: $seconds s"
  if ! "$build/fuzz/fuzz_$t" "$work" "${seeds[@]}" \
      -dict="$root/fuzz/dict/$t.dict" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" 2>"$build/$t.log"; then
    failed+=("$t")
    tail -40 "$build/$t.log"
  fi
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$build/$t.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "crashed or hung: ${failed[*]} (inputs under $build/artifacts/)"
  exit 1
fi
echo "no crash, no hang: ${targets[*]}"
