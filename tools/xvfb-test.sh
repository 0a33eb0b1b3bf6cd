#!/bin/sh
# Runs a test program on a display of its own: a fresh Xvfb on a free display
# number, with Mesa's software renderer, stopped again afterwards. Without
# Xvfb the program runs headless and its drawing tests skip.
if ! command -v Xvfb >/dev/null 2>&1; then
  QT_QPA_PLATFORM=offscreen exec "$@"
fi
dir=$(mktemp -d) || exit 2
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
# It writes its display number once it is ready: waited for up to a minute (a
# busy machine is only slower), and no longer once it has ended.
tries=0
while [ ! -s "$dir/display" ] && [ $tries -lt 600 ] && kill -0 "$server" 2>/dev/null; do
  sleep 0.1
  tries=$((tries + 1))
done
if [ ! -s "$dir/display" ]; then
  kill "$server" 2>/dev/null
  rm -rf "$dir"
  QT_QPA_PLATFORM=offscreen exec "$@"
fi
DISPLAY=":$(head -n 1 "$dir/display")" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
