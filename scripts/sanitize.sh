#!/usr/bin/env bash
# The test suites under the sanitizers (CI runs this after the test command):
#   address  the whole suite under AddressSanitizer (leak checks included)
#            and UndefinedBehaviorSanitizer, built in build-asan;
#   thread   the suites labelled "threads" (engine, synth and processor
#            tests, but the single-threaded level checks of the factory
#            sets and built-in banks, and the pane tests that run a thread
#            of their own beside the editor's) under ThreadSanitizer, built
#            in build-tsan.
# Usage: scripts/sanitize.sh [address|thread]...  (both when none is named)
#
# Every test the build defines runs, so new test programs are covered without
# an edit here. Each run builds only the test programs it runs and what their
# tests start (target test-suites or thread-suites): no benchmarks, no report
# tools. Any report fails the run: a report ends its process, which fails its
# test; ASan, LSan and TSan reports of every process
# (test programs and the tools and hosts they start alike) go into a log
# folder that must stay empty; and the tests' output must hold no report.
# Suppressions live in scripts/sanitizers/, one file per sanitizer.
#
# Time: with the test command, this is CI's run, which must stay well inside
# its limit on two cores. The address run's tests take the longest, and
# spend it in the engine and synth (the level checks) and in JUCE's code of
# the plug-in (the editor and processor tests); those build optimised under
# a sanitizer, everything else unoptimised or at -O1, for the least compile
# and test time together (CMakeLists.txt, cmake/Juce.cmake,
# tests/CMakeLists.txt). Every check stays on: ASan's allocation stacks keep
# their full depth and the quarantine its size, though both cost time.
# ctest's default order keeps both cores busy to the end (the tests' summed
# time is twice the run's), so no test is ordered or split by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

JOBS=${JOBS:-$(nproc)}
RELEASE_ART="$PWD/${BUILD_DIR:-build}/resources/art"
SUPPRESSIONS="$PWD/scripts/sanitizers"
KINDS=("$@")
[ ${#KINDS[@]} -gt 0 ] || KINDS=(address thread)

export HOME="$(mktemp -d /tmp/sv1-home-XXXXXX)"
LOGS="$(mktemp -d /tmp/sv1-sanitizer-logs-XXXXXX)"
trap 'rm -rf "$HOME" "$LOGS"' EXIT

run() {
  local kind=$1 dir target
  # A failed test runs once more, as in the test command; a report from
  # either run still fails the run (the log folder keeps it).
  local ctest_args=(--output-on-failure -j "$JOBS" --timeout 1800 --repeat until-pass:2)
  case "$kind" in
    address)
      dir=${ASAN_BUILD_DIR:-build-asan}
      target=test-suites
      ;;
    thread)
      dir=${TSAN_BUILD_DIR:-build-tsan}
      target=thread-suites
      # Not the level checks of the factory sets and the built-in banks:
      # each plays every sound of a set or bank on the test's one thread
      # (nothing for this sanitizer to find), for minutes each under it; the
      # other runs cover them.
      ctest_args+=(-L threads -E '^(Sets/FactoryLevels|Banks/BuiltInBankTest)\.')
      ;;
    *)
      echo "sanitize: unknown kind '$kind' (address or thread)" >&2
      return 2
      ;;
  esac
  # The thread run takes the editor's images from the Release build, which
  # the test command has just built from the same sources, as in CI
  # (resources/CMakeLists.txt); without one it draws its own. Run alone,
  # rebuild that build first when the art generator has changed.
  local art_from=
  if [ "$kind" = thread ] && [ -s "$RELEASE_ART/regular_gray_knob_280degree_incl_shade.png" ]; then
    art_from=$RELEASE_ART
  fi
  echo "== $kind: build ($dir) =="
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV1_SANITIZE="$kind" -DSV1_BUILD_BENCH=OFF \
    -DSV1_ART_FROM="$art_from"
  cmake --build "$dir" -j "$JOBS" --target "$target"

  echo "== $kind: tests =="
  local log="$LOGS/$kind"
  mkdir -p "$log"
  # halt_on_error: a report ends the process, so its test fails even where
  # the test would otherwise report itself skipped.
  # intercept_tls_get_addr=0: the leak checker of GCC 12's run-time crashes
  # ("Tracer caught signal 11") when it scans the thread-local storage of a
  # library loaded with dlopen, as sv1host loads the plug-in; without the
  # interception it scans static thread-local storage only.
  local common="halt_on_error=1:print_stacktrace=1"
  export ASAN_OPTIONS="$common:log_path=$log/asan:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
  export LSAN_OPTIONS="suppressions=$SUPPRESSIONS/lsan.supp"
  # Combined with ASan, UBSan writes its reports to standard error whatever
  # log_path says: its own exit code tells a report from a tool's own
  # failure, and the test log is searched for its reports below.
  export UBSAN_OPTIONS="$common:exitcode=86:suppressions=$SUPPRESSIONS/ubsan.supp"
  export TSAN_OPTIONS="$common:log_path=$log/tsan:suppressions=$SUPPRESSIONS/tsan.supp:second_deadlock_stack=1"
  local status=0
  (cd "$dir" && ctest "${ctest_args[@]}") || status=$?

  if [ -n "$(ls -A "$log")" ]; then
    echo "== $kind: sanitizer reports ==" >&2
    for f in "$log"/*; do
      echo "--- $(basename "$f")" >&2
      cat "$f" >&2
    done
    status=1
  fi
  local testlog="$dir/Testing/Temporary/LastTest.log"
  local pattern='runtime error:|ERROR: (Address|Leak)Sanitizer|WARNING: ThreadSanitizer'
  if [ -f "$testlog" ] && grep -qE "$pattern" "$testlog"; then
    echo "== $kind: sanitizer reports in the test output ==" >&2
    grep -E -B2 -A12 "$pattern" "$testlog" >&2
    status=1
  fi
  return $status
}

for kind in "${KINDS[@]}"; do
  run "$kind"
done
echo "== sanitizers: no report =="
