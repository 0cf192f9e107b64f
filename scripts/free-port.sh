#!/usr/bin/env bash
# Prints a TCP port of 127.0.0.1 that nothing listens on, for a throwaway
# server of the tests (pg-start.sh, mariadb-start.sh).
# Usage: scripts/free-port.sh [FIRST-FALLBACK-PORT]
set -uo pipefail
python3 - <<'PY' 2>/dev/null && exit 0
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
# Without python: the first port from FIRST-FALLBACK-PORT that refuses a connection.
first=${1:-55432}
for p in $(seq "$first" $((first + 100))); do
  if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then echo "$p"; exit 0; fi
done
exit 1
