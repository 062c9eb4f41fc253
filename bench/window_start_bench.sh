#!/usr/bin/env bash
# Time from starting tornquil to its window being shown.
#
#   bench/window_start_bench.sh [BUILD_FOLDER] [RUNS]
#
# Runs under its own Xvfb (xvfb-run). Each run starts the program with no
# arguments and polls every 10 ms until a visible window titled
# "Vellumark PCX to BMP 2.7" exists, then ends the program with SIGTERM (it
# saves its settings and exits 0). One warm-up run, then RUNS (default 10)
# timed runs; prints each time and the median. Needs xvfb and xdotool.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-10}

for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install xvfb xdotool)" >&2; exit 1; }
done

if [ "${TQ_BENCH_INSIDE_X:-}" != 1 ]; then
  cmake --build "$build" --target tornquil -j2 >/dev/null
  # A display number of its own: other X servers on the machine start at 99.
  TQ_BENCH_INSIDE_X=1 exec xvfb-run -a -n $((200 + RANDOM % 500)) -s "-screen 0 1280x800x24" "$0" "$build" "$runs"
fi
for ((i = 0; i < 200; i++)); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

work=$(mktemp -d "${TMPDIR:-/tmp}/tq-window-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# A user of its own: settings and the instance lock stay in the run's folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

title='^Vellumark PCX to BMP 2\.7$'
refused=0
one_start() {  # sets elapsed: milliseconds from the start to the shown window
  local start end pid attempt
  for attempt in 1 2 3; do
    start=$(date +%s%N)
    "$build/tornquil" >/dev/null 2>"$work/stderr" &
    pid=$!
    until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.01
    done
    end=$(date +%s%N)
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid"
      wait "$pid" || { echo "tornquil did not end cleanly" >&2; exit 1; }
      elapsed=$(((end - start) / 1000000))
      return
    fi
    wait "$pid" || true
    # Xvfb now and then drops a client's connection at once (a bare
    # xcb_connect loop sees it too); such a start is tried again.
    grep -q "could not connect to display" "$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
    refused=$((refused + 1))
  done
  echo "the X server refused three starts in a row" >&2
  exit 1
}

one_start  # warm-up: the first start also reads the libraries from disk
times=()
for ((i = 0; i < runs; i++)); do
  one_start
  times+=("$elapsed")
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
n=${#sorted[@]}
if ((n % 2)); then median=${sorted[n / 2]}; else median=$(((sorted[n / 2 - 1] + sorted[n / 2]) / 2)); fi
echo "start to window shown, ms: ${times[*]}"
echo "median of $n: $median ms"
if ((refused)); then echo "($refused starts the X server refused at once were tried again)"; fi
