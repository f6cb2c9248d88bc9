#!/usr/bin/env bash
# One unattended run, started as a scheduler would: no display, a fixed date, the exchanges'
# hosts mirrored on loopback with real files, the stand-in charting server beside the program.
# Usage: run_auto.sh <scenario> <bin-dir> <mirror_server> <realdata-dir> <fixtures-dir> <work-dir>
# With LEDROVO_E2E_PLATFORM=windows the program is the Windows build's ledrovo.exe, run under wine
# in $WINEPREFIX, its settings in the registry and the stand-in COM server from
# $LEDROVO_E2E_TOOLS; with LEDROVO_E2E_COMPARE=<work dir of the same scenario on Linux> the files
# it writes must be the same bytes as there. With LEDROVO_E2E_START=cmd the run is typed in cmd in
# the program folder ("ledrovo AUTO …"), which starts the console twin ledrovo.com. The program
# runs from a copy of <bin-dir>, or with LEDROVO_E2E_IN_PLACE=1 where it is (an installed one).
# Every unattended run must leave what it printed in ledrovo.log beside the data folders.
set -eEuo pipefail
# A step that fails names itself: set -e alone ends the run without a word.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
scenario=$1 bin=$2 mirror_server=$3 realdata=$4 fixtures=$5 work=$6
platform=${LEDROVO_E2E_PLATFORM:-linux}
run_dir=""  # where the program is started; its own folder is found from the executable
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/config/ledrovo" "$work/mirror" "$work/db" "$work/broker"
if [ "${LEDROVO_E2E_IN_PLACE:-}" = 1 ]; then
    prog=$(cd "$bin" && pwd)
else
    prog=$work/prog
    mkdir -p "$prog"
    cp -a "$bin/." "$prog/"
fi
export XDG_CONFIG_HOME="$work/config"
export LEDROVO_BROKER_DIR="$work/broker"
unset DISPLAY WAYLAND_DISPLAY
# A platform no window toolkit has: an unattended run must start none.
export QT_QPA_PLATFORM=nonexistent

if [ "$platform" = windows ]; then
    : "${WINEPREFIX:?}" "${LEDROVO_E2E_TOOLS:?}"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" NO_FAKE_STAT=1
    # Only the date is faked: wine's waits (a COM server's start among them) run on the monotonic
    # clock, and a faked one lets them time out at once.
    export FAKETIME_DONT_FAKE_MONOTONIC=1
    # One wine server for the whole scenario, started without the faked date.
    mkdir -p "$WINEPREFIX"
    wineserver -p60 </dev/null >/dev/null 2>&1 || true  # fails when one is running already
    wine cmd /c exit </dev/null >/dev/null 2>&1
    wine "$LEDROVO_E2E_TOOLS/Broker.exe" /RegServer </dev/null >/dev/null 2>&1
    # The windowed program and its console twin, told apart by the subsystem in their PE headers.
    pe_subsystem() {  # <file>: 2 for a windowed program, 3 for a console one
        local pe
        pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
        [ "$(od -An -c -j"$pe" -N2 "$1" 2>/dev/null | tr -d ' ')" = PE ] || return 0
        od -An -tu2 -j$((pe + 92)) -N2 "$1" | tr -d ' '
    }
    [ "$(pe_subsystem "$prog/ledrovo.exe")" = 2 ] || fail "ledrovo.exe is no windowed program"
    [ "$(pe_subsystem "$prog/ledrovo.com")" = 3 ] || fail "ledrovo.com is no console program"
    if [ "${LEDROVO_E2E_START:-}" = cmd ]; then
        exe=("wine" "cmd" "/c" "ledrovo")
        run_dir=$prog
    else
        exe=("wine" "$prog/ledrovo.exe")
    fi
    key='HKCU\Software\Ledrovo'
    clear_settings() { wine reg delete "$key" /f </dev/null >/dev/null 2>&1 || true; }
    setting() { wine reg add "$key" /v "$1" /t REG_SZ /d "$2" /f </dev/null >/dev/null 2>&1; }
    db=$(winepath -w "$work/db" 2>/dev/null)
else
    exe=("$prog/ledrovo")
    clear_settings() { : >"$XDG_CONFIG_HOME/ledrovo/settings.ini"; }
    setting() { printf '%s=%s\n' "$1" "$2" >>"$XDG_CONFIG_HOME/ledrovo/settings.ini"; }
    db=$work/db
