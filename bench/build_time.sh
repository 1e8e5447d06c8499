#!/usr/bin/env bash
# A clean build of the test preset and the whole test suite on two cores, as CI runs them, timed: the build
# without the compiler cache (a fresh build/test), then the link-layer check and ctest, with the jobs CI's commands
# take on two cores (ninja's default, the test preset's four). Prints the load before and after (the cores are
# pinned, not reserved: other work on them stretches the figures).
#
# usage: bench/build_time.sh [CPUS]     (default 6,7; two cores in taskset's list form)
set -uo pipefail
cd "$(dirname "$0")/.."
cpus=${1:-6,7}
export CCACHE_DISABLE=1
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
run() { taskset -c "$cpus" "$@"; }

echo "load before: $(uptime)"
rm -rf build/test
start=$(date +%s)
run cmake --preset test >/dev/null || exit 1
run cmake --build --preset test || exit 1
run cmake --build --preset test --target qiro_layer_links || exit 1
built=$(date +%s)
run ctest --preset test
status=$?
end=$(date +%s)
echo "load after: $(uptime)"
echo "clean build: $((built - start)) s; tests: $((end - built)) s; together: $(((end - start) / 60)) min $(((end - start) % 60)) s"
exit $status
