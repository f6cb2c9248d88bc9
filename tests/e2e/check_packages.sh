#!/usr/bin/env bash
# The packages of build/package as a user gets them: the Debian package unpacked into a throw-away
# root holds the program, the stand-in server, the definition files, the desktop entry and the
# icon, names what it depends on, and its program runs an unattended day (and, read-only and run by
# another user, keeps its data folders in the user's data folder); the Windows zip
# unpacked runs the same day under wine.
# Usage: check_packages.sh <source root> <mirror_server> <Windows test tools folder>
set -euo pipefail
root=$1 mirror_server=$2 tools=$3
out="$root/build/package"
check="$out/check"
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$check"
mkdir -p "$check"

deb=$(ls "$out"/ledrovo_*_amd64.deb)
dpkg -x "$deb" "$check/deb"
for f in usr/bin/ledrovo usr/lib/ledrovo/ledrovo usr/lib/ledrovo/ledrovo-broker usr/lib/ledrovo/nse.format \
    usr/lib/ledrovo/bse.format usr/lib/ledrovo/index.format usr/share/applications/ledrovo.desktop \
    usr/share/icons/hicolor/64x64/apps/ledrovo.png; do
    [ -e "$check/deb/$f" ] || fail "the package lacks /$f"
done
[ "$(readlink "$check/deb/usr/bin/ledrovo")" = ../lib/ledrovo/ledrovo ] || fail "/usr/bin/ledrovo"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libcurl libarchive libsqlite3 libqt6widgets6; do
    case $depends in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
echo "package: $(basename "$deb"), Depends: $depends"
"$root/tests/e2e/run_auto.sh" bse_eod "$check/deb/usr/lib/ledrovo" "$mirror_server" "$root/tests/data/realdata" \
    "$root/tests/e2e/data" "$check/work-deb"

# Installed, the program folder is not the user's to write: its data folders go to the user's data
# folder. A read-only copy of the installed files, run by a user other than the folder's owner.
installed=$(mktemp -d)
cp -a "$check/deb/usr" "$installed/"
mkdir "$installed/home"
chmod -R a+rX,a-w "$installed/usr"
chmod 755 "$installed"
as_user=()
if [ "$(id -u)" = 0 ]; then
    chown 65534:65534 "$installed/home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
"${as_user[@]}" env -i HOME="$installed/home" PATH=/usr/bin:/bin LEDROVO_MIRROR=http://127.0.0.1:9 \
    "$installed/usr/bin/ledrovo" AUTO NSE EODONLY DOWNLOADONLY >/dev/null 2>&1 || true
for f in NSEFiles BSEFiles "F&OFiles" MCXFiles NCDFiles; do
    [ -d "$installed/home/.local/share/ledrovo/$f" ] || fail "installed: no $f in the user's data folder"
done
[ ! -e "$installed/usr/lib/ledrovo/NSEFiles" ] || fail "installed: data folders in the program folder"
chmod -R u+w "$installed"
rm -rf "$installed"
echo "installed: data folders in the user's data folder"

zip=$(ls "$out"/ledrovo-*-win64.zip)
unzip -q "$zip" -d "$check/zip"
folder=$(ls -d "$check/zip"/ledrovo-*-win64)
for f in ledrovo.exe nse.format bse.format index.format README.txt; do
    [ -e "$folder/$f" ] || fail "the zip lacks $f"
done
grep -q 'schtasks /create' "$folder/README.txt" || fail "README.txt has no Task Scheduler line"
LEDROVO_E2E_PLATFORM=windows LEDROVO_E2E_TOOLS="$tools" WINEPREFIX="${WINEPREFIX:-$root/build/windows/wine}" \
    "$root/tests/e2e/run_auto.sh" bse_eod "$folder" "$mirror_server" "$root/tests/data/realdata" \
    "$root/tests/e2e/data" "$check/work-zip"
echo "PASS packages"
