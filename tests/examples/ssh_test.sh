#!/bin/bash
# The GNU parallel recipe as the repository keeps it, examples/study-on-hosts.sh, run over
# two ssh hosts on loopback, 127.0.0.1 and 127.0.0.2: an sshd of the test's own (its own
# configuration and host key, a key-only login made here, listening on those two
# addresses only), with the lab installed by make install on the hosts' path. One shard is
# stopped part way: summarize refuses the parts, naming it; the script run again makes it
# anew (--resume-failed), and the parts summarize to the study made in one piece.
# Usage: ssh_test.sh SOURCE_DIR BUILD_DIR. Status 77: skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script="$here/../../examples/study-on-hosts.sh"
packages="Debian's openssh-server, openssh-client, rsync and parallel"
# shellcheck source=cluster_helpers.sh
. "$here/cluster_helpers.sh"

source_dir=$(cd "${1:?usage: $0 SOURCE_DIR BUILD_DIR}" && pwd)
build_dir=$(cd "${2:?usage: $0 SOURCE_DIR BUILD_DIR}" && pwd)
# Each shard of 500 runs takes seconds on one thread, so that it is still under way when
# it is stopped a second after it began.
runs=${RUNS:-4000}
first=1767240000
require_tools ssh ssh-keygen rsync parallel python3 make
[ -x /usr/sbin/sshd ] || skip "/usr/sbin/sshd is not installed (${packages})"
# Without root, sshd would need a system folder of its own (/run/sshd) that only root makes.
[ "$(id -u)" = 0 ] || skip "sshd separates its privileges only as root"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ttt-ssh.XXXXXX")
chmod 700 "$scratch"
study=""
stop_hosts() {
    set +e
    [ -n "$study" ] && kill "$study" 2> /dev/null && wait "$study" 2> /dev/null
    pkill -f "^tictactoe-lab study --runs $runs --first $first " 2> /dev/null
    [ -f "$scratch/sshd.pid" ] && stop_processes "$(cat "$scratch/sshd.pid")"
    rm -rf "$scratch"
}
trap stop_hosts EXIT
trap 'exit 1' INT TERM

cd "$scratch"
# Not told what a make above this one was told (its CMAKE_ARGS would configure the build
# anew).
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source_dir" install BUILD_DIR="$build_dir" \
    CMAKE_ARGS= PREFIX="$scratch/remote" > install.log 2>&1 ||
    fail "make install: $(tail -5 install.log)"
export PATH="$scratch/remote/bin:$PATH"
ssh-keygen -q -t ed25519 -N "" -f host_key
ssh-keygen -q -t ed25519 -N "" -f login_key
cp login_key.pub authorized_keys
read -r port _ < <(free_ports)
mkdir -p /run/sshd
cat > sshd_config << CONF
ListenAddress 127.0.0.1:$port
ListenAddress 127.0.0.2:$port
HostKey $scratch/host_key
PidFile $scratch/sshd.pid
AuthorizedKeysFile $scratch/authorized_keys
# The scratch folder lies in a folder that every user may write, /tmp.
StrictModes no
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
SetEnv PATH=$scratch/remote/bin:/usr/local/bin:/usr/bin:/bin
CONF
/usr/sbin/sshd -f "$scratch/sshd_config" -E "$scratch/sshd.log"
for host in 127.0.0.1 127.0.0.2; do
    echo "[$host]:$port $(cat host_key.pub)" >> known_hosts
done
cat > ssh_config << CONF
Host 127.0.0.1 127.0.0.2
    Port $port
    IdentityFile $scratch/login_key
    IdentitiesOnly yes
    UserKnownHostsFile $scratch/known_hosts
    StrictHostKeyChecking yes
    BatchMode yes
CONF
export PARALLEL_SSH="ssh -F $scratch/ssh_config"
wait_for 10 $PARALLEL_SSH 127.0.0.2 true || fail "no login on 127.0.0.2: $(tail -5 sshd.log)"
[ "$($PARALLEL_SSH 127.0.0.1 command -v tictactoe-lab)" = "$scratch/remote/bin/tictactoe-lab" ] ||
    fail "the hosts' path does not lead to the lab installed"
echo "two ssh hosts on 127.0.0.1 and 127.0.0.2, port $port"

mkdir work
cd work
export RUNS=$runs FIRST=$first SHARDS=8 JOBS=1
# Shard 2 is stopped as Ctrl-C stops it, once it is under way.
"$script" 127.0.0.1,127.0.0.2 > first-pass.log 2>&1 &
study=$!
shard="^tictactoe-lab study --runs $runs --first $first --jobs 1 --shard 2/8 "
wait_for 120 pgrep -f "$shard" || fail "shard 2 never began: $(cat first-pass.log)"
sleep 1
pkill -INT -f "$shard" || fail "shard 2 ended within a second, before it could be stopped"
if wait "$study"; then
    fail "the script reported success with a shard stopped"
fi
study=""
if tictactoe-lab summarize part-*.csv > summary 2> refused; then
    fail "summarize took a stopped shard as whole"
fi
grep -q "shard 2 of 8" refused || fail "summarize: $(cat refused)"
echo "a shard stopped: $(head -1 refused)"

"$script" 127.0.0.1,127.0.0.2 > second-pass.log 2>&1 || fail "$(cat second-pass.log)"
[ "$(tail -n +2 shards.log | wc -l)" = 9 ] || fail "the joblog: $(cat shards.log)"
tictactoe-lab summarize part-*.csv | head -n -1 > summary
one_piece "$runs" "$first" > whole
cmp summary whole || fail "the parts do not summarize to the study in one piece"
[ -z "$(find ~/.parallel/tmp -mindepth 1 -maxdepth 1 -newer "$scratch/ssh_config" 2> /dev/null)" ] ||
    fail "--cleanup left the hosts' folders"
echo "8 of 8 parts, shard 2 made again, summarize to the study of $runs runs in one piece"
