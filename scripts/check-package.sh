#!/usr/bin/env bash
# Builds the Debian package from a finished build and uses it as a user
# would: unpacked into a temporary root and run from another folder, checked
# by lintian (errors fail), and, when run as root on a machine without
# tornquil installed, installed with apt-get, run and removed again.
#   bash scripts/check-package.sh [BUILD_DIR]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
source=$PWD

rm -f "$build"/tornquil_*.deb
(cd "$build" && cpack -G DEB > cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls "$build"/tornquil_*.deb)
echo "package: $(basename "$deb")"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/pkg"
missing=0
for f in usr/bin/tornquil usr/libexec/tornquil/tornquil usr/libexec/tornquil/libtornquil-draw.so \
    usr/libexec/tornquil/libtornquil-gui.so usr/libexec/tornquil/gfx/ usr/share/man/man1/tornquil.1.gz \
    usr/share/bash-completion/completions/tornquil usr/share/doc/tornquil/copyright \
    usr/share/doc/tornquil/changelog.gz; do
    [[ -e $root/pkg/$f ]] || { echo "missing in the package: $f"; missing=1; }
done
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256 scalable; do
    compgen -G "$root/pkg/usr/share/icons/hicolor/$size/apps/*" > /dev/null ||
        { echo "missing in the package: a $size icon"; missing=1; }
done
compgen -G "$root/pkg/usr/share/applications/*.desktop" > /dev/null || { echo "no desktop entry"; missing=1; }
compgen -G "$root/pkg/usr/share/metainfo/*.metainfo.xml" > /dev/null || { echo "no AppStream data"; missing=1; }
((missing == 0))

# The unpacked program, through its link, from another working folder.
mkdir -p "$root/work" "$root/out" "$root/home"
cp "$source/assets/sample.pcx" "$root/work/"
(cd "$root/work" && HOME="$root/home" XDG_RUNTIME_DIR="$root/home" \
    "$root/pkg/usr/bin/tornquil" -q -i sample.pcx -o "$root/out" --fr-solid-left=2)
test -s "$root/out/sample.bmp"
echo "unpacked program converted the sample"

lint=0
lintian --fail-on error --display-level ">=warning" "$deb" > "$root/lintian.log" 2>&1 || lint=$?
grep -v "running with root privileges" "$root/lintian.log" || true
((lint == 0)) || { echo "lintian reports errors"; exit 1; }
echo "lintian: no errors"

# The real installation, only where it cannot disturb an installed copy.
if [[ $(id -u) -eq 0 ]] && ! dpkg-query -W tornquil > /dev/null 2>&1; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq --no-install-recommends "$deb" > "$root/apt.log" 2>&1 || { cat "$root/apt.log"; exit 1; }
    status=0
    (cd "$root/work" && HOME="$root/home" XDG_RUNTIME_DIR="$root/home" \
        tornquil -q -i "$root/work/sample.pcx" -o "$root/out" --filename-mask=apt.%ext%) || status=$?
    [[ $status -eq 0 && -s $root/out/apt.bmp ]] || { echo "the installed program failed ($status)"; status=1; }
    if [[ -f /usr/share/bash-completion/bash_completion ]]; then
        # The loader answers 124 ("try again") when it has loaded something.
        bash -c 'source /usr/share/bash-completion/bash_completion; _completion_loader tornquil
                 complete -p tornquil' > /dev/null 2>&1 || { echo "bash-completion does not find tornquil's"; status=1; }
    fi
    apt-get remove -y -qq tornquil > "$root/apt.log" 2>&1 || { cat "$root/apt.log"; exit 1; }
    [[ ! -e /usr/bin/tornquil && ! -e /usr/libexec/tornquil ]] || { echo "apt-get remove left files"; status=1; }
    ((status == 0))
    echo "apt-get installed, ran and removed the package"
fi
