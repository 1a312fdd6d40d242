#!/usr/bin/env bash
# Installs what is missing, builds, runs the whole test suite, then runs it again
# in an AddressSanitizer + UndefinedBehaviorSanitizer build, then fuzzes every
# input parser for 15 seconds. Non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/bootstrap

jobs="$(nproc)"
status=0
# Line tables are all the sanitizer reports and test failures need; full debug
# information only makes the two test builds slower. Unity builds (eight sources
# to a compiler run) parse the Qt headers once per batch instead of once per
# source: a third less build time on two cores.
debug_flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
             -DCMAKE_UNITY_BUILD=ON)
# A machine that built before compiles almost nothing again: ccache (the
# bootstrap installs it) answers every compile it has seen, also one made in
# another clone, since paths are taken relative to the clone (CCACHE_BASEDIR)
# and the build maps the clone's folder out of file names and debug
# information. The first run on a machine builds as it always did.
if command -v ccache >/dev/null 2>&1; then
  CCACHE_BASEDIR="$(pwd)"
  export CCACHE_BASEDIR
  debug_flags+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
                "-DCMAKE_C_FLAGS=-ffile-prefix-map=$CCACHE_BASEDIR/="
                "-DCMAKE_CXX_FLAGS=-ffile-prefix-map=$CCACHE_BASEDIR/=")
else
  # Without ccache a tree configured with it earlier still builds.
  debug_flags+=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
fi

echo "== format check"
./scripts/format-check || status=1

echo "== layers and sizes"
./scripts/check-layers || status=1

echo "== build and test (plain)"
./scripts/build build-test "${debug_flags[@]}" -DVELMORA_SANITIZE=OFF -DVELMORA_WERROR=ON
(cd build-test && ctest --output-on-failure -j "$jobs") || status=1

echo "== build and test (AddressSanitizer + UndefinedBehaviorSanitizer)"
./scripts/build build-asan "${debug_flags[@]}" -DVELMORA_SANITIZE=ON -DVELMORA_WERROR=ON
(cd build-asan && ctest --output-on-failure -j "$jobs") || status=1

echo "== fuzz the input parsers (15 s each)"
./scripts/fuzz 15 || status=1

if [ "$status" -ne 0 ]; then
  echo "test.sh: FAILED"
else
  echo "test.sh: all tests passed in both builds, fuzzing found nothing"
fi
exit "$status"
