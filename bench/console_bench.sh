#!/usr/bin/env bash
# Console conversion speed and memory against other PCX-to-BMP converters and
# against the I/O floor.
#
#   bench/console_bench.sh [BUILD_FOLDER] [RUNS]
#
# Makes five PCX pictures (bench/make_pictures.py) and converts each to BMP
# with tornquil, ImageMagick, GraphicsMagick, netpbm (pcxtoppm | ppmtobmp) and
# Pillow; io_floor only reads the input, in pieces as tornquil does, and
# writes as many bytes as the BMP has, one after the other or (--overlap) at
# once on two threads: the faster of the two is the floor. `io_floor --whole`,
# which holds the whole input first, and `io_floor --replace`, which writes a
# new file and renames it over the old one as tornquil does, are shown beside
# as references. Inputs and outputs live on a memory file system (/dev/shm, or
# $TMPDIR when set), so the disk measures nothing. Every command runs in rounds of three runs, so
# all share the machine's slow and fast spells. Prints, per picture, the
# median wall time (hyperfine -N, no shell in between), the processor time
# (user + system, mean: the steadier figure on a busy machine), the peak
# memory (/usr/bin/time, median of three) and the ratios tornquil / floor and
# tornquil / fastest peer, then checks the goals. Exits non-zero when a
# converter's fastest run beats the floor's: then the floor is no floor and
# every ratio to it is void.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-15}
per_round=3                          # runs of each command in one round
py=/usr/bin/python3                  # Debian's, where python3-pil lives
imagemagick=/usr/bin/convert-im6.q16  # Debian's own binary, not a wrapper found first on PATH

for tool in hyperfine gm pcxtoppm ppmtobmp /usr/bin/time "$imagemagick" "$py"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (see bench/README.md)" >&2; exit 1; }
done
"$py" -c 'import PIL' || { echo "missing: python3-pil (see bench/README.md)" >&2; exit 1; }

cmake --build "$build" --target tornquil io_floor -j2 >/dev/null
tornquil=$build/tornquil
floor=$build/bench/io_floor

base=${TMPDIR:-/dev/shm}
work=$(mktemp -d "$base/tq-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
case $work in *[[:space:]]*) echo "the work folder must have no blanks: $work" >&2; exit 1 ;; esac
fs=$(stat -f -c %T "$work")
case $fs in tmpfs | ramfs) ;; *) echo "warning: $work is on $fs, not in memory: the disk is measured too" >&2 ;; esac
# A private lock folder: a tornquil started elsewhere does not refuse ours.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

echo "commit $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD -- . 2>/dev/null || echo ' (with changes)')," \
  "$(nproc) cores, work folder $work ($fs)"
echo "load before: $(uptime | sed 's/.*load average/load average/')"
"$py" "$root/bench/make_pictures.py" "$work"
# tornquil's own start-up memory, whatever the picture: a 1 x 1 conversion.
"$py" -c 'import sys; from PIL import Image; Image.new("P", (1, 1)).save(sys.argv[1])' "$work/tiny.pcx"
pillow_convert=$work/pillow_convert.py
printf '%s\n' 'import sys' 'from PIL import Image' 'Image.open(sys.argv[1]).save(sys.argv[2], "BMP")' >"$pillow_convert"

peak_kb() {  # peak resident set in KB of one command line, median of three runs
  local values=() m=$work/peak
  for _ in 1 2 3; do
    eval "/usr/bin/time -f %M -o '$m' $1" >/dev/null 2>&1 || true
    values+=("$(tail -n1 "$m")")
  done
  printf '%s\n' "${values[@]}" | sort -n | sed -n 2p
}

mkdir "$work/out-tiny"
baseline=$(peak_kb "$tornquil -q -i $work/tiny.pcx -o $work/out-tiny --filename-mask=tiny.bmp")
echo "tornquil's peak memory converting a 1 x 1 picture: $((baseline / 1024)).$((baseline % 1024 * 10 / 1024)) MB"

