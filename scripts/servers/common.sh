# Sourced by scripts/test and scripts/demo. Each other file in this folder is
# one loopback test server: it defines start_<name>, which starts the server
# in the background under $QUORVEL_TEST_RUN, records its pid with
# remember_pid, waits until it answers, and exports the variables that the
# tests read (QUORVEL_TEST_<NAME>_...).

QUORVEL_SERVER_PIDS=()

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

remember_pid() { QUORVEL_SERVER_PIDS+=("$1"); }

wait_for_port() { # port seconds
  local port=$1 tries=$(( ${2:-30} * 10 ))
  for _ in $(seq "$tries"); do
    (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "server on port $port did not start" >&2
  return 1
}

start_test_servers() {
  local dir
  dir=$(dirname "${BASH_SOURCE[0]}")
  for f in "$dir"/*.sh; do
    [ "$(basename "$f")" = common.sh ] && continue
    source "$f"
    local name
    name=$(basename "$f" .sh)
    "start_${name//-/_}"
  done
}

stop_test_servers() {
  for pid in "${QUORVEL_SERVER_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for pid in "${QUORVEL_SERVER_PIDS[@]:-}"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
}
