#!/usr/bin/env bash
# Installs what is missing, builds, prepares the working directory run/ and starts
# the local stand-in site beside the program. Under Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")"
top="$(pwd)"
./scripts/bootstrap
./scripts/build build-run -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF

site_port="${VELMORA_SITE_PORT:-8765}"
demo_member="demo@velmora.test"
demo_password="velmora-demo"
workdir="$top/run"
./scripts/prepare-workdir "$top/build-run" "$workdir" "$site_port"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT INT TERM

if [ -x build-run/tools/devsite/velmora-devsite ]; then
  build-run/tools/devsite/velmora-devsite --port "$site_port" --data "$workdir/devsite-data" \
    --member "$demo_member:$demo_password" > "$workdir/devsite.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q '^listening on' "$workdir/devsite.log" && break
    kill -0 "${pids[0]}" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^listening on' "$workdir/devsite.log"; then
    echo "run.sh: the stand-in site did not start:" >&2
    cat "$workdir/devsite.log" >&2
    echo "(another program may hold port $site_port; set VELMORA_SITE_PORT to use another)" >&2
    exit 1
  fi
  echo "stand-in site: http://127.0.0.1:$site_port/  (log: run/devsite.log)"
  echo "demo member:   $demo_member   password: $demo_password"
fi

cd "$workdir"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "no display found: running the program under Xvfb (xvfb-run)"
  xvfb-run -a -s "-screen 0 1280x800x24" "$top/build-run/velmora" "$@"
else
  "$top/build-run/velmora" "$@"
fi
