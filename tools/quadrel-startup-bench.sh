#!/usr/bin/env bash
# Start-up of the real Quadrel until its window is mapped, timed from outside
# by farm-bench under Xvfb, warm (the first start is not counted), against
# "sleep 1": the ratio is start-up time over one second.
#   tools/quadrel-startup-bench.sh [build dir]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
if [ -z "${QUADREL_BENCH_INNER:-}" ]; then
    export QUADREL_BENCH_INNER=1
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
fi
root="$(mktemp -d /tmp/quadrel-startup.XXXXXX)"
trap 'rm -rf "$root"' EXIT
export HOME="$root" XDG_CONFIG_HOME="$root/.config" XDG_DATA_HOME="$root/.local/share" XDG_CACHE_HOME="$root/.cache"
export NORVIK_UPDATE_SERVERS="http://127.0.0.1:9"
cat > "$root/start.sh" <<SH
#!/bin/sh
"$build/host/Quadrel" > /dev/null 2>&1 &
pid=\$!
xdotool search --sync --onlyvisible --name '^Quadrel\$' > /dev/null
kill \$pid
wait \$pid 2> /dev/null
exit 0
SH
chmod +x "$root/start.sh"
farm-bench -n 5 --warmup 1 --vs 'sleep 1' -- "$root/start.sh"