labels=(io-floor overlap-floor whole-input replace-floor tornquil imagemagick graphicsmagick netpbm pillow)
status=0
summary=$work/summary.txt
: >"$summary"
for name in photo24 drawing24 photo8 ega4 drawing8; do
  in=$work/$name.pcx
  out=$work/out-$name
  mkdir -p "$out"
  "$tornquil" -q -i "$in" -o "$out" --filename-mask=tornquil.bmp
  bytes=$(stat -c %s "$out/tornquil.bmp")
  commands=(
    "$floor $in $out/io-floor.bmp $bytes"
    "$floor --overlap $in $out/overlap-floor.bmp $bytes"
    "$floor --whole $in $out/whole-input.bmp $bytes"
    "$floor --replace $in $out/replace-floor.bmp $bytes"
    "$tornquil -q -i $in -o $out --filename-mask=tornquil.bmp"
    "$imagemagick $in BMP3:$out/imagemagick.bmp"
    "gm convert $in BMP3:$out/graphicsmagick.bmp"
    "sh -c 'pcxtoppm $in | ppmtobmp > $out/netpbm.bmp'"
    "$py $pillow_convert $in $out/pillow.bmp"
  )
  # In rounds of a few runs of every command, each round in a new order, so
  # that the floor, tornquil and the peers share the machine's slow and fast
  # spells and none always follows the same other (what ran just before
  # changes both the floor's time and tornquil's).
  round_files=()
  for ((round = 1, left = runs; left > 0; round++, left -= per_round)); do
    round_files+=("$work/$name.round$round.json")
    mapfile -t order < <(shuf -e "${commands[@]}")
    hyperfine -N --style none --warmup 1 --runs "$((left < per_round ? left : per_round))" \
      --export-json "${round_files[-1]}" "${order[@]}" >/dev/null 2>&1 ||
      { echo "a command of $name failed under hyperfine" >&2; status=1; break; }
  done
  "$py" - "$work/$name.json" "${#round_files[@]}" "${round_files[@]}" "${commands[@]}" <<'PY' || status=1
import json, sys
rounds = int(sys.argv[2])
paths, commands = sys.argv[3:3 + rounds], sys.argv[3 + rounds:]
merged = {}
for path in paths:
    for r in json.load(open(path))["results"]:
        m = merged.setdefault(r["command"], {"command": r["command"], "times": [], "user": 0.0, "system": 0.0})
        # hyperfine's user and system times are means over its runs
        m["user"] += r["user"] * len(r["times"])
        m["system"] += r["system"] * len(r["times"])
        m["times"] += r["times"]
for m in merged.values():
    m["user"] /= len(m["times"])
    m["system"] /= len(m["times"])
# in the order of the commands, which the labels follow
json.dump({"results": [merged[c] for c in commands]}, open(sys.argv[1], "w"))
PY
  peaks=()
  for c in "${commands[@]}"; do peaks+=("$(peak_kb "$c")"); done

  "$py" - "$work/$name.json" "$in" "$out" "${labels[*]}" "${peaks[*]}" "$summary" "$baseline" <<'PY' || status=1
