#!/usr/bin/env bash
# Starts a throwaway three-node MariaDB Galera cluster for the end-to-end
# tests, every node on 127.0.0.1: a data folder each, free ports for SQL,
# group communication, incremental (IST) and full state transfer (rsync),
# run under its own account (mysql when started as root). Node 1 bootstraps
# the cluster and gets the test user; nodes 2 and 3 join it through a state
# transfer from it.
#
# Usage: scripts/galera-start.sh [STATE_DIR]
#        scripts/galera-start.sh --node N STATE_DIR
# The first form writes STATE_DIR/galera.env (shell assignments of
# MR_GALERA_HOST, MR_GALERA_PORTS (the SQL ports of nodes 1 to 3),
# MR_GALERA_USER, MR_GALERA_PASSWORD, MR_GALERA_DIR) and prints it. The
# second starts node N of that cluster again after galera-stop.sh --node N
# and waits until it has caught up. scripts/galera-stop.sh STATE_DIR stops
# exactly this cluster.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
only_node=
if [[ ${1:-} == --node ]]; then
  only_node=${2:?usage: galera-start.sh --node N STATE_DIR}
  [[ $only_node =~ ^[123]$ ]] || { echo "galera-start: node is 1, 2 or 3" >&2; exit 2; }
  state_dir=${3:?usage: galera-start.sh --node N STATE_DIR}
else
  state_dir=${1:-$(mktemp -d /tmp/mr-galera.XXXXXX)}
fi
mkdir -p "$state_dir"
state_dir=$(cd "$state_dir" && pwd)

server=${MR_MARIADB_SERVER:-}
if [[ -z $server ]]; then
  for f in /usr/sbin/mariadbd /usr/bin/mariadbd /usr/libexec/mariadbd; do
    if [[ -x $f ]]; then server=$f; break; fi
  done
fi
provider=${MR_GALERA_PROVIDER:-}
if [[ -z $provider ]]; then
  for f in /usr/lib/galera/libgalera_smm.so /usr/lib/libgalera_smm.so /usr/lib64/galera-4/libgalera_smm.so; do
    if [[ -f $f ]]; then provider=$f; break; fi
  done
fi
install_db=$(command -v mariadb-install-db || true)
client=$(command -v mariadb || true)
if [[ -z $server || -z $install_db || -z $client ]]; then
  echo "galera-start: no MariaDB server found (install mariadb-server)" >&2
  exit 1
fi
if [[ -z $provider ]]; then
  echo "galera-start: no Galera provider found (install galera-4)" >&2
  exit 1
fi
if ! command -v rsync >/dev/null; then
  echo "galera-start: rsync not found (install rsync)" >&2
  exit 1
fi

# The server refuses to run as root: run it as the mysql account then.
run_as=()
account=$(id -un)
if [[ $(id -u) -eq 0 ]]; then
  account=mysql
  run_as=(runuser -u mysql --)
fi

# Waits until node $1 answers on its socket and reports itself Synced.
wait_synced() {
  local n=$1 pid=$2 state
  for _ in $(seq 1 1200); do
    state=$("$client" --no-defaults -S "$state_dir/node$n/mariadb.sock" -u root -N -B \
      -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null | cut -f2 || true)
    [[ $state == Synced ]] && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "galera-start: node $n ended while starting" >&2
      cat "$state_dir/node$n/server.log" >&2 || true
      return 1
    fi
    sleep 0.1
  done
  echo "galera-start: node $n did not reach Synced" >&2
  cat "$state_dir/node$n/server.log" >&2 || true
  return 1
}

# Starts node $1 (with --wsrep-new-cluster as $2 to bootstrap) and waits.
start_node() {
  local n=$1
  shift
  "${run_as[@]}" "$server" --defaults-file="$state_dir/node$n/my.cnf" "$@" >/dev/null 2>&1 &
  local pid=$!
  echo "$pid" > "$state_dir/node$n/server.pid"
  wait_synced "$n" "$pid"
}

if [[ -n $only_node ]]; then
  if [[ ! -f $state_dir/galera.env ]]; then
    echo "galera-start: $state_dir holds no cluster started by galera-start.sh" >&2
    exit 1
  fi
  start_node "$only_node"
  exit 0
fi

