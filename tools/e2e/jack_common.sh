# Sourced by the jalv tests: a private JACK server with the dummy driver (no audio device),
# started and stopped by the script, and the plug-in URI of a bundle.
#
# Sets: work (a temporary folder, removed at exit; its *.log files are shown when the script
# fails), pids (append the id of every JACK client the script starts), server_pid.

work=$(mktemp -d)
# A JACK server of our own: parallel runs and a user's JACK never meet it.
export JACK_DEFAULT_SERVER="quorrin-e2e-$$"
export JACK_NO_START_SERVER=1
pids=()
server_pid=""

stop() { # pid: TERM, wait up to 5 s, then KILL
    kill "$1" 2> /dev/null || return 0
    timeout 5 tail --pid="$1" -f /dev/null 2> /dev/null || kill -9 "$1" 2> /dev/null || true
}
cleanup() {
    local status=$?
    # Only the processes this script started, each by its id: clients, then the server,
    # which then removes its own shared memory.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop "${pids[i]}"; done
    [ -z "$server_pid" ] || stop "$server_pid"
    rm -rf /dev/shm/jack_*"$JACK_DEFAULT_SERVER"* 2> /dev/null || true
    if [ "$status" -ne 0 ]; then
        for log in "$work"/*.log; do echo "--- $(basename "$log")"; tail -n 20 "$log"; done
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# A command that fails and ends the script (set -e) says which it was.
set -o errtrace
trap 'echo "FAIL: $(basename "$0") line $LINENO: \"$BASH_COMMAND\" returned $?"' ERR

start_jack() { # sample rate, period
    jackd --name "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r "$1" -p "$2" > "$work/jackd.log" 2>&1 &
    server_pid=$!
    jack_wait --wait --timeout 15 > /dev/null 2>&1 || { echo "FAIL: JACK server did not start"; exit 1; }
}

# The plug-in URI in a bundle, with the bundle alone on LV2_PATH.
uri_in() { LV2_PATH=$(dirname "$1") lv2ls | head -n 1; }
