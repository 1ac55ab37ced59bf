#!/bin/bash
# A study in SHARDS parts made over ssh hosts by GNU parallel, one part at a time on each
# host, each part brought back as part-K.csv into the current folder. Every host needs
# tictactoe-lab on its path and rsync. Each part is made on its host in a folder of its
# own (--workdir ...: under ~/.parallel/tmp), which --cleanup removes once the part is
# back; so a host that shares this folder, this machine among them, loses nothing.
# Usage: study-on-hosts.sh HOST[,HOST...]
# RUNS, FIRST, SHARDS and JOBS (the runs at once on each host) choose the study. The
# joblog shards.log records each part; run the script again to make only the parts that
# failed or never ran (--resume-failed), and remove it before another study. Then:
#     tictactoe-lab summarize part-*.csv
set -euo pipefail
hosts=${1:?"usage: $0 HOST[,HOST...]"}
runs=${RUNS:-1000000}
first=${FIRST:-1767225600}
shards=${SHARDS:-32}
jobs=${JOBS:-16}
parallel --will-cite -j 1 --sshlogin "$hosts" --joblog shards.log --resume-failed \
    --workdir ... --return part-{}.csv --cleanup \
    tictactoe-lab study --runs "$runs" --first "$first" --jobs "$jobs" \
    --shard "{}/$shards" --csv part-{}.csv ::: $(seq 0 $((shards - 1)))
