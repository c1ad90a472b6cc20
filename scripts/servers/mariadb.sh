# Loopback MariaDB for the tests and the demo: a throwaway data folder under
# $QUORVEL_TEST_RUN, its own socket and a free port, root with a password.
# Exports QUORVEL_TEST_MYSQL_HOST/PORT/USER/PASSWORD.

start_mariadb() {
  local dir="$QUORVEL_TEST_RUN/mariadb"
  local port
  port=$(free_port)
  mkdir -p "$dir/data"
  mariadb-install-db --no-defaults --user=root --datadir="$dir/data" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 || {
    cat "$dir/install.log" >&2
    return 1
  }
  mariadbd --no-defaults --user=root --datadir="$dir/data" \
    --bind-address=127.0.0.1 --port="$port" --socket="$dir/mysqld.sock" \
    --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" \
    --skip-name-resolve --innodb-buffer-pool-size=256M \
    --innodb-flush-log-at-trx-commit=2 --max-connections=500 &
  remember_pid $!
  if ! wait_for_port "$port" 60; then
    cat "$dir/error.log" >&2
    return 1
  fi
  # The port answers before the grant tables are ready on a slow machine.
  for _ in $(seq 100); do
    mariadb --no-defaults -h 127.0.0.1 -P "$port" -u root -e 'SELECT 1' >/dev/null 2>&1 && break
    sleep 0.1
  done
  # A password of the length the program expects (a short one would be
  # swapped for the fallback password), for every root account the server
  # uses (with --skip-name-resolve the host-name accounts are ignored and
  # cannot be altered).
  local password=quorvel-root
  mariadb --no-defaults -h 127.0.0.1 -P "$port" -u root -e "
    SELECT CONCAT('ALTER USER root@''', host, ''' IDENTIFIED BY ''$password'';')
      FROM mysql.user WHERE user='root' AND host IN ('localhost', '127.0.0.1', '::1')" -N | mariadb --no-defaults -h 127.0.0.1 -P "$port" -u root
  export QUORVEL_TEST_MYSQL_HOST=127.0.0.1
  export QUORVEL_TEST_MYSQL_PORT=$port
  export QUORVEL_TEST_MYSQL_USER=root
  export QUORVEL_TEST_MYSQL_PASSWORD=$password
  export QUORVEL_TEST_MYSQL_SOCKET="$dir/mysqld.sock"
}
