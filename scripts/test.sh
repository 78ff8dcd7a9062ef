#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the normal build, then the tests again
# under AddressSanitizer + UndefinedBehaviorSanitizer, then the thread-level tests under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

echo "== format"
scripts/check-format.sh

jobs=$(nproc)
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

configure() { cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE="${2}" "${@:3}" > /dev/null; }
# The sanitizer passes need line tables for their reports, not full debug information.
debug_line_tables=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

# pluginval, the validator JUCE projects run in CI, built from the shared tools beside this
# repository into the build tree; rebuilt only when its source or build script changes.
pluginval=""
pluginval_tools=../shared/tools/pluginval
if [ -x "$pluginval_tools/build.sh" ]; then
    stamp=build/pluginval/built-binary
    if [ ! -s "$stamp" ] || [ ! -x "$(cat "$stamp")" ] || [ -n "$(find "$pluginval_tools" -newer "$stamp" -type f)" ]; then
        echo "== build pluginval"
        mkdir -p build/pluginval
        if ! "$pluginval_tools/build.sh" build/pluginval "$jobs" > "$stamp.new" 2> build/pluginval/build-errors.log; then
            echo "FAIL: pluginval did not build; see build/pluginval/build-errors.log and build/pluginval/build.log"
            exit 1
        fi
        tail -n 1 "$stamp.new" > "$stamp"
    fi
    pluginval=$(cat "$stamp")
else
    echo "== pluginval skipped: $pluginval_tools not found, the bundles are not validated with it"
fi

echo "== build (RelWithDebInfo)"
configure build RelWithDebInfo -DQUORRIN_PLUGINVAL="$pluginval"
cmake --build build -j "$jobs"
echo "== tests"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600 -LE pluginval-shuffled)

if [ "${QUORRIN_SKIP_SANITIZERS:-0}" != "1" ]; then
    echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    configure build-asan Debug "${debug_line_tables[@]}" -DQUORRIN_SANITIZE=ON -DQUORRIN_BUILD_PLUGINS=OFF -DQUORRIN_BUILD_BENCHMARKS=OFF
    cmake --build build-asan -j "$jobs" --target quorrin_asan_tests
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --output-on-failure -j "$jobs" --timeout 900 -L asan)

    echo "== thread-level tests under ThreadSanitizer"
    configure build-tsan Debug "${debug_line_tables[@]}" -DQUORRIN_TSAN=ON -DQUORRIN_BUILD_PLUGINS=OFF -DQUORRIN_BUILD_BENCHMARKS=OFF
    cmake --build build-tsan -j "$jobs" --target quorrin_tsan_tests
    (cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$jobs" --timeout 900 -L tsan)
fi
