# What the tests of the recipes for studies past one machine share: skipping where the
# tools are missing, a scratch folder removed at the end, free ports on loopback, waiting
# with a limit, and the one-piece study that the parts must summarize to.

# Skips the test, status 77, saying why.
skip() {
    echo "SKIPPED: $*"
    exit 77
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" > /dev/null 2>&1 || skip "$tool is not installed (${packages:?})"
    done
}

# Two free TCP ports on 127.0.0.1, as the kernel hands them out.
free_ports() {
    python3 -c '
import socket
sockets = [socket.socket() for _ in range(2)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in sockets))'
}

# Waits until the command succeeds, tried again every half second, for at most SECONDS:
# wait_for SECONDS COMMAND... (a function, or sh -c, for a test that reads the state anew).
wait_for() {
    local limit=$1
    shift
    local waited=0
    until "$@" > /dev/null 2>&1; do
        sleep 0.5
        waited=$((waited + 1))
        [ "$waited" -lt $((limit * 2)) ] || return 1
    done
}

# Ends the processes and waits until each is gone, for at most 10 seconds each.
stop_processes() {
    [ "$#" -gt 0 ] || return 0
    kill "$@" 2> /dev/null
    local pid
    for pid in "$@"; do
        wait_for 10 sh -c "! kill -0 $pid 2> /dev/null"
    done
}

# The summary of the study in one piece, without its last line, which tells the time:
# one_piece RUNS FIRST > FILE
one_piece() {
    tictactoe-lab study --runs "$1" --first "$2" | head -n -1
}
