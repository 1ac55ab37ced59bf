#!/bin/bash
# A study as a Slurm job array, one task a shard: the array index is K and the array's
# size N of --shard K/N, so that N is written once, in --array. Each task writes
# part-K.csv into the folder it was submitted from; once every task has ended,
#     tictactoe-lab summarize part-*.csv
# summarizes the parts, and names any shard that is missing (a task that failed or was
# cancelled), to be made again as an array of that one task, told the whole array's size:
#     SHARDS=32 sbatch --array=K study.sbatch
# RUNS and FIRST, in the environment of sbatch, choose the study (sbatch exports it);
# --cpus-per-task must not exceed a node's CPUs.
#SBATCH --job-name=ttt-study
#SBATCH --array=0-31
#SBATCH --cpus-per-task=16
#SBATCH --output=part-%a.log
set -euo pipefail
tictactoe-lab study --runs "${RUNS:-1000000}" --first "${FIRST:-1767225600}" \
    --jobs "$SLURM_CPUS_PER_TASK" \
    --shard "$SLURM_ARRAY_TASK_ID/${SHARDS:-$SLURM_ARRAY_TASK_COUNT}" \
    --csv "part-$SLURM_ARRAY_TASK_ID.csv"
