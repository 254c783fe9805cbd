#!/usr/bin/env bash
# The engine as a library for other programs: installs the build into a
# scratch prefix, builds tests/consumer against it twice (CMake package and
# pkg-config), runs it on a corpus animation and checks what it wrote with
# ImageMagick, and that it does not link libX11.
#
#   run-consumer-test.sh BUILD_DIR SOURCE_DIR
#
# CXXFLAGS and LDFLAGS carry the build's own flags (a sanitizer build's
# libraries need the sanitizer runtime in the consumer too).
set -euo pipefail
build="$1"
source="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "consumer test: $*" >&2; exit 1; }
for tool in cmake ninja pkg-config ldd identify c++; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (bash scripts/deps.sh installs what scripts/packages.txt lists)"
done

cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" || { cat "$scratch/install.log"; fail "cmake --install failed"; }

input="$source/tests/corpus/suite/animated_transparent_frame_restoreprev_loop.gif"
expected_frames="$(identify -format '%n\n' "$input" | head -n 1)"
expected_size="$(identify -format '%W %H\n' "$input" | head -n 1)"

check() {  # check PROGRAM LABEL
  local program="$1" label="$2" output="$scratch/$2.gif"
  local printed
  printed="$("$program" "$input" "$output")" || fail "$label: the consumer failed"
  [[ "$printed" == "$expected_frames $expected_size" ]] || fail "$label: wrote '$printed', expected '$expected_frames $expected_size'"
  [[ "$(identify -format '%n\n' "$output" | head -n 1)" == "$expected_frames" ]] || fail "$label: ImageMagick counts other frames"
  if ldd "$program" | grep -q 'libX11'; then
    ldd "$program" >&2
    fail "$label: the consumer links libX11"
  fi
  echo "$label: $printed, no libX11"
}

cmake -S "$source/tests/consumer" -B "$scratch/cmake-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$scratch/prefix" >"$scratch/configure.log" || { cat "$scratch/configure.log"; fail "find_package(Plumavex) failed"; }
cmake --build "$scratch/cmake-build" >"$scratch/build.log" || { cat "$scratch/build.log"; fail "the CMake consumer does not build"; }
check "$scratch/cmake-build/recompose" cmake-package

export PKG_CONFIG_PATH="$scratch/prefix/lib/pkgconfig"
# shellcheck disable=SC2046
c++ -O1 ${CXXFLAGS:-} -o "$scratch/recompose-pc" "$source/tests/consumer/Recompose.cpp" $(pkg-config --cflags --libs plumavex) ${LDFLAGS:-} ||
  fail "the pkg-config consumer does not build"
check "$scratch/recompose-pc" pkg-config
