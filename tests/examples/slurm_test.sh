#!/bin/bash
# The Slurm recipe as the repository keeps it, examples/study.sbatch, run on a one-node
# cluster on loopback that the test starts and tears down whatever happens: munge with its
# own key and socket, slurmctld and slurmd on 127.0.0.1 (proctrack/linuxproc, task/none,
# no accounting, EnforcePartLimits=ALL). A job array of 8 tasks makes a study of RUNS
# runs, one task cancelled: summarize refuses the parts, naming the missing shard; a re-run
# of that task completes them, and they summarize to the study made in one piece.
# Usage: slurm_test.sh BIN_DIR, the folder of tictactoe-lab. Status 77: skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script="$here/../../examples/study.sbatch"
packages="Debian's munge and slurm-wlm"
# shellcheck source=cluster_helpers.sh
. "$here/cluster_helpers.sh"

bin=$(cd "${1:?usage: $0 BIN_DIR}" && pwd)
export PATH="$bin:$PATH"
runs=${RUNS:-1600}
first=1767225600
require_tools munged munge slurmctld slurmd sbatch squeue scancel scontrol python3
[ "$(id -u)" = 0 ] || skip "slurmd starts the jobs of their users only as root"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ttt-slurm.XXXXXX")
chmod 711 "$scratch"
job=""
# Whether every task of the array has left the queue.
array_ended() {
    [ -z "$(squeue -h -j "$1" 2> /dev/null)" ]
}
stop_cluster() {
    set +e
    if [ -n "$job" ]; then
        scancel "$job" 2> /dev/null
        wait_for 30 array_ended "$job"
    fi
    local daemon
    local daemon pids=""
    for daemon in slurmd slurmctld munged; do
        [ -f "$scratch/$daemon.pid" ] && pids="$pids $(cat "$scratch/$daemon.pid")"
    done
    # Each daemon ends before its files go.
    # shellcheck disable=SC2086
    stop_processes $pids
    rm -rf "$scratch"
}
trap stop_cluster EXIT
trap 'exit 1' INT TERM

cd "$scratch"
head -c 1024 /dev/urandom > munge.key
chmod 600 munge.key
munged --force --socket="$scratch/munge.socket" --key-file="$scratch/munge.key" \
    --pid-file="$scratch/munged.pid" --log-file="$scratch/munged.log" \
    --seed-file="$scratch/munged.seed"
read -r controller_port node_port < <(free_ports)
cpus=$(nproc)
mkdir state spool work
cat > slurm.conf << CONF
ClusterName=ttt
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
AuthType=auth/munge
AuthInfo=socket=$scratch/munge.socket
CredType=cred/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
EnforcePartLimits=ALL
ReturnToService=2
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/slurmctld.log
SlurmdLogFile=$scratch/slurmd.log
NodeName=ttt1 NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=ttt Nodes=ttt1 Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$scratch/slurm.conf"
slurmctld -c
slurmd -N ttt1
wait_for 60 sh -c 'sinfo -h -o %T | grep -q idle' || fail "the node never became idle"
echo "a one-node cluster on 127.0.0.1:$controller_port with $cpus CPUs"

cd work
# More CPUs a task than the node has: refused at once, not left waiting for ever.
if sbatch --array=0-7 --cpus-per-task=$((cpus + 1)) "$script" 2> refused; then
    fail "an array that no node can run was accepted"
fi
grep -q "More processors requested than permitted" refused || fail "$(cat refused)"
echo "an array of --cpus-per-task $((cpus + 1)) is refused: $(cat refused)"

# 8 tasks, held until task 3 is cancelled, so that it never runs.
export RUNS=$runs FIRST=$first
job=$(sbatch --parsable --hold --array=0-7 --cpus-per-task=1 "$script")
scancel "${job}_3"
scontrol release "$job"
wait_for 600 array_ended "$job" || fail "the array did not end"
[ ! -e part-3.csv ] || fail "the cancelled task wrote its part"
if tictactoe-lab summarize part-*.csv > summary 2> refused; then
    fail "summarize took 7 parts of 8"
fi
grep -q "are missing, $((runs / 8)) runs: shard 3 of 8 (--shard 3/8)" refused ||
    fail "summarize: $(cat refused)"
echo "7 of 8 parts: $(head -1 refused)"

# The task made again, told the array's size that an array of one task cannot know.
job=$(SHARDS=8 sbatch --parsable --array=3 --cpus-per-task=1 "$script")
wait_for 600 array_ended "$job" || fail "the re-run did not end"
tictactoe-lab summarize part-*.csv | head -n -1 > summary
one_piece "$runs" "$first" > whole
cmp summary whole || fail "the parts do not summarize to the study in one piece"
echo "8 of 8 parts summarize to the study of $runs runs in one piece"
