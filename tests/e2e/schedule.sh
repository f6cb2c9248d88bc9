#!/usr/bin/env bash
# ledrovo SCHEDULE and UNSCHEDULE as a user types them, from a copy of the program folder at a path
# with a blank. On Linux HOME is a folder of the test and systemctl and crontab are fakes first on
# PATH that record what they are asked, so the machine's own timers and crontab are never touched;
# the units made are read by systemd-analyze where it is installed. With
# LEDROVO_E2E_PLATFORM=windows the console twin runs under wine in $WINEPREFIX, whose Task
# Scheduler keeps the task (wine's keeps the definition's registration info, not its trigger or
# action, and starts nothing).
# Usage: schedule.sh <bin-dir> <work-dir>
set -eEuo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
bin=$1 work=$2
platform=${LEDROVO_E2E_PLATFORM:-linux}
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
prog="$work/my programs/Ledrovo"
mkdir -p "$prog"
cp -a "$bin/." "$prog/"

run() {  # run <args...>: leaves the exit status in $rc, the output in $work/stdout and $work/stderr
    rc=0
    "${exe[@]}" "$@" </dev/null >"$work/stdout" 2>"$work/stderr" || rc=$?
    sed -i 's/\r$//' "$work/stdout" "$work/stderr"
    echo "--- ledrovo $*: exit $rc"
    cat "$work/stdout"
    sed 's/^/stderr: /' "$work/stderr"
}

refused() {  # refused <args...>: a command line that makes no task
    run "$@"
    [ "$rc" -eq 2 ] || fail "exit $rc for: $*"
    grep -q "^ledrovo SCHEDULE <NSE|BSE|F&O> HH:MM" "$work/stderr" || fail "no usage line for: $*"
}

if [ "$platform" = windows ]; then
    : "${WINEPREFIX:?}"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
    mkdir -p "$WINEPREFIX"
    wineserver -p60 </dev/null >/dev/null 2>&1 || true  # fails when one is running already
    wine cmd /c exit </dev/null >/dev/null 2>&1
    exe=(wine "$prog/ledrovo.com")
    tasks="$WINEPREFIX/drive_c/windows/system32/tasks"
    winprog=$(winepath -w "$prog" 2>/dev/null)

    refused SCHEDULE "F&O" 19:30 EODONLY "&" calc
    run SCHEDULE "F&O" 19:30 EODONLY
    [ "$rc" -eq 0 ] || fail "SCHEDULE exit $rc"
    # The windowed program, which opens no console window, with its path quoted.
    grep -qF "runs: \"$winprog\\ledrovo.exe\" AUTO F&O EODONLY" "$work/stdout" || fail "what runs is not said"
    grep -q '"Ledrovo FO"' "$work/stdout" || fail "the task is not named"
    [ -f "$tasks/Ledrovo FO" ] || fail "Task Scheduler has no task Ledrovo FO"
    # Some wine versions write the description's "&" as it is, others as "&amp;".
    described() { grep -qF "$1" "$tasks/Ledrovo FO" || grep -qF "$2" "$tasks/Ledrovo FO"; }
    described "AUTO F&O EODONLY on weekdays at 19:30" "AUTO F&amp;O EODONLY on weekdays at 19:30" ||
        fail "the task is not ours"
    # Made again, the task is replaced.
    run SCHEDULE "F&O" 06:05 EODONLY DOWNLOADONLY
    [ "$rc" -eq 0 ] || fail "SCHEDULE again: exit $rc"
    described "AUTO F&O EODONLY DOWNLOADONLY on weekdays at 06:05" \
        "AUTO F&amp;O EODONLY DOWNLOADONLY on weekdays at 06:05" || fail "not replaced"
    run UNSCHEDULE "F&O"
    [ "$rc" -eq 0 ] || fail "UNSCHEDULE exit $rc"
    [ ! -e "$tasks/Ledrovo FO" ] || fail "the task is still there"
    run UNSCHEDULE "F&O"
    [ "$rc" -eq 0 ] || fail "UNSCHEDULE of nothing: exit $rc"
    grep -q "^Nothing to remove" "$work/stdout" || fail "nothing removed is not said"
    echo "PASS schedule (windows)"
    exit 0
