#!/usr/bin/env bash
# Publishing benchmark: starts an SFTP server (OpenSSH's sshd with a host key and a user key
# of its own) and an FTP server (pyftpdlib) on 127.0.0.1 in a temporary folder, and runs
# publish_bench against both. The servers end with this script, and after an hour whatever
# happens to it.
#
#   bench/run-publish.sh PUBLISH_BENCH [shots, default 1000]
set -euo pipefail

bench=$1
shots=${2:-1000}
guard=3600
[[ -x $bench ]] || { echo "missing $bench: build it first" >&2; exit 1; }
[[ -x /usr/sbin/sshd ]] || { echo "sshd is missing (Debian package openssh-server)" >&2; exit 1; }
/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null ||
  { echo "pyftpdlib is missing (Debian package python3-pyftpdlib)" >&2; exit 1; }
# sshd started by root needs its privilege separation folder, which its service makes.
if [[ ! -d /run/sshd ]]; then
  ((EUID != 0)) || mkdir -p /run/sshd
fi

work=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/publish-bench.XXXXXX")")
# The servers and the bench, whichever still run, end on the way out.
stop() {
  kill $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 1' INT TERM HUP

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Waits up to 20 seconds for a server to take connections.
wait_for() {
  for _ in $(seq 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the $2 server did not start; its log:" >&2
  cat "$work/$2.log" >&2
  exit 1
}

mkdir -p "$work/home/.ssh" "$work/sftp" "$work/ftp"
chmod 700 "$work/home/.ssh"
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/home/.ssh/id_ed25519"
cp "$work/home/.ssh/id_ed25519.pub" "$work/authorized_keys"

sftp_port=$(free_port)
printf '[127.0.0.1]:%s %s\n' "$sftp_port" "$(cut -d' ' -f1,2 "$work/host_key.pub")" > "$work/home/.ssh/known_hosts"
cat > "$work/sshd_config" <<EOF
ListenAddress 127.0.0.1:$sftp_port
HostKey $work/host_key
AuthorizedKeysFile $work/authorized_keys
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
PidFile none
Subsystem sftp internal-sftp
EOF
timeout "$guard" /usr/sbin/sshd -D -e -f "$work/sshd_config" 2> "$work/sftp.log" &

ftp_port=$(free_port)
password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
timeout "$guard" /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$ftp_port" -w -d "$work/ftp" \
  -u bench -P "$password" 2> "$work/ftp.log" &

wait_for "$sftp_port" sftp
wait_for "$ftp_port" ftp

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
HOME="$work/home" TMPDIR="$work" "$bench" "$shots" \
  "sftp://$(id -un)@127.0.0.1:$sftp_port$work/sftp/" "$work/sftp" \
  "ftp://bench:$password@127.0.0.1:$ftp_port/" "$work/ftp" &
wait $!
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
