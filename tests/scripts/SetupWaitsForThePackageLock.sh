#!/usr/bin/env bash
# scripts/setup against stand-ins for apt-get and its neighbours: a package
# lock held by another run is waited for, and a lock that stays held ends
# the setup with a clear message. Argument: the source folder.
set -euo pipefail
ROOT=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/bin"

# Every package is missing; sudo runs the command as it is; nothing else is touched.
cat >"$WORK/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
exit 1
STUB
cat >"$WORK/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
for tool in systemctl odbcinst; do printf '#!/usr/bin/env bash\nexit 0\n' >"$WORK/bin/$tool"; done
# apt-get records its arguments and is refused for a lock while $WORK/locked
# holds a count above 0 (one refusal per call).
cat >"$WORK/bin/apt-get" <<STUB
#!/usr/bin/env bash
echo "\$*" >>"$WORK/calls"
n=\$(cat "$WORK/locked" 2>/dev/null || echo 0)
if [ "\$n" -gt 0 ]; then
  echo \$((n - 1)) >"$WORK/locked"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
  exit 100
fi
exit 0
STUB
chmod +x "$WORK/bin/"*

fail() { echo "FAIL: $*" >&2; exit 1; }
run_setup() { PATH="$WORK/bin:$PATH" bash "$ROOT/scripts/setup" >"$WORK/out" 2>&1; }

# A lock held for two tries: setup waits, then installs.
echo 2 >"$WORK/locked"
run_setup || { cat "$WORK/out" >&2; fail "setup gave up on a lock that was released"; }
grep -q "waiting up to 300 seconds" "$WORK/out" || fail "no word of the wait: $(cat "$WORK/out")"
[ "$(grep -c ' update ' "$WORK/calls")" -eq 3 ] || fail "update not tried again: $(cat "$WORK/calls")"
grep -q -- '-o DPkg::Lock::Timeout=300 install -y' "$WORK/calls" ||
  fail "install does not wait for the dpkg lock: $(cat "$WORK/calls")"

# A lock that stays held: a clear failure once the wait is over.
rm -f "$WORK/calls"
echo 1000 >"$WORK/locked"
if QUORVEL_SETUP_LOCK_WAIT=3 run_setup; then fail "setup went on without the lock"; fi
grep -q "E: Could not get lock" "$WORK/out" || fail "apt-get's own message is not shown: $(cat "$WORK/out")"
grep -q "still holds the package lock after 3 seconds; let it finish, then run scripts/setup again" "$WORK/out" ||
  fail "no clear message: $(cat "$WORK/out")"
! grep -q ' install ' "$WORK/calls" || fail "install ran after update failed"
echo "ok"
