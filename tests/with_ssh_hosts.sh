#!/usr/bin/env bash
# Runs a command while this machine's own sshd, started here on 127.0.0.1
# with throw-away keys, answers as two hosts, alpha and beta: one port
# each, and each login starts in a home of its own, WORKDIR/ssh/alpha or
# WORKDIR/ssh/beta, as on two machines. The command finds the ssh
# configuration that reaches them in $ZORVINDLE_SSH_CONFIG. sshd is stopped
# afterwards, also when the command fails; the status is the command's.
# As root or as any other user: sshd then runs as that user, on its own
# host key and high ports, and takes logins only as that same user.
#   with_ssh_hosts.sh WORKDIR COMMAND
set -euo pipefail
work=$1/ssh
command=$2
sshd=/usr/sbin/sshd
for tool in "$sshd:openssh-server" ssh:openssh-client ssh-keygen:openssh-client rsync:rsync parallel:parallel; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "with_ssh_hosts: ${tool%%:*} is missing: install the Debian package ${tool#*:}" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work/alpha" "$work/beta"
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/user_key"
cp "$work/user_key.pub" "$work/authorized_keys"
# As root, sshd's directory for its unprivileged child; as another user,
# sshd does without.
[ "$(id -u)" != 0 ] || mkdir -p /run/sshd

pid=""
stop() {
  for host in alpha beta; do
    [ -S "$work/control-$host" ] && ssh -F "$work/ssh_config" -O exit "$host" 2>/dev/null
  done
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
}
trap stop EXIT

# Random ports until two are free.
for attempt in 1 2 3 4 5 6 7 8; do
  port=$((20000 + RANDOM % 40000))
  cat >"$work/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $port
Port $((port + 1))
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
PidFile $work/sshd.pid
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
LogLevel ERROR
Match LocalPort $port
  ForceCommand cd $work/alpha && exec /bin/sh -c "\$SSH_ORIGINAL_COMMAND"
Match LocalPort $((port + 1))
  ForceCommand cd $work/beta && exec /bin/sh -c "\$SSH_ORIGINAL_COMMAND"
CONFIG
  cat >"$work/ssh_config" <<CONFIG
Host alpha
  Port $port
Host beta
  Port $((port + 1))
Host alpha beta
  HostName 127.0.0.1
  User $(id -un)
  IdentityFile $work/user_key
  IdentitiesOnly yes
  BatchMode yes
  StrictHostKeyChecking no
  UserKnownHostsFile /dev/null
  LogLevel ERROR
  # One connection per host for all the command's logins, as a user's
  # configuration may well have it: a login then costs no key exchange.
  ControlMaster auto
  ControlPath $work/control-%n
  ControlPersist 60
CONFIG
  "$sshd" -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
  pid=$!
  for _ in $(seq 50); do
    ssh -F "$work/ssh_config" alpha true 2>/dev/null && ssh -F "$work/ssh_config" beta true 2>/dev/null && break 2
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  stop
  pid=""
  echo "with_ssh_hosts: sshd on port $port (attempt $attempt) did not answer:" >&2
  cat "$work/sshd.log" >&2
done
[ -n "$pid" ] || { echo "with_ssh_hosts: sshd could not be started (Debian package openssh-server)" >&2; exit 1; }

ZORVINDLE_SSH_CONFIG=$work/ssh_config bash -c "$command"
