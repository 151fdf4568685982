#!/usr/bin/env bash
# Runs the host's JACK tests against a JACK server of their own on the dummy
# driver (no sound card), then stops it.
#   tools/quadrel-jack-test.sh <quadrel_tests binary>
set -euo pipefail
tests="$1"
export JACK_DEFAULT_SERVER="quadrel-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -d dummy -r 48000 -p 256 > /tmp/"$JACK_DEFAULT_SERVER".log 2>&1 &
jack=$!
trap 'kill $jack 2> /dev/null; wait $jack 2> /dev/null; rm -f /tmp/"$JACK_DEFAULT_SERVER".log' EXIT
# Ready when a client can connect (the server's log says nothing that tells).
# Each look is a client of its own: one that meets the server half started
# may fail or even crash (jack_wait's own waiting mode does), so the look is
# repeated, for up to 30 s.
ready=false
for i in $(seq 1 300); do
    if [ "$(jack_wait --server "$JACK_DEFAULT_SERVER" --check 2> /dev/null)" = running ]; then
        ready=true
        break
    fi
    sleep 0.1
done
if ! $ready; then
    echo "the JACK server did not come up:" >&2
    cat /tmp/"$JACK_DEFAULT_SERVER".log >&2
    exit 1
fi
QUADREL_JACK_TEST=1 "$tests" --gtest_filter='JackDummy.*'
