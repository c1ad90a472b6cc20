# The REST stand-in of the web platform's API (tests/servers/rest_standin.py).
# Exports QUORVEL_TEST_REST_URL (http://127.0.0.1:PORT, no trailing slash).

start_rest() {
  local dir="$QUORVEL_TEST_RUN/rest"
  local root port
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  port=$(free_port)
  mkdir -p "$dir"
  /usr/bin/python3 "$root/tests/servers/rest_standin.py" --port "$port" >"$dir/server.log" 2>&1 &
  remember_pid $!
  if ! wait_for_port "$port" 30; then
    cat "$dir/server.log" >&2
    return 1
  fi
  export QUORVEL_TEST_REST_URL="http://127.0.0.1:$port"
}
