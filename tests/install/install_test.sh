#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a user would:
# the layout, the link in bin/, a conversion from another working folder
# that loads the drawing module from the private folder, and the desktop
# files through their validators.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=${1:?build folder}
source=${2:?source folder}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix
failures=0
fail() { echo "FAIL: $*"; ((failures++)); }

if ! cmake --install "$build" --prefix "$prefix" > "$root/install.log" 2>&1; then
    cat "$root/install.log"
    exit 1
fi

# Layout: the program and its modules together, bin/tornquil a link to it.
private=$prefix/libexec/tornquil
for f in "$private/tornquil" "$private/libtornquil-draw.so" "$private/libtornquil-gui.so"; do
    [[ -f $f ]] || fail "missing $f"
done
[[ -L $prefix/bin/tornquil && $(readlink -f "$prefix/bin/tornquil") == "$(readlink -f "$private/tornquil")" ]] ||
    fail "bin/tornquil is not a link to libexec/tornquil/tornquil"
[[ -d $private/gfx/ && $(readlink -f "$private/gfx") == "$(readlink -f "$prefix/share/tornquil/gfx")" ]] ||
    fail "libexec/tornquil/gfx does not lead to share/tornquil/gfx"
for zip in "$build"/gfx/*.zip; do
    [[ -e $zip ]] || continue
    [[ -f $private/gfx/$(basename "$zip") ]] || fail "theme $(basename "$zip") not installed"
done
[[ -f $prefix/share/man/man1/tornquil.1.gz ]] || fail "no manual page"
[[ -f $prefix/share/bash-completion/completions/tornquil ]] || fail "no bash completion"
[[ -f $prefix/share/doc/tornquil/copyright ]] || fail "no copyright file"

desktop=$(ls "$prefix"/share/applications/*.desktop 2>/dev/null)
metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null)
[[ -f $desktop && -f $metainfo ]] || fail "no desktop entry or AppStream data"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no scalable icon $icon"
for size in 16 22 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
    file -b "$png" 2>/dev/null | grep -q "PNG image data, $size x $size," || fail "icon $png is not $size x $size"
done

# The installed program, started through the link from another folder, as a
# user with a home of its own.
work=$root/work
mkdir -p "$work" "$root/home" "$root/out"
cp "$source/assets/sample.pcx" "$work/"
# Only the sanitizers' settings of a sanitizer build pass through.
passed=()
for v in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [[ -n ${!v:-} ]] && passed+=("$v=${!v}")
done
run() {
    (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$root/home" XDG_RUNTIME_DIR="$root/home" LC_ALL=C.UTF-8 \
        "${passed[@]}" "$prefix/bin/tornquil" "$@")
}
run -h > "$root/help.txt" 2>&1 || fail "-h failed"
grep -q "Usage: tornquil -i <filename> \[options\]" "$root/help.txt" || fail "help names no tornquil: $(head -3 "$root/help.txt")"

run -i "$work/sample.pcx" -o "$root/out" > "$root/plain.txt" 2>&1 || fail "plain conversion failed: $(cat "$root/plain.txt")"
[[ -s $root/out/sample.bmp ]] || fail "no sample.bmp"

# A frame needs the drawing module: it must come from the private folder.
passed+=(LD_DEBUG=files)
run -i sample.pcx -o "$root/out" --fr-solid-left=4 --fr-solid-top=4 \
    --filename-mask=framed.%ext% > "$root/framed.txt" 2>&1 || fail "framed conversion failed: $(grep -v '^ *[0-9]*:' "$root/framed.txt")"
[[ -s $root/out/framed.bmp ]] || fail "no framed.bmp"
grep -q "file=$private/libtornquil-draw.so .*dynamically loaded" "$root/framed.txt" ||
    fail "the drawing module was not loaded from $private: $(grep libtornquil "$root/framed.txt")"

# The manual page formats without warnings, as lintian checks it.
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$prefix/share/man/man1/tornquil.1.gz" 2>&1 > /dev/null)
[[ -z $warnings ]] || fail "manual page warnings: $warnings"

# The validators of the desktop entry and the AppStream data.
missing=()
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
else
    missing+=(desktop-file-validate)
fi
if command -v appstreamcli > /dev/null; then
    appstreamcli validate --no-net --pedantic "$metainfo" > "$root/appstream.txt" 2>&1 ||
        fail "appstreamcli refused $metainfo: $(cat "$root/appstream.txt")"
else
    missing+=(appstreamcli)
fi

if ((failures)); then
    echo "$failures install check(s) failed"
    exit 1
fi
if ((${#missing[@]})); then
    echo "SKIP: ${missing[*]} not installed (bash scripts/setup.sh)"
    exit 77
fi
echo "install: all checks passed"