fi

# The fakes: systemctl answers when $work/systemd exists; crontab keeps the user's table in a file.
mkdir -p "$work/bin" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/bin/systemctl" <<EOF
#!/bin/sh
echo "\$*" >>"$work/systemctl.calls"
[ -e "$work/systemd" ]
EOF
cat >"$work/bin/crontab" <<EOF
#!/bin/sh
case "\$1" in
-l) [ -e "$work/crontab" ] || { echo "no crontab for \$(id -un)" >&2; exit 1; }; cat "$work/crontab" ;;
-) cat >"$work/crontab" ;;
*) exit 2 ;;
esac
EOF
chmod +x "$work/bin/systemctl" "$work/bin/crontab"
export HOME="$work/home" PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work/runtime"
unset XDG_CONFIG_HOME
exe=("$prog/ledrovo")
units="$HOME/.config/systemd/user"

refused SCHEDULE NSE 19:00 "EODONLY;reboot"
refused SCHEDULE NSE 25:00
refused UNSCHEDULE MCX
[ ! -e "$work/systemctl.calls" ] || fail "a command line that was refused reached systemctl"

# With a systemd user instance: a timer.
touch "$work/systemd"
printf '%s\n' "0 3 * * * backup" >"$work/crontab"
run SCHEDULE "F&O" 19:30 EODONLY
[ "$rc" -eq 0 ] || fail "SCHEDULE exit $rc"
grep -q "ledrovo-FO.timer" "$work/stdout" || fail "the timer is not named"
grep -qxF "ExecStart=\"$prog/ledrovo\" AUTO F&O EODONLY" "$units/ledrovo-FO.service" || fail "ExecStart"
grep -qx "OnCalendar=Mon..Fri 19:30" "$units/ledrovo-FO.timer" || fail "OnCalendar"
grep -qx "Persistent=true" "$units/ledrovo-FO.timer" || fail "not persistent"
grep -qx -- "--user enable ledrovo-FO.timer" "$work/systemctl.calls" || fail "the timer was not enabled"
if command -v systemd-analyze >/dev/null; then
    systemd-analyze --user verify "$units/ledrovo-FO.timer" "$units/ledrovo-FO.service" ||
        fail "systemd-analyze refuses the units"
    echo "systemd-analyze: the units verify"
else
    echo "SKIP: systemd-analyze is not installed (Debian package systemd): the units were not verified"
fi
run UNSCHEDULE "F&O"
[ "$rc" -eq 0 ] || fail "UNSCHEDULE exit $rc"
[ ! -e "$units/ledrovo-FO.timer" ] && [ ! -e "$units/ledrovo-FO.service" ] || fail "the units are still there"
grep -qx -- "--user disable --now ledrovo-FO.timer" "$work/systemctl.calls" || fail "the timer was not stopped"

# Without: a crontab line beside the user's own.
rm "$work/systemd"
run SCHEDULE NSE 06:15 EODONLY DOWNLOADONLY
[ "$rc" -eq 0 ] || fail "SCHEDULE exit $rc"
[ "$(head -1 "$work/crontab")" = "0 3 * * * backup" ] || fail "the user's line was changed"
grep -qxF "15 6 * * 1-5 '$prog/ledrovo' AUTO NSE EODONLY DOWNLOADONLY >/dev/null 2>&1 # ledrovo-NSE" \
    "$work/crontab" || fail "no crontab line of ours"
grep -qF "# ledrovo-NSE" "$work/stdout" || fail "the crontab line is not shown"
run UNSCHEDULE NSE
[ "$rc" -eq 0 ] || fail "UNSCHEDULE exit $rc"
[ "$(cat "$work/crontab")" = "0 3 * * * backup" ] || fail "the crontab is not the user's again"
echo "PASS schedule"