user=mr_test
password=mr_test_pw_$RANDOM$RANDOM
cluster=mr_test_$RANDOM$RANDOM
sql_ports=() gcomm_ports=() ist_ports=() sst_ports=()
taken=" "
# A port for each listener of each node, none given twice.
next_port() {
  local p
  for _ in $(seq 1 50); do
    p=$(bash "$here/free-port.sh" "$1")
    if [[ $taken != *" $p "* ]]; then taken+="$p "; echo "$p"; return 0; fi
  done
  return 1
}
for n in 1 2 3; do
  sql_ports+=("$(next_port $((43306 + n * 10)))")
  gcomm_ports+=("$(next_port $((44567 + n * 10)))")
  ist_ports+=("$(next_port $((44568 + n * 10)))")
  sst_ports+=("$(next_port $((44444 + n * 10)))")
done
members=127.0.0.1:${gcomm_ports[0]},127.0.0.1:${gcomm_ports[1]},127.0.0.1:${gcomm_ports[2]}

for n in 1 2 3; do
  i=$((n - 1))
  dir=$state_dir/node$n
  mkdir -p "$dir/data"
  # Small and unsynced: the data is thrown away after the tests. Row-based
  # replication, InnoDB and interleaved auto-increment locks are what the
  # replication needs.
  cat > "$dir/my.cnf" <<CNF
[mariadbd]
datadir=$dir/data
socket=$dir/mariadb.sock
port=${sql_ports[$i]}
bind-address=127.0.0.1
pid-file=$dir/mariadbd.pid
log-error=$dir/server.log
skip-name-resolve
innodb_buffer_pool_size=48M
innodb_log_file_size=16M
innodb_flush_log_at_trx_commit=0
innodb_doublewrite=0
sync_binlog=0
max_connections=60
character-set-server=utf8mb4
collation-server=utf8mb4_general_ci
binlog_format=ROW
default_storage_engine=InnoDB
innodb_autoinc_lock_mode=2
# A read waits until its node has applied what the cluster committed before
# it, so a node never lists less than another has just written.
wsrep_sync_wait=1
wsrep_on=ON
wsrep_provider=$provider
wsrep_cluster_name=$cluster
wsrep_cluster_address=gcomm://$members
wsrep_node_name=node$n
wsrep_node_address=127.0.0.1:${gcomm_ports[$i]}
wsrep_node_incoming_address=127.0.0.1:${sql_ports[$i]}
wsrep_sst_method=rsync
wsrep_sst_receive_address=127.0.0.1:${sst_ports[$i]}
wsrep_provider_options="gmcast.listen_addr=tcp://127.0.0.1:${gcomm_ports[$i]};ist.recv_addr=127.0.0.1:${ist_ports[$i]};gcache.size=64M"
CNF
done
if [[ $(id -u) -eq 0 ]]; then
  chown -R mysql: "$state_dir"
fi
chmod 700 "$state_dir"/node*/data

"${run_as[@]}" "$install_db" --defaults-file="$state_dir/node1/my.cnf" --user="$account" --skip-test-db \
  --auth-root-authentication-method=socket >"$state_dir/node1/install.log" 2>&1 || {
  cat "$state_dir/node1/install.log" >&2; exit 1; }

# Written before any node starts, so galera-stop.sh finds the cluster even
# when a later step fails.
cat > "$state_dir/galera.env" <<ENV
MR_GALERA_HOST=127.0.0.1
MR_GALERA_PORTS="${sql_ports[*]}"
MR_GALERA_USER=$user
MR_GALERA_PASSWORD=$password
MR_GALERA_DIR=$state_dir
ENV

start_node 1 --wsrep-new-cluster
# Every test makes a database of its own, so the test user may make any.
"$client" --no-defaults -S "$state_dir/node1/mariadb.sock" -u root -e "
  CREATE USER '$user'@'127.0.0.1' IDENTIFIED BY '$password';
  CREATE USER '$user'@'localhost' IDENTIFIED BY '$password';
  GRANT ALL PRIVILEGES ON *.* TO '$user'@'127.0.0.1';
  GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost';" || {
  cat "$state_dir/node1/server.log" >&2; exit 1; }
# A full state transfer takes a loaded machine a minute or more per node.
# Nodes 2 and 3 start instead from a copy of node 1 stopped cleanly, whose
# saved position is the cluster's: they join without one (rsync still
# serves a node that falls too far behind).
bash "$here/galera-stop.sh" --node 1 "$state_dir" || exit 1
for n in 2 3; do
  cp -a "$state_dir/node1/data/." "$state_dir/node$n/data/"
  rm -f "$state_dir/node$n/data/gvwstate.dat"
done
start_node 1 --wsrep-new-cluster
start_node 2
start_node 3

# For the mariadb client: the test user at node 1 over TCP, its password in
# a file only the owner reads.
(umask 077 && cat > "$state_dir/node1/client.cnf" <<CNF
[client]
host=127.0.0.1
port=${sql_ports[0]}
user=$user
password=$password
CNF
)

cat "$state_dir/galera.env"