fi

settings() {  # settings <default exchange>
    clear_settings
    setting DefaultExchange "$1"
    setting SwapBSECode 0
    setting OptionData 0
    for name in NSEDatabase BSEDatabase "F&ODatabase"; do setting "$name" "$db"; done
    # Every run starts at 18:00: today's file not there is late at once instead of waited for.
    setting RetryUntil 18:00
}
serve() {  # serve <file> <host/path>
    mkdir -p "$(dirname "$work/mirror/$2")"
    cp "$1" "$work/mirror/$2"
}
zipped() {  # zipped <source-file> <member-name> <zip-path>: a real archive made from a real file
    local tmp
    tmp=$(mktemp -d)
    cp "$1" "$tmp/$2"
    mkdir -p "$(dirname "$3")"
    (cd "$tmp" && zip -q -X "archive.zip" "$2")
    mv "$tmp/archive.zip" "$3"
    rm -rf "$tmp"
}
"$mirror_server" "$work/mirror" "$work/port" "$work/requests" >/dev/null 2>&1 &
server_pid=$!
user_server=""  # a charting server started here, as the user would have it open
broker_cleanup() {
    pkill -f "$prog/" 2>/dev/null || true
    if [ -n "$user_server" ]; then kill "$user_server" 2>/dev/null || true; fi
    kill "$server_pid" 2>/dev/null || true
}
trap broker_cleanup EXIT
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
export LEDROVO_MIRROR="http://127.0.0.1:$(cat "$work/port")"
# The exchange's list of symbol changes, which every unattended NSE run keeps fresh (a list made for
# these runs: no symbol of their files is in it).
serve "$fixtures/symbolchange.csv" "nsearchives.nseindia.com/content/equities/symbolchange.csv"

run() {  # run <fake date> <args...>: leaves the exit status in $rc; $kill_after ends it with SIGKILL
    local when=$1
    shift
    local limit=()
    [ -n "${kill_after:-}" ] && limit=(timeout -s KILL "$kill_after")
    if [ -n "$run_dir" ]; then
        case "$*" in *[\&\|\<\>^%\"]*) fail "cmd would read its own signs in: $*" ;; esac
    fi
    rc=0
    (
        [ -z "$run_dir" ] || cd "$run_dir"
        "${limit[@]}" faketime "$when 18:00:00" "${exe[@]}" "$@" </dev/null >"$work/stdout" 2>"$work/stderr"
    ) || rc=$?
    sed -i 's/\r$//' "$work/stdout" "$work/stderr"  # a Windows console writes CR LF
    echo "--- ledrovo $* at $when: exit $rc"
    cat "$work/stdout"
    sed 's/^/stderr: /' "$work/stderr"
    # A run ended by force may have printed a line it did not get to log.
    if [ "$1" = AUTO ] && [ -z "${kill_after:-}" ]; then logged "$when" "$*"; fi
}

logged() {  # logged <fake date> <command>: the run's lines and boxes are in ledrovo.log under its heading
    local log="$prog/ledrovo.log" section heading
    [ -f "$log" ] || fail "no ledrovo.log beside the data folders"
    section=$(awk '/^--- /{s = ""} {s = s $0 "\n"} END {printf "%s", s}' "$log")
    heading=$(printf '%s\n' "$section" | head -1)
    [[ "$heading" == "--- $1 18:00:"[0-5][0-9]" ledrovo $2" ]] || fail "ledrovo.log's heading: $heading"
    diff <(printf '%s\n' "$section" | tail -n +2 | sed '/^$/d' | sort) <(cat "$work/stdout" "$work/stderr" | sed '/^$/d' | sort) ||
        fail "ledrovo.log does not hold what the run printed"
}

quotes() { sqlite3 "$work/db/quotes.db" "$1"; }
ledger() { sqlite3 "$prog/ledger.db" "$1"; }
# The real NSE day of 23 March 2020 as the archive of another day of that month (dd).
nse_march_day() {
    local dd=$1 tmp
    tmp=$(mktemp -d)
    unzip -q -o "$realdata/nse_cm_legacy/cm23MAR2020bhav.csv.zip" -d "$tmp/real"
    sed "s/23-MAR-2020/$dd-MAR-2020/" "$tmp/real/cm23MAR2020bhav.csv" >"$tmp/cm${dd}MAR2020bhav.csv"
    mkdir -p "$work/mirror/nsearchives.nseindia.com/content/historical/EQUITIES/2020/MAR"
    (cd "$tmp" && zip -q -X archive.zip "cm${dd}MAR2020bhav.csv")
    mv "$tmp/archive.zip" "$work/mirror/nsearchives.nseindia.com/content/historical/EQUITIES/2020/MAR/cm${dd}MAR2020bhav.csv.zip"
    rm -rf "$tmp"
}

case $scenario in
nse_eod)
    settings 0
    serve "$realdata/nse_cm_legacy/cm23MAR2020bhav.csv.zip" \
        "nsearchives.nseindia.com/content/historical/EQUITIES/2020/MAR/cm23MAR2020bhav.csv.zip"
    run 2020-03-23 AUTO NSE EODONLY
    [ "$rc" -eq 0 ] || fail "exit $rc"
    grep -q "^23-03-2020....Completed" "$work/stdout" || fail "no completed line"
    grep -q "^\*\*\* Use Export2AmiBroker Option" "$work/stdout" || fail "no closing line"
    grep -q "^20MICRONS,23-MAR-2020,21.8,22.85,19,19.9,29446" "$prog/NSEFiles/20200323.txt" ||
        fail "import file"
    [ "$(quotes "select close, volume from quotes where ticker='20MICRONS' and date='2020-03-23'")" = "19.9|29446.0" ] ||
        fail "quote not in the database"
    # Every row of the import file is a quote of the database.
    rows=$(($(wc -l <"$prog/NSEFiles/20200323.txt") - 1))
    [ "$(quotes "select count(*) from quotes where date='2020-03-23'")" -eq "$rows" ] ||
        fail "the database does not hold all $rows quotes of the import file"
    ;;
