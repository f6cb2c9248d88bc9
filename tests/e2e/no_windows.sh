#!/usr/bin/env bash
# A build without windows: the program links no window toolkit and no form, and started without
# AUTO it says so in one line and exits non-zero.
# Usage: no_windows.sh <ledrovo>
set -euo pipefail
ledrovo=$1
if ldd "$ledrovo" | grep -i 'qt'; then
    echo "FAIL: links a window toolkit" >&2
    exit 1
fi
if nm -C "$ledrovo" | grep -E 'ledrovo::(MainForm|ProgressForm|IndexForm)::'; then
    echo "FAIL: links a form" >&2
    exit 1
fi
set +e
err=$("$ledrovo" 2>&1 >/dev/null)
rc=$?
set -e
[ "$rc" -ne 0 ] || { echo "FAIL: exit 0 without AUTO" >&2; exit 1; }
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || { echo "FAIL: not one line: $err" >&2; exit 1; }
case $err in *"no windows"*) ;; *) echo "FAIL: $err" >&2; exit 1 ;; esac
echo "ok: $err"
