#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, one 1280x1024 screen of 24 bits), so that tests that
# open windows can run side by side without drawing over each other. The server ends with the command.
# It offers no shared memory (MIT-SHM): a test that ends holding a window's image in a segment would
# leave the segment in the system's table, and once that is full, windows fall back to plain images.
set -u
folder=$(mktemp -d)
mkfifo "$folder/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -extension MIT-SHM 3>"$folder/display" >"$folder/server.log" 2>&1 &
server=$!
stop() {
  kill "$server" 2>/dev/null
  # A server that does not end within two seconds is ended for good.
  for _ in $(seq 20); do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$folder"
}
trap 'stop; exit 143' TERM INT
read -r number < "$folder/display"
if [ -z "${number:-}" ]; then
  echo "run-on-own-display: Xvfb did not start:" >&2
  cat "$folder/server.log" >&2
  stop
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
stop
exit $status