bse_eod)
    settings 1
    zipped "$realdata/bse_eq/EQ080719.CSV" EQ080719.CSV "$work/mirror/www.bseindia.com/download/BhavCopy/Equity/EQ080719_CSV.ZIP"
    run 2019-07-08 AUTO BSE EODONLY DOWNLOADONLY
    [ "$rc" -eq 0 ] || fail "exit $rc"
    grep -q "^08-07-2019....Completed" "$work/stdout" || fail "no completed line"
    grep -q "^ABB LTD.    ,500002,08-Jul-2019,1543.00,1558.60,1457.65,1484.85,14648" "$prog/BSEFiles/20190708.txt" ||
        fail "import file"
    ;;
nse_eod_server_running)
    # A charting server the user had open before the run: the run imports into it and leaves it
    # running, unsaved: saving the user's own instance is the user's.
    settings 0
    serve "$realdata/nse_cm_legacy/cm23MAR2020bhav.csv.zip" \
        "nsearchives.nseindia.com/content/historical/EQUITIES/2020/MAR/cm23MAR2020bhav.csv.zip"
    if [ "$platform" = windows ]; then
        wine "$LEDROVO_E2E_TOOLS/Broker.exe" </dev/null >/dev/null 2>&1 &
        user_server=$!
    else
        "$prog/ledrovo-broker" --dir "$LEDROVO_BROKER_DIR" </dev/null >/dev/null 2>&1 &
        user_server=$!
    fi
    sleep 1  # the server registers itself before it answers
    run 2020-03-23 AUTO NSE EODONLY
    [ "$rc" -eq 0 ] || fail "exit $rc"
    kill -0 "$user_server" 2>/dev/null || fail "the server the user had open was ended"
    if [ -e "$work/db/quotes.db" ]; then
        [ "$(quotes "select count(*) from quotes where date='2020-03-23'")" -eq 0 ] ||
            fail "the user's own instance was saved"
    fi
    ;;
