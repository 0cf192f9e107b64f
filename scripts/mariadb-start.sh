#!/usr/bin/env bash
# Starts a throwaway MariaDB server for the end-to-end tests: a fresh data
# folder made by mariadb-install-db, run under its own account (mysql when
# started as root), listening on a free port of 127.0.0.1 and a socket in
# the state folder, with a test user that logs in with a password.
#
# Usage: scripts/mariadb-start.sh [STATE_DIR]
# Writes STATE_DIR/mariadb.env (shell assignments of MR_MARIADB_HOST,
# MR_MARIADB_PORT, MR_MARIADB_SOCKET, MR_MARIADB_USER, MR_MARIADB_PASSWORD,
# MR_MARIADB_DIR) and prints it. scripts/mariadb-stop.sh STATE_DIR stops
# exactly this server.
set -euo pipefail

state_dir=${1:-$(mktemp -d /tmp/mr-mariadb.XXXXXX)}
mkdir -p "$state_dir"
state_dir=$(cd "$state_dir" && pwd)

server=${MR_MARIADB_SERVER:-}
if [[ -z $server ]]; then
  for f in /usr/sbin/mariadbd /usr/bin/mariadbd /usr/libexec/mariadbd; do
    if [[ -x $f ]]; then server=$f; break; fi
  done
fi
install_db=$(command -v mariadb-install-db || true)
client=$(command -v mariadb || true)
if [[ -z $server || -z $install_db || -z $client ]]; then
  echo "mariadb-start: no MariaDB server found (install mariadb-server)" >&2
  exit 1
fi

user=mr_test
password=mr_test_pw_$RANDOM$RANDOM

# The server refuses to run as root: run it as the mysql account then.
run_as=()
account=$(id -un)
if [[ $(id -u) -eq 0 ]]; then
  account=mysql
  run_as=(runuser -u mysql --)
fi

port=$(bash "$(dirname "${BASH_SOURCE[0]}")/free-port.sh" 53306)

data=$state_dir/data
sock=$state_dir/mariadb.sock
mkdir -p "$data"
# Small and unsynced: the data is thrown away after the tests.
cat > "$state_dir/my.cnf" <<CNF
[mariadbd]
datadir=$data
socket=$sock
port=$port
bind-address=127.0.0.1
pid-file=$state_dir/mariadbd.pid
log-error=$state_dir/server.log
skip-name-resolve
innodb_buffer_pool_size=64M
innodb_log_file_size=16M
innodb_flush_log_at_trx_commit=0
innodb_doublewrite=0
sync_binlog=0
max_connections=60
character-set-server=utf8mb4
collation-server=utf8mb4_general_ci
CNF
if [[ $(id -u) -eq 0 ]]; then
  chown -R mysql: "$state_dir"
fi
chmod 700 "$data"

"${run_as[@]}" "$install_db" --defaults-file="$state_dir/my.cnf" --user="$account" --skip-test-db \
  --auth-root-authentication-method=socket >"$state_dir/install.log" 2>&1 || {
  cat "$state_dir/install.log" >&2; exit 1; }

"${run_as[@]}" "$server" --defaults-file="$state_dir/my.cnf" >/dev/null 2>&1 &
server_pid=$!
echo "$server_pid" > "$state_dir/server.pid"
for _ in $(seq 1 600); do
  if "$client" --no-defaults -S "$sock" -u root -e "SELECT 1" >/dev/null 2>&1; then break; fi
  if ! kill -0 "$server_pid" 2>/dev/null; then
    cat "$state_dir/server.log" >&2; exit 1
  fi
  sleep 0.1
done

# Every test makes a database of its own, so the test user may make any.
"$client" --no-defaults -S "$sock" -u root -e "
  CREATE USER '$user'@'127.0.0.1' IDENTIFIED BY '$password';
  CREATE USER '$user'@'localhost' IDENTIFIED BY '$password';
  GRANT ALL PRIVILEGES ON *.* TO '$user'@'127.0.0.1';
  GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost';" || {
  cat "$state_dir/server.log" >&2; exit 1; }

# For the mariadb client: the test user over TCP, its password in a file
# only the owner reads.
(umask 077 && cat > "$state_dir/client.cnf" <<CNF
[client]
host=127.0.0.1
port=$port
user=$user
password=$password
CNF
)

cat > "$state_dir/mariadb.env" <<ENV
MR_MARIADB_HOST=127.0.0.1
MR_MARIADB_PORT=$port
MR_MARIADB_SOCKET=$sock
MR_MARIADB_USER=$user
MR_MARIADB_PASSWORD=$password
MR_MARIADB_DIR=$state_dir
ENV
cat "$state_dir/mariadb.env"
