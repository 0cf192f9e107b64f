#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and runs
# each target for the given number of seconds (default 600), starting from
# its seed corpus and the inputs found by earlier sessions
# (build-fuzz/fuzz-corpus/<target>/). Then replays every kept regression
# input. Crash inputs go to build-fuzz/artifacts/<target>/. Exits non-zero
# when any target failed.
#
#   bash scripts/fuzz.sh [seconds-per-target]
#   bash scripts/fuzz.sh --smoke [seconds-per-target]   (fresh corpus, default 60)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-fuzz
jobs=${MR_JOBS:-2}
targets=(params schema dtd)

smoke=0
if [[ ${1:-} == --smoke ]]; then
  smoke=1
  shift
fi
seconds=${1:-$([[ $smoke == 1 ]] && echo 60 || echo 600)}
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [--smoke] [seconds-per-target]" >&2
  exit 2
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DMR_FUZZ=ON -DMR_TESTS=OFF \
  -DCMAKE_BUILD_TYPE= -DCMAKE_C_FLAGS="-O1 -g" -DCMAKE_CXX_FLAGS="-O1 -g" >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}"

scratch=$(mktemp -d /tmp/mr-fuzz-corpus.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

failed=()
for t in "${targets[@]}"; do
  if [[ $smoke == 1 ]]; then
    corpus=$scratch/$t
  else
    corpus=$build/fuzz-corpus/$t
  fi
  artifacts=$build/artifacts/$t
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzzing $t for ${seconds}s"
  if ! "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" -dict="$root/tests/fuzz/$t.dict" \
      "$corpus" "$root/tests/fuzz/corpus/$t" 2>"$artifacts/last-run.log"; then
    tail -n 40 "$artifacts/last-run.log"
    failed+=("$t")
    continue
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$artifacts/last-run.log" || true

  regressions=("$root/tests/fuzz/regressions/$t"/*)
  if [[ -e ${regressions[0]} ]]; then
    echo "== replaying ${#regressions[@]} regression inputs of $t"
    if ! "$build/bin/fuzz_$t" -timeout=25 -rss_limit_mb=2048 -artifact_prefix="$artifacts/" \
        "${regressions[@]}" 2>"$artifacts/replay.log"; then
      tail -n 40 "$artifacts/replay.log"
      failed+=("$t (regressions)")
    fi
  fi
done

if ((${#failed[@]})); then
  echo "fuzzing failed: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
echo "fuzzing clean"