bse_indices)
    settings 1
    setting "^BSESN" SENSEX
    # BSE's index summary file of the day, made for this test (no copy of one was kept): the
    # header by its column names, the Sensex's real values of 17 March 2020.
    mkdir -p "$work/mirror/www.bseindia.com/bsedata/Index_Bhavcopy"
    printf '%s\r\n' "IndexName,OpenPrice,HighPrice,LowPrice,ClosePrice" \
        "S&P BSE 100,9390.12,9502.33,9011.7,9067.6" \
        "S&P BSE SENSEX,31611.57,32047.98,30394.94,30579.09" \
        >"$work/mirror/www.bseindia.com/bsedata/Index_Bhavcopy/INDEXSummary_17032020.csv"
    run 2020-03-17 AUTO BSE INDICESONLY DOWNLOADONLY
    [ "$rc" -eq 0 ] || fail "exit $rc"
    grep -q "17-03-2020" "$work/stdout" && fail "a date line in an indices-only run"
    grep -q "^Completed Downloading for : SENSEX" "$work/stdout" || fail "no index line"
    grep -q "^\*\*\* Use Export2AmiBroker Option" "$work/stdout" || fail "no closing line"
    grep -q "^SENSEX,17032020,31611.57,32047.98,30394.94,30579.09,00"$'\r'"\$" "$prog/BSEFiles/index.csv" ||
        fail "index quotes not written"
    ;;
nse_holiday)
    # Republic Day 2024, a Friday the exchange lists as a trading holiday.
    settings 0
    setting "S&P CNX NIFTY" NIFTY
    # No list to be had: the day is fetched, is missing and fails the run, as ever.
    run 2024-01-26 AUTO NSE EODONLY DOWNLOADONLY
    [ "$rc" -ne 0 ] || fail "a missing date exited 0"
    grep -q "^26-01-2024....Error!" "$work/stdout" || fail "no error line"
    # The site's page and the list behind it, made for this test in the exchange's form.
    mkdir -p "$work/mirror/www.nseindia.com/api"
    echo "<html><body>home</body></html>" >"$work/mirror/www.nseindia.com/index.html"
    printf '%s' '{"CM":[{"tradingDate":"26-Jan-2024","weekDay":"Friday","description":"Republic Day","Sr_no":1},' \
        '{"tradingDate":"08-Mar-2024","weekDay":"Friday","description":"Mahashivratri","Sr_no":2}],' \
        '"FO":[{"tradingDate":"26-Jan-2024","weekDay":"Friday","description":"Republic Day","Sr_no":1}]}' \
        >"$work/mirror/www.nseindia.com/api/holiday-master?type=trading"
    : >"$work/requests"
    # The scheduled run as cron starts it: day file, index quotes and the import.
    run 2024-01-26 AUTO NSE
    [ "$rc" -eq 0 ] || fail "exit $rc on a listed holiday"
    grep -q "^26-01-2024....Holiday" "$work/stdout" || fail "no holiday line"
    grep -q "^\*\*\* Use Export2AmiBroker Option" "$work/stdout" || fail "no closing line"
    grep -qx "/www.nseindia.com/" "$work/requests" || fail "the site's page not asked"
    grep -qx "/www.nseindia.com/api/holiday-master?type=trading" "$work/requests" || fail "the list not asked"
    grep -qi "26JAN2024\|26012024" "$work/requests" && fail "a file of the holiday was asked for"
    [ -s "$prog/NSEFiles/holidays-2024.json" ] || fail "the list not kept"
    ;;
fo_eod)
    settings 0
    zipped "$fixtures/fo23MAR2020bhav.csv" fo23MAR2020bhav.csv \
        "$work/mirror/nsearchives.nseindia.com/content/historical/DERIVATIVES/2020/MAR/fo23MAR2020bhav.csv.zip"
    serve "$realdata/fo_mktlots/fo_mktlots.csv" "nsearchives.nseindia.com/content/fo/fo_mktlots.csv"
    run 2020-03-23 AUTO F\&O EODONLY DOWNLOADONLY
    [ "$rc" -eq 0 ] || fail "exit $rc"
    [ -s "$prog/F&OFiles/20200323.txt" ] || fail "no F&O import file"
    [ -e "$work/db/quotes.db" ] && fail "exported though DOWNLOADONLY"
    ;;
export_only_download_only)
    settings 0
    run 2020-03-23 AUTO NSE EXPORTONLY DOWNLOADONLY
    [ "$rc" -eq 0 ] || fail "exit $rc"
    [ -s "$work/stdout" ] && fail "a download happened"
    ;;
missing_date)
    settings 0
    run 2020-03-24 AUTO NSE EODONLY DOWNLOADONLY
    [ "$rc" -eq 3 ] || fail "today's missing file exited $rc, not 3 (late)"
    grep -q "^24-03-2020....Error! not published by 18:00$" "$work/stdout" || fail "no error line"
    ;;
