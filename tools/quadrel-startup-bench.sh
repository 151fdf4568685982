#!/usr/bin/env bash
# Start-up of the real Quadrel until its window is mapped, timed from outside
# under Xvfb, warm (the first start is not counted), in turn with "sleep 1":
# the ratio is start-up time over one second, taken pair by pair.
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
# Wall seconds of one command (a monotonic clock around it).
wall() {
    python3 -c 'import subprocess, sys, time
t = time.monotonic(); subprocess.run(sys.argv[1:], check=True); print(f"{time.monotonic() - t:.4f}")' "$@"
}
runs="${QUADREL_BENCH_RUNS:-5}"
wall "$root/start.sh" > /dev/null
ratios=()
for _ in $(seq "$runs"); do
    a=$(wall "$root/start.sh")
    b=$(wall sleep 1)
    ratios+=("$(python3 -c "print(f'{$a / $b:.3f}')")")
    echo "start-up ${a} s, sleep 1: ${b} s"
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END { printf "ratio to 1 s: median %s (min %s, max %s)\n", r[int((NR + 1) / 2)], r[1], r[NR] }'

