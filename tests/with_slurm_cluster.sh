#!/usr/bin/env bash
# Runs a command while a one-node Slurm cluster of this machine's own
# answers: munged with a throw-away key and a socket of its own, slurmctld
# and slurmd on free high loopback ports, all as the user running this,
# from WORKDIR/slurm. The command finds the cluster through SLURM_CONF, as
# sbatch, squeue and scancel do. The daemons are stopped by pid afterwards,
# also when the command fails; the status is the command's. WORKDIR is made
# searchable by all, as munged wants every directory up to its socket.
#   with_slurm_cluster.sh WORKDIR COMMAND
set -euo pipefail
work=$1/slurm
command=$2
for tool in /usr/sbin/munged:munge /usr/sbin/slurmctld:slurmctld /usr/sbin/slurmd:slurmd sbatch:slurm-client \
  sinfo:slurm-client; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "with_slurm_cluster: ${tool%%:*} is missing: install the Debian packages slurm-wlm and munge" >&2; exit 1; }
done
rm -rf "$work"
# munged checks that every directory up to its socket is searchable by all
# and that its key is the user's alone.
mkdir -p "$work/munge" "$work/key" "$work/state" "$work/spool" "$work/log"
chmod 755 "$1" "$work" "$work/munge"
chmod 700 "$work/key"
head -c 1024 /dev/urandom >"$work/key/munge.key"
chmod 600 "$work/key/munge.key"
export SLURM_CONF=$work/slurm.conf

# Stops the daemon of each pid and waits until it is gone (no child of
# this shell: the daemons detach); the bound is only a hang guard.
stop_pids() {
  local pid
  for pid in "$@"; do
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  done
  for pid in "$@"; do
    for _ in $(seq 400); do
      { [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; } || break
      sleep 0.05
    done
  done
}
munged=""
ctld=""
slurmd=""
stop() { stop_pids "$slurmd" "$ctld" "$munged"; }
trap stop EXIT

# A daemon's pid from its pid file, once it has written it.
pid_of() {
  for _ in $(seq 100); do
    [ -s "$1" ] && { cat "$1"; return 0; }
    sleep 0.05
  done
  return 1
}

# A daemon that will not start at all: its log says why, and no other port helps.
refused() {
  echo "with_slurm_cluster: $1 did not start:" >&2
  tail -n 5 "$2" >&2 || true
  exit 1
}

# --force: munged will not otherwise run as root.
/usr/sbin/munged --force --key-file="$work/key/munge.key" --socket="$work/munge/socket" \
  --pid-file="$work/munge/munged.pid" --log-file="$work/log/munged.log" --seed-file="$work/munge/seed" ||
  refused munged "$work/log/munged.log"
munged=$(pid_of "$work/munge/munged.pid")

user=$(id -un)
# Four CPUs whatever the machine has, so that an array of four tasks runs at
# once; the node takes the configured count (config_overrides).
cpus=4
started=""
for attempt in 1 2 3 4 5 6 7 8; do
  port=$((20000 + RANDOM % 40000))
  cat >"$SLURM_CONF" <<CONFIG
ClusterName=zorvindle-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
SchedulerType=sched/builtin
SchedulerParameters=batch_sched_delay=0,sched_interval=1
MailProg=/bin/true
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
SlurmdParameters=config_overrides
NodeName=node1 NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=main Nodes=node1 Default=YES MaxTime=INFINITE State=UP
CONFIG
  rm -f "$work/slurmctld.pid" "$work/slurmd.pid"
  /usr/sbin/slurmctld -i || refused slurmctld "$work/log/slurmctld.log"
  ctld=$(pid_of "$work/slurmctld.pid") || ctld=""
  # (slurmd needs the cgroup file systems mounted under /sys/fs/cgroup.)
  /usr/sbin/slurmd -N node1 || refused slurmd "$work/log/slurmd.log"
  slurmd=$(pid_of "$work/slurmd.pid") || slurmd=""
  # The cluster is up once the node takes jobs; the loop's bound is only a hang guard.
  for _ in $(seq 300); do
    [ "$(sinfo -h -o %t 2>/dev/null)" = idle ] && { started=yes; break 2; }
    { [ -n "$ctld" ] && kill -0 "$ctld" 2>/dev/null && [ -n "$slurmd" ] && kill -0 "$slurmd" 2>/dev/null; } || break
    sleep 0.1
  done
  echo "with_slurm_cluster: the cluster on ports $port and $((port + 1)) (attempt $attempt) did not start:" >&2
  tail -n 5 "$work/log/slurmctld.log" "$work/log/slurmd.log" >&2 || true
  stop_pids "$slurmd" "$ctld"
  slurmd=""
  ctld=""
done
[ -n "$started" ] || { echo "with_slurm_cluster: no cluster could be started" >&2; exit 1; }

bash -c "$command"
