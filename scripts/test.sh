#!/usr/bin/env bash
# Builds and runs every test: the release preset, then the sanitizer preset
# (malformed input must give no sanitizer report), then a short fuzz smoke.
# PLUMAVEX_SKIP_ASAN=1 skips the sanitizer build for quick local runs;
# PLUMAVEX_SKIP_FUZZ=1 skips the fuzz smoke; PLUMAVEX_JOBS caps the parallel
# jobs (default: one per processor). CI runs everything.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

jobs="${PLUMAVEX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
failures=()
failed_lists=()

step() {
  echo "==> $*"
  "$@"
}

build_and_test() {
  local preset="$1"
  step cmake --preset "$preset" || { failures+=("$preset configure"); return; }
  step cmake --build --preset "$preset" -j "$jobs" || { failures+=("$preset build"); return; }
  step ctest --preset "$preset" -j "$jobs" --output-on-failure </dev/null || {
    failures+=("$preset tests")
    failed_lists+=("build/$preset/Testing/Temporary/LastTestsFailed.log")
  }
}

# The run's end is what a CI summary shows, so the failed tests are named
# there again, each with its own output from a second, lone run: a test that
# passes alone failed under the load of the full run.
report_failed_tests() {
  local list preset
  for list in "${failed_lists[@]}"; do
    [[ -f "$list" ]] || continue
    preset="$(basename "$(dirname "$(dirname "$(dirname "$list")")")")"
    echo "==> failed in $preset:"
    sed 's/^/    /' "$list"
    ctest --preset "$preset" --rerun-failed --output-on-failure </dev/null 2>&1 | tail -n 60
  done
}

bash scripts/deps.sh </dev/null || { echo "test: could not install the packages" >&2; exit 1; }

# Sanitizer reports end the test that caused them, with a stack.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

build_and_test release
if [[ "${PLUMAVEX_SKIP_ASAN:-0}" != 1 ]]; then
  build_and_test asan
fi
if [[ "${PLUMAVEX_SKIP_FUZZ:-0}" != 1 ]]; then
  step bash scripts/fuzz-smoke.sh </dev/null || failures+=("fuzz smoke")
fi

if [[ ${#failures[@]} -ne 0 ]]; then
  report_failed_tests
  printf 'test: FAILED: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "test: all passed"
