#!/usr/bin/env bash
# Installs what is missing, builds, prepares the working directory run/ and starts
# the local stand-in site beside the program. Under Xvfb when there is no display.
# The program reaches the stand-ins over TLS only: the site and the storage service
# on the stand-in's HTTPS port, the update server with explicit TLS required; the
# run folder trusts the two stand-ins' certificate authorities.
set -euo pipefail
cd "$(dirname "$0")"
top="$(pwd)"
./scripts/bootstrap
./scripts/build build-run -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF -DCMAKE_UNITY_BUILD=ON

site_port="${VELMORA_SITE_PORT:-8765}"
site_tls_port="${VELMORA_SITE_TLS_PORT:-8766}"
demo_member="demo@velmora.test"
demo_password="velmora-demo"
workdir="$top/run"
./scripts/prepare-workdir "$top/build-run" "$workdir" "$site_tls_port"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM

if [ -x build-run/tools/devsite/velmora-devsite ]; then
  build-run/tools/devsite/velmora-devsite --port "$site_port" --tls-port "$site_tls_port" \
    --data "$workdir/devsite-data" \
    --member "$demo_member:$demo_password" > "$workdir/devsite.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q '^listening with TLS on' "$workdir/devsite.log" && break
    kill -0 "${pids[0]}" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^listening with TLS on' "$workdir/devsite.log"; then
    echo "run.sh: the stand-in site did not start:" >&2
    cat "$workdir/devsite.log" >&2
    echo "(another program may hold port $site_port or $site_tls_port;" \
      "set VELMORA_SITE_PORT or VELMORA_SITE_TLS_PORT to use another)" >&2
    exit 1
  fi
  echo "stand-in site: https://127.0.0.1:$site_tls_port/ and http://127.0.0.1:$site_port/  (log: run/devsite.log)"
  echo "               its certificate authority: run/devsite-data/tls/ca.pem"
  echo "demo member:   $demo_member   password: $demo_password"
fi

# The FTP stand-in for the update server, offering new stickers under update/element/.
ftp_port="${VELMORA_FTP_PORT:-2121}"
ftp_user="velmora"
ftp_password="velmora-update"
ftp_root="$workdir/ftp-root"
mkdir -p "$ftp_root/update/element"
cp build-run/resources/update-element/*.png "$ftp_root/update/element/" 2>/dev/null || true
start_ftp() {
  /usr/bin/python3 tools/ftpstandin/ftpstandin.py --root "$ftp_root" --user "$ftp_user" \
    --password "$ftp_password" --port "$1" --tls-dir "$workdir/ftp-tls" --require-tls \
    > "$workdir/ftp.log" 2>&1 &
  ftp_pid=$!
  for _ in $(seq 100); do
    [ -s "$workdir/ftp.log" ] && head -n 1 "$workdir/ftp.log" | grep -q '^[0-9][0-9]*$' && return 0
    kill -0 "$ftp_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Another program may hold the usual port: then any free one will do.
if start_ftp "$ftp_port" || start_ftp 0; then
  pids+=("$ftp_pid")
  ftp_port="$(head -n 1 "$workdir/ftp.log")"
  set_server_key() {
    if grep -qi "^$1=" "$workdir/system.ini"; then
      sed -i "s|^$1=.*|$1=$2|I" "$workdir/system.ini"
    else
      sed -i "/^\[server\]/a $1=$2" "$workdir/system.ini"
    fi
  }
  set_server_key updateHost "ftps://127.0.0.1:$ftp_port"
  set_server_key caCertificates "devsite-data/tls/ca.pem;ftp-tls/ca.pem"
  set_server_key updateUser "$ftp_user"
  set_server_key updatePassword "$ftp_password"
  echo "update server: ftp://127.0.0.1:$ftp_port/ with explicit TLS required  (log: run/ftp.log)"
else
  echo "run.sh: the FTP stand-in did not start (updates will fail):" >&2
  cat "$workdir/ftp.log" >&2
fi

cd "$workdir"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display found: running the program under Xvfb (xvfb-run)"
  xvfb-run -a -s "-screen 0 1280x800x24" "$top/build-run/velmora" --workdir "$workdir" "$@"
else
  "$top/build-run/velmora" --workdir "$workdir" "$@"
fi