nse_common_layout)
    # Today's files: the common layout for the day, the daily closing file for the index quotes.
    settings 0
    setting "S&P CNX NIFTY" NIFTY
    name=BhavCopy_NSE_CM_0_0_0_20260828_F_0000.csv
    zipped "$realdata/nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv" "$name" \
        "$work/mirror/nsearchives.nseindia.com/content/cm/$name.zip"
    serve "$realdata/nse_index/ind_close_all_01092026.csv" \
        "nsearchives.nseindia.com/content/indices/ind_close_all_01092026.csv"
    run 2026-08-28 AUTO NSE EODONLY DOWNLOADONLY
    [ "$rc" -eq 0 ] || fail "exit $rc"
    grep -q "^28-08-2026....Completed" "$work/stdout" || fail "no completed line"
    grep -q "^20MICRONS,28-AUG-2026,217.34,224.87,217.00,222.00,241206," "$prog/NSEFiles/20260828.txt" ||
        fail "import file"
    run 2026-09-01 AUTO NSE INDICESONLY DOWNLOADONLY
    [ "$rc" -eq 0 ] || fail "exit $rc"
    grep -q "^Completed Downloading for : NIFTY" "$work/stdout" || fail "no index line"
    grep -q "^NIFTY,01092026,24077.55,24143.15,23952.55,24055.8,334207690" "$prog/NSEFiles/index.csv" ||
        fail "index quotes"
    ;;
nse_catch_up)
    # Monday's session is fetched; the machine is off until Friday, whose run fetches the three
    # sessions missed and Friday's, imports them all and records them in the ledger.
    settings 0
    nse_march_day 23
    run 2020-03-23 AUTO NSE EODONLY
    [ "$rc" -eq 0 ] || fail "exit $rc on Monday"
    for dd in 24 25 26 27; do nse_march_day $dd; done
    run 2020-03-27 AUTO NSE EODONLY
    [ "$rc" -eq 0 ] || fail "exit $rc on Friday"
    [ "$(grep -c '^2[4-7]-03-2020....Completed$' "$work/stdout")" -eq 4 ] || fail "not four dates caught up"
    for dd in 24 25 26 27; do
        [ -s "$prog/NSEFiles/202003$dd.txt" ] || fail "no import file of $dd March"
        [ "$(quotes "select count(*) from quotes where date='2020-03-$dd'")" -gt 1000 ] || fail "$dd March not imported"
    done
    [ "$(ledger "select count(*) from dates where exchange='NSE' and outcome='completed'")" -eq 5 ] ||
        fail "the ledger lacks a completed date"
    [ "$(ledger "select rows from files where date='2020-03-25'")" -eq "$(($(wc -l <"$prog/NSEFiles/20200325.txt") - 1))" ] ||
        fail "the ledger's rows are not the import file's"
    # Every session since the first one fetched is there; the Friday before is not.
    run 2020-03-27 LEDGER NSE 23-03-2020 27-03-2020
    [ "$rc" -eq 0 ] || fail "LEDGER exit $rc with nothing missing"
    grep -q "^23-03-2020  completed  1613 rows  from nse-equity 1$" "$work/stdout" || fail "no ledger line of 23 March"
    grep -q "^No trading session missing$" "$work/stdout" || fail "LEDGER's summary"
    run 2020-03-27 LEDGER NSE 20-03-2020 27-03-2020
    [ "$rc" -eq 1 ] || fail "LEDGER exit $rc with 20 March missing"
    grep -q "^Trading sessions not completed: 20-03-2020$" "$work/stdout" || fail "the missing session not named"
    ;;
