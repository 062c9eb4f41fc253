#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite,
# checks the Debian package, then runs the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the tests that start
# the conversion worker built with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2 --timeout 300

# The Debian package of that build: built, unpacked and run, lintian-checked,
# installed with apt-get and removed again.
bash scripts/check-package.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQ_SANITIZE=ON
cmake --build build-asan -j2
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer-suppressions.txt:print_suppressions=0
ctest --test-dir build-asan --output-on-failure -j2 --timeout 600

# ThreadSanitizer: the two test programs that start the conversion worker,
# in the tests' own process and in console runs of the real program. No Qt.
(
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQ_TSAN=ON -DTQ_GUI=OFF
  cmake --build build-tsan -j2 --target tq_tests_engine tq_tests_cli
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan-suppressions.txt
  build-tsan/tests/tq_tests_engine
  build-tsan/tests/tq_tests_cli --gtest_filter='RunFixture.*:ProgramFolder.*:Edges/Accepted.*'
)
