#!/usr/bin/env bash
# The packages of build/package as a user gets them: the Debian package unpacked into a throw-away
# root holds the program, the stand-in server, the definition files, the desktop entry and the
# icon, names what it depends on, and its program runs an unattended day with its ledrovo.log and
# schedules itself (and, read-only and run by another user, keeps its data folders and its log in
# the user's data folder); the Windows zip
# unpacked runs the same day under wine, and so does the program the Windows installer installs
# silently, whose silent uninstaller then removes the program and keeps the user's data.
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
    usr/lib/ledrovo/bse.format usr/lib/ledrovo/index.format usr/lib/ledrovo/sources.ini usr/share/applications/ledrovo.desktop \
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
"$root/tests/e2e/schedule.sh" "$check/deb/usr/lib/ledrovo" "$check/work-deb-schedule"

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
[ -s "$installed/home/.local/share/ledrovo/ledrovo.log" ] || fail "installed: no ledrovo.log beside the data folders"
chmod -R u+w "$installed"
rm -rf "$installed"
echo "installed: data folders and ledrovo.log in the user's data folder"

zip=$(ls "$out"/ledrovo-*-win64.zip)
unzip -q "$zip" -d "$check/zip"
folder=$(ls -d "$check/zip"/ledrovo-*-win64)
for f in ledrovo.exe ledrovo.com nse.format bse.format index.format sources.ini README.txt; do
    [ -e "$folder/$f" ] || fail "the zip lacks $f"
done
for text in "ledrovo SCHEDULE" "ledrovo UNSCHEDULE" "ledrovo.log"; do
    grep -q "$text" "$folder/README.txt" || fail "README.txt does not tell of $text"
done
export WINEPREFIX="${WINEPREFIX:-$root/build/windows/wine}"
LEDROVO_E2E_PLATFORM=windows LEDROVO_E2E_TOOLS="$tools" \
    "$root/tests/e2e/run_auto.sh" bse_eod "$folder" "$mirror_server" "$root/tests/data/realdata" \
    "$root/tests/e2e/data" "$check/work-zip"

# The installer, run silently as a user without administrator rights: the program in
# %LOCALAPPDATA%\Programs\Ledrovo, a Start-menu shortcut, an entry under Apps & features.
setup=$(ls "$out"/ledrovo-*-setup.exe)
# No menu entries of the desktop made for the shortcut.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
wineserver -p60 </dev/null >/dev/null 2>&1 || true  # fails when one is running already
wine wineboot </dev/null >/dev/null 2>&1
windows_folder() { wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r'; }
unix_folder() { winepath -u "$(windows_folder "$1")" 2>/dev/null; }
where="$(windows_folder LOCALAPPDATA)\Programs\Ledrovo"
installed="$(unix_folder LOCALAPPDATA)/Programs/Ledrovo"
shortcut="$(unix_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/Ledrovo.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ledrovo'
# wine's reg writes its errors on standard output: only the status says whether the key is there.
uninstall_key() { wine reg query "$key" </dev/null 2>/dev/null | tr -d '\r'; }
has_uninstall_key() { wine reg query "$key" </dev/null >/dev/null 2>&1; }
wine reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
rm -rf "$installed" "$shortcut"

wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "the installer failed"
for f in ledrovo.exe ledrovo.com nse.format bse.format index.format sources.ini README.txt uninstall.exe; do
    [ -f "$installed/$f" ] || fail "installed: no $f in $installed"
done
[ -f "$shortcut" ] || fail "installed: no Start-menu shortcut"
entry=$(uninstall_key)
for value in "DisplayName REG_SZ Ledrovo" "DisplayVersion REG_SZ 1.0.0" "Publisher REG_SZ Quentarix" \
    "InstallLocation REG_SZ $where" "DisplayIcon REG_SZ $where\ledrovo.exe,0" \
    "UninstallString REG_SZ \"$where\uninstall.exe\"" "QuietUninstallString REG_SZ \"$where\uninstall.exe\" /S" \
    "NoModify REG_DWORD 0x1" "NoRepair REG_DWORD 0x1"; do
    printf '%s\n' "$entry" | awk '{ $1 = $1; print }' | grep -qxF "$value" || fail "Apps & features entry lacks: $value"
done
echo "installed: $installed, Start-menu shortcut, Apps & features entry"

# The installed program runs the day where it is: its folder is the user's, so its data folders go
# beside it. The user's data there, and the settings, outlive the program.
LEDROVO_E2E_PLATFORM=windows LEDROVO_E2E_TOOLS="$tools" LEDROVO_E2E_IN_PLACE=1 \
    "$root/tests/e2e/run_auto.sh" bse_eod "$installed" "$mirror_server" "$root/tests/data/realdata" \
    "$root/tests/e2e/data" "$check/work-setup"
touch "$installed/ledger.db" "$installed/ledrovo.log"
# Under wine the uninstaller's start now and then fails (seen once in a whole test run, never alone):
# what wine said is shown and it is started once more after wine's processes have ended; the checks
# below judge what it did either way.
if ! said=$(wine "$installed/uninstall.exe" /S </dev/null 2>&1); then
    echo "the uninstaller's first start failed under wine; started again. wine said: $(printf '%s' "$said" | tail -3)"
    timeout 60 wineserver -w </dev/null >/dev/null 2>&1 || true
    wine "$installed/uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
fi
# The uninstaller hands the work to a copy of itself in the temporary folder and returns.
for _ in $(seq 100); do
    [ -e "$installed/uninstall.exe" ] || has_uninstall_key || break
    sleep 0.2
done
for f in ledrovo.exe ledrovo.com nse.format bse.format index.format sources.ini README.txt uninstall.exe; do
    [ ! -e "$installed/$f" ] || fail "uninstalled: $f is still there"
done
[ ! -e "$shortcut" ] || fail "uninstalled: the Start-menu shortcut is still there"
! has_uninstall_key || fail "uninstalled: the Apps & features entry is still there"
for f in NSEFiles BSEFiles "F&OFiles" MCXFiles NCDFiles; do
    [ -d "$installed/$f" ] || fail "uninstalled: the data folder $f is gone"
done
for f in BSEFiles/20190708.txt ledger.db ledrovo.log; do
    [ -f "$installed/$f" ] || fail "uninstalled: $f is gone"
done
wine reg query 'HKCU\Software\Ledrovo' /v DefaultExchange </dev/null 2>/dev/null | grep -q REG_SZ ||
    fail "uninstalled: the settings are gone"
rm -rf "$installed"
echo "uninstalled: program, shortcut and entry gone; data folders, ledger, log and settings kept"
echo "PASS packages"
