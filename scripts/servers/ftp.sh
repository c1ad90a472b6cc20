# A loopback FTP server (Debian's pyftpdlib; the python3 first on PATH may
# lack it, so /usr/bin/python3 is named). One account with write rights over
# a root folder that the tests may also read and prepare directly.
# Exports QUORVEL_TEST_FTP_HOST, _PORT, _USER, _PASSWORD and _ROOT.

start_ftp() {
  local dir="$QUORVEL_TEST_RUN/ftp"
  local port
  port=$(free_port)
  mkdir -p "$dir/root"
  export QUORVEL_TEST_FTP_HOST=127.0.0.1
  export QUORVEL_TEST_FTP_PORT="$port"
  export QUORVEL_TEST_FTP_USER=quorveltest
  export QUORVEL_TEST_FTP_PASSWORD="pw-$RANDOM$RANDOM"
  export QUORVEL_TEST_FTP_ROOT="$dir/root"
  /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$port" -w -d "$dir/root" \
    -u "$QUORVEL_TEST_FTP_USER" -P "$QUORVEL_TEST_FTP_PASSWORD" >"$dir/server.log" 2>&1 &
  remember_pid $!
  if ! wait_for_port "$port" 30; then
    cat "$dir/server.log" >&2
    return 1
  fi
}