import json, os, struct, sys
from PIL import Image
results = json.load(open(sys.argv[1]))["results"]
pcx, out, labels = sys.argv[2], sys.argv[3], sys.argv[4].split()
peaks = [int(v) / 1024 for v in sys.argv[5].split()]
baseline = int(sys.argv[7]) / 1024
times = [sorted(r["times"])[len(r["times"]) // 2] * 1000 for r in results]
# Noise only ever adds time, so whether a converter can beat the floor is
# judged on each one's fastest run; the ratios are of medians.
fastest_runs = [min(r["times"]) * 1000 for r in results]
cpu = [(r["user"] + r["system"]) * 1000 for r in results]
name = os.path.basename(pcx)[:-4]
source = Image.open(pcx)
mine_path = os.path.join(out, "tornquil.bmp")
mine = Image.open(mine_path)
mine_rgb = mine.convert("RGB").tobytes()
bmp_mb = os.path.getsize(mine_path) / 2**20
with open(mine_path, "rb") as f:
    bpp = struct.unpack_from("<H", f.read(30), 28)[0]  # the depth tornquil decoded to and kept
picture_mb = ((source.width * bpp + 31) // 32 * 4) * source.height / 2**20
print(f"\n== {name}.pcx: {source.width} x {source.height}, {bpp}-bit picture, "
      f"{os.path.getsize(pcx) / 2**20:.1f} MB -> BMP {bmp_mb:.1f} MB")
print(f"{'tool':<16}{'median ms':>10}{'cpu ms':>8}{'peak MB':>9}{'x floor':>9}  output")
floors = {"io-floor", "overlap-floor", "whole-input", "replace-floor"}
at = {label: i for i, label in enumerate(labels)}
# The floor is the faster way of reading and writing: one after the other on
# one thread, or at once on two (which hides the reading of a big input).
floor_label = min(("io-floor", "overlap-floor"), key=lambda label: times[at[label]])
floor_ms, whole_ms, replace_ms = times[at[floor_label]], times[at["whole-input"]], times[at["replace-floor"]]
floor_best = min(fastest_runs[at["io-floor"]], fastest_runs[at["overlap-floor"]])
fail = False
for label, t, c, m in zip(labels, times, cpu, peaks):
    if label in floors:
        what = "bytes only" + {"whole-input": ", the input loaded whole first (a reference, no floor)",
                               "io-floor": ", the input read in 64 KB pieces, then the output written",
                               "overlap-floor": ", the input read on a second thread while the output is written",
                               "replace-floor": ", written to a new file that then replaces the old one, as tornquil "
                                                "writes (a reference, no floor)"}[label]
        if label == floor_label:
            what += " (the floor)"
    else:
        im = Image.open(os.path.join(out, label + ".bmp"))
        same = im.size == mine.size and im.convert("RGB").tobytes() == mine_rgb
        what = f"{im.width}x{im.height} {im.mode}, " + ("same pixels" if same else "pixels DIFFER from tornquil's")
    print(f"{label:<16}{t:>10.1f}{c:>8.1f}{m:>9.1f}{t / floor_ms:>9.2f}  {what}")
    if label not in floors and fastest_runs[at[label]] < floor_best:
        print(f"FLOOR BEATEN: {label}'s fastest run took {fastest_runs[at[label]]:.1f} ms, the floor's "
              f"{floor_best:.1f} ms; "
              "the floor does more than it must, and every ratio to it is void", file=sys.stderr)
        fail = True
mine_i = at["tornquil"]
peers = [(label, times[i]) for label, i in at.items() if label not in floors and label != "tornquil"]
fastest, fastest_ms = min(peers, key=lambda p: p[1])
mine_ms, mine_mb = times[mine_i], peaks[mine_i]
big = source.width * source.height >= 4000 * 3000
memory_limit = 1.5 * (picture_mb + bmp_mb)
goals = [(f"tornquil / fastest peer ({fastest}) {mine_ms / fastest_ms:.2f}", mine_ms / fastest_ms <= 0.5, "<= 0.50")]
if big:
    goals.insert(0, (f"tornquil / floor {mine_ms / floor_ms:.2f} (processor time "
                     f"{cpu[mine_i] / cpu[at[floor_label]]:.2f}; over the whole-input reference {mine_ms / whole_ms:.2f}, "
                     f"over the replacing one {mine_ms / replace_ms:.2f})",
                     mine_ms / floor_ms <= 1.3, "<= 1.30"))
    goals.append((f"peak {mine_mb:.1f} MB vs 1.5 x (picture {picture_mb:.1f} + BMP {bmp_mb:.1f} MB) = "
                  f"{memory_limit:.1f} MB", mine_mb <= memory_limit, "within"))
else:
    # The bound is below what a process holds at start (see the floor's peak): the
    # memory the picture adds is checked, over tornquil's own start-up.
    goals.append((f"peak {mine_mb:.1f} MB, {mine_mb - baseline:.1f} MB over start-up, vs 1.5 x "
                  f"(picture {picture_mb:.2f} + BMP {bmp_mb:.2f} MB) = {memory_limit:.2f} MB",
                  mine_mb - baseline <= memory_limit, "within"))
for text, met, goal in goals:
    print(f"  {text}: goal {goal} {'met' if met else 'MISSED'}")
with open(sys.argv[6], "a") as f:
    f.write(f"{name:<10}{floor_ms:>9.1f}{mine_ms:>11.1f}{mine_mb:>9.1f}{memory_limit:>10.1f}"
            f"{mine_ms / floor_ms:>9.2f}{mine_ms / whole_ms:>10.2f}{mine_ms / replace_ms:>10.2f}{mine_ms / fastest_ms:>9.2f}"
            f"  {fastest} {fastest_ms:.1f}\n")
sys.exit(1 if fail else 0)
PY
done

echo
echo "== summary (median ms, peak MB; goals: big pictures x floor <= 1.30, every picture x peer <= 0.50)"
printf '%-10s%9s%11s%9s%10s%9s%10s%10s%9s  %s\n' picture floor tornquil peak 'mem goal' 'x floor' 'x whole' 'x replace' 'x peer' 'fastest peer'
cat "$summary"
echo "load after: $(uptime | sed 's/.*load average/load average/')"
if [ "$status" -ne 0 ]; then
  echo "BENCH FAILED: a converter beat the floor or a command failed (see above)" >&2
fi
exit "$status"