nse_source_fallback)
    # Tuesday's archive is gone from the archives host; the exchange's reports service, the second
    # source of the shipped table, still has it. Wednesday's run catches Tuesday up from there.
    settings 0
    nse_march_day 23
    run 2020-03-23 AUTO NSE EODONLY DOWNLOADONLY
    [ "$rc" -eq 0 ] || fail "exit $rc on Monday"
    # The second source's address for 24 March, as the shipped table writes it.
    reports=$(sed -n '/^\[nse-equity\]/,/^\[/{s/^2=https:\/\///p}' "$prog/sources.ini" |
        sed 's/{date:DD-Mon-YYYY}/24-Mar-2020/')
    case $reports in www.nseindia.com/api/reports\?*) ;; *) fail "no second source in sources.ini: $reports" ;; esac
    nse_march_day 24
    mkdir -p "$work/mirror/www.nseindia.com/api"
    mv "$work/mirror/nsearchives.nseindia.com/content/historical/EQUITIES/2020/MAR/cm24MAR2020bhav.csv.zip" \
        "$work/mirror/$reports"
    nse_march_day 25
    : >"$work/requests"
    run 2020-03-25 AUTO NSE EODONLY DOWNLOADONLY
    [ "$rc" -eq 0 ] || fail "exit $rc"
    [ "$(cat "$work/stdout")" = "24-03-2020....from nse-equity 2 (nse-equity 1: HTTP 404)
24-03-2020....Completed
25-03-2020....Completed
*** Use Export2AmiBroker Option to Export Downloaded Data" ] || fail "the run's lines"
    [ "$(grep -c "cm24MAR2020bhav" "$work/requests")" -eq 1 ] || fail "the first source not asked once"
    [ -s "$prog/NSEFiles/20200324.txt" ] || fail "no import file of 24 March"
    cmp -s "$prog/NSEFiles/20200324.txt" <(sed 's/25-MAR-2020/24-MAR-2020/' "$prog/NSEFiles/20200325.txt") ||
        fail "24 March's import file is not the day's"
    [ "$(ledger "select source from files where date='2020-03-24' and address like '%/api/reports?%'")" = "nse-equity 2" ] ||
        fail "the ledger does not name the second source"
    run 2020-03-25 LEDGER NSE 23-03-2020 25-03-2020
    grep -q "^24-03-2020  completed  1613 rows  from nse-equity 2$" "$work/stdout" || fail "LEDGER's line of 24 March"
    ;;
nse_killed_between_dates)
    # A run ended by force while it fetches its second date leaves the first recorded and nothing
    # of the second; the next run fetches the second.
    settings 0
    nse_march_day 23
    run 2020-03-23 AUTO NSE EODONLY DOWNLOADONLY
    nse_march_day 24
    mkdir -p "$work/mirror/nsearchives.nseindia.com/content/historical/EQUITIES/2020/MAR"
    : >"$work/mirror/nsearchives.nseindia.com/content/historical/EQUITIES/2020/MAR/cm25MAR2020bhav.csv.zip.stall"
    kill_after=6 run 2020-03-25 AUTO NSE EODONLY DOWNLOADONLY
    [ "$rc" -eq 137 ] || fail "the run was not killed (exit $rc)"
    [ "$(ledger "select count(*) from dates where date='2020-03-24' and outcome='completed'")" -eq 1 ] ||
        fail "24 March not recorded"
    [ "$(ledger "select count(*) from dates where date='2020-03-25'")" -eq 0 ] || fail "a row of the unfinished date"
    [ -e "$prog/NSEFiles/20200325.txt" ] && fail "an import file of the unfinished date"
    rm "$work/mirror/nsearchives.nseindia.com/content/historical/EQUITIES/2020/MAR/cm25MAR2020bhav.csv.zip.stall"
    nse_march_day 25
    run 2020-03-25 AUTO NSE EODONLY DOWNLOADONLY
    [ "$rc" -eq 0 ] || fail "exit $rc"
    [ "$(cat "$work/stdout")" = "25-03-2020....Completed"$'\n'"*** Use Export2AmiBroker Option to Export Downloaded Data" ] ||
        fail "the next run did not fetch 25 March alone"
    [ "$(ledger "select outcome from dates where date='2020-03-25'")" = completed ] || fail "25 March not recorded"
    ;;
*) fail "unknown scenario $scenario" ;;
esac

# The same import and index files, byte for byte, as the same scenario wrote on Linux.
if [ -n "${LEDROVO_E2E_COMPARE:-}" ]; then
    for folder in NSEFiles BSEFiles "F&OFiles"; do
        for file in "$LEDROVO_E2E_COMPARE/prog/$folder"/*; do
            [ -f "$file" ] || continue
            name=$(basename "$file")
            cmp -s "$file" "$prog/$folder/$name" || fail "$folder/$name differs from the Linux build's"
            echo "same bytes: $folder/$name"
        done
    done
fi
echo "PASS $scenario"
