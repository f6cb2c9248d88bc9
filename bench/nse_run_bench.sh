#!/usr/bin/env bash
# The whole unattended NSE run on a day of 300,000 rows, against the plain work of the same day:
# fetching the same archive from the same loopback server with curl, unpacking it with unzip and one
# pass over its rows with awk. Run by hand (not by CI), on a release build:
#
#   bench/nse_run_bench.sh <build-dir> [runs]
#
# Each side runs `runs` times (default 11), in turn (run, yardstick, run, ...), so that a drift of the
# machine's speed touches both alike; the ratio is taken pair by pair and its median printed with the
# medians of both sides. The run is `ledrovo AUTO NSE EODONLY DOWNLOADONLY` on a copy of the program
# folder, the day set by faketime (only the date: the monotonic clock is the machine's), its ledger
# reset before each run so that each fetches the day again.
#
# The day's symbols come in the order of the exchange's files (by symbol); the loopback server answers
# without Nagle's wait.
#
# Measured (Release, 2 shared cores, 11 pairs, four sets): the run 0.48-0.59 s, the yardstick 0.33-0.48 s,
# ratio 1.2-1.55, about 1.45 when the machine was quiet (it was 0.64 s against 0.33 s, 1.81, before the
# CSV's fingerprint was taken on a second thread, the day's rows given their room at once and a row's
# fields found sixteen bytes at a time; 5.6 before the ledger kept a day's closes as one text). The
# target of 1.05 is not met: besides the plain work the run starts the charting program's stand-in and
# opens the ledger (a sixth of the run), writes the CSV unpacked and rewrites it into the old layout
# through a file of its own before converting it, computes the SHA-256 of the archive and of the CSV
# (a republished file is told by it), and keeps the closes of the 300,000 rows in the ledger (a sixth).
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-11}
rows=300000
day=2026-08-28
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

# The day: the real excerpt's rows over and over, each under a symbol of its own.
excerpt="$here/../tests/data/realdata/nse_udiff_excerpt/BhavCopy_NSE_CM_0_0_0_20260828_F_0000.head88.csv"
name=BhavCopy_NSE_CM_0_0_0_20260828_F_0000.csv
mkdir -p "$work/day" "$work/mirror/nsearchives.nseindia.com/content/cm"
awk -F, -v OFS=, -v rows="$rows" 'NR == 1 { print; next } { row[++n] = $0 }
    END { for (i = 1; i <= rows; ++i) { $0 = row[(i - 1) % n + 1]; $6 = i; $8 = sprintf("S%06d", i); print } }' \
    "$excerpt" >"$work/day/$name"
(cd "$work/day" && zip -q -X "$work/mirror/nsearchives.nseindia.com/content/cm/$name.zip" "$name")
echo "day file: $rows rows, $(stat -c %s "$work/day/$name") bytes, archive $(stat -c %s \
    "$work/mirror/nsearchives.nseindia.com/content/cm/$name.zip") bytes"

"$build/tests/mirror_server" "$work/mirror" "$work/port" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
mirror="http://127.0.0.1:$(cat "$work/port")"

# The program folder and its settings, as an installed program has them.
cp -a "$build/bin" "$work/prog"
mkdir -p "$work/config/ledrovo"
printf '%s\n' DefaultExchange=0 RetryUntil=18:00 >"$work/config/ledrovo/settings.ini"
export XDG_CONFIG_HOME="$work/config" LEDROVO_MIRROR="$mirror" FAKETIME_DONT_FAKE_MONOTONIC=1
run_once() {
    rm -f "$work/prog/ledger.db" "$work/prog/ledger.db-wal" "$work/prog/ledger.db-shm"
    local start end
    start=$(date +%s%N)
    faketime "$day 18:00:00" "$work/prog/ledrovo" AUTO NSE EODONLY DOWNLOADONLY >"$work/out" 2>&1 ||
        { cat "$work/out"; exit 1; }
    end=$(date +%s%N)
    grep -q "^28-08-2026....Completed$" "$work/out" || { cat "$work/out"; exit 1; }
    echo $(((end - start) / 1000))
}
yardstick_once() {
    rm -f "$work/y.zip" "$work/y.txt"
    local start end
    start=$(date +%s%N)
    curl -s -f -o "$work/y.zip" "$mirror/nsearchives.nseindia.com/content/cm/$name.zip"
    unzip -p "$work/y.zip" "$name" | awk -F, -v OFS=, '{ print $8, $1, $15, $16, $17, $18, $25 }' >"$work/y.txt"
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
run_once >/dev/null
yardstick_once >/dev/null
rows_written=$(($(wc -l <"$work/prog/NSEFiles/20260828.txt") - 1))
echo "import file: $rows_written rows"

: >"$work/pairs"
for _ in $(seq "$runs"); do
    echo "$(run_once) $(yardstick_once)" >>"$work/pairs"
done
awk '{ run[NR] = $1; yard[NR] = $2; ratio[NR] = $1 / $2 }
    function median(a, n,   i, j, t) {
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    END {
        printf "run       median %.3f s\n", median(run, NR) / 1e6
        printf "yardstick median %.3f s (curl + unzip + awk)\n", median(yard, NR) / 1e6
        printf "ratio     median %.3f (pair by pair, %d pairs)\n", median(ratio, NR), NR
    }' "$work/pairs"
