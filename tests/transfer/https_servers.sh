#!/usr/bin/env bash
# Runs a test program beside two loopback HTTPS servers with a certificate made here: nghttpd,
# which speaks HTTP/2 only, and a Python server that speaks HTTP/1.1 only. Both serve one file.
# The program gets
#   LEDROVO_TEST_H2_URL, LEDROVO_TEST_H1_URL   the file's address on each server
#   LEDROVO_TEST_FILE                          the file served (a Unix path)
#   LEDROVO_TEST_CA                            the servers' self-signed certificate (PEM)
# Usage: https_servers.sh <program> [args...]
set -euo pipefail
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1 \
    -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
mkdir "$work/docs"
head -c 300000 /dev/urandom >"$work/docs/day.zip"

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

h2_port=$(free_port)
nghttpd --address=127.0.0.1 --htdocs="$work/docs" "$h2_port" "$work/key.pem" "$work/cert.pem" \
    </dev/null >"$work/nghttpd.log" 2>&1 &
pids+=($!)
python3 - "$work" <<'EOF' >"$work/h1.log" 2>&1 &
import functools, http.server, os, ssl, sys
work = sys.argv[1]
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(f"{work}/cert.pem", f"{work}/key.pem")
context.set_alpn_protocols(["http/1.1"])
class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=f"{work}/docs"))
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(f"{work}/h1.port.tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(f"{work}/h1.port.tmp", f"{work}/h1.port")  # whole, or not there yet
server.serve_forever()
EOF
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/h1.port" ] && listening "$h2_port" && break
    sleep 0.05
done
listening "$h2_port" || fail "nghttpd did not start: $(cat "$work/nghttpd.log")"
[ -s "$work/h1.port" ] || fail "the HTTP/1.1 server did not start: $(cat "$work/h1.log")"

export LEDROVO_TEST_H2_URL="https://127.0.0.1:$h2_port/day.zip"
export LEDROVO_TEST_H1_URL="https://127.0.0.1:$(cat "$work/h1.port")/day.zip"
export LEDROVO_TEST_FILE="$work/docs/day.zip"
export LEDROVO_TEST_CA="$work/cert.pem"
"$@"
