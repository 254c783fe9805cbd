#!/usr/bin/env bash
# Runs every fuzz target briefly (PLUMAVEX_FUZZ_SECONDS, default 20) under
# the fuzz preset. Seeds come from fuzz/corpus/<target>/ (fuzz/make-seeds.py
# cuts most of them out of the test corpus) and, for the GIF reader, from
# tests/corpus and tests/gif/fixtures; new
# inputs go to a scratch folder, so the tree stays clean. Skipped when clang
# or its fuzzer runtime is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds="${PLUMAVEX_FUZZ_SECONDS:-20}"
jobs="${PLUMAVEX_JOBS:-$(nproc 2>/dev/null || echo 2)}"

if ! command -v clang++ >/dev/null; then
  echo "fuzz-smoke: clang++ not found, skipped"
  exit 0
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz-smoke: clang has no libFuzzer runtime, skipped"
  exit 0
fi

cmake --preset fuzz
mapfile -t targets < <(ninja -C build/fuzz -t targets all | sed -n 's/^\(fuzz-[A-Za-z0-9_]*\):.*/\1/p' | sort -u)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz-smoke: no fuzz targets"
  exit 0
fi
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

status=0
for target in "${targets[@]}"; do
  binary="$(find build/fuzz -name "$target" -type f -perm -u+x | head -n 1)"
  [[ -n "$binary" ]] || { echo "fuzz-smoke: $target was not built" >&2; status=1; continue; }
  corpus=("$scratch/$target")
  mkdir -p "${corpus[0]}"
  seeds="fuzz/corpus/${target#fuzz-}"
  [[ -d "$seeds" ]] && corpus+=("$seeds")
  # The GIF reader's and the composition's seeds are the test corpus and the hand-made fixtures as they are.
  [[ "$target" == fuzz-GifStream || "$target" == fuzz-Composition ]] && corpus+=(tests/corpus tests/gif/fixtures)
  # Inputs are cut to 16 KB for the GIF targets: every path shows in that
  # much, and whole photographs would spend the run on a few inputs.
  limits=()
  [[ "$target" == fuzz-GifStream || "$target" == fuzz-Composition ]] && limits=(-max_len=16384)
  echo "==> $target for ${seconds}s"
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${limits[@]}" \
      -artifact_prefix="$scratch/" "${corpus[@]}" </dev/null >"$scratch/$target.log" 2>&1; then
    tail -n 60 "$scratch/$target.log" >&2
    for crash in "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-*; do
      [[ -e "$crash" ]] || continue
      echo "fuzz-smoke: $target failed on input (hex):" >&2
      od -An -tx1 "$crash" | head -n 20 >&2
    done
    status=1
  else
    grep -E 'stat::number_of_executed_units|cov:' "$scratch/$target.log" | tail -n 2 || true
  fi
done
exit "$status"
