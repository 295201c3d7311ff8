# Sourced by the scripts that run the real program against devsim: starts the simulator in
# the background and waits for the pseudo-terminal it prints first.
#   devsim_start WORK DEVSIM [options...]  sets sim; the log is WORK/devsim.log. With
#                                          DEVSIM_STDIN set, devsim reads its commands there.
#   devsim_wait_pty WORK                   sets pty, or fails with the log shown
# The caller's EXIT trap devsim_cleanup WORK stops the simulator and removes WORK.
sim=
pty=

devsim_cleanup() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
  rm -rf "$1"
}

devsim_start() {
  local work=$1
  shift
  if [ -n "${DEVSIM_STDIN:-}" ]; then
    "$@" <"$DEVSIM_STDIN" >"$work/devsim.log" 2>&1 &
  else
    "$@" >"$work/devsim.log" 2>&1 &
  fi
  sim=$!
}

devsim_wait_pty() {
  for _ in $(seq 1 100); do
    pty=$(head -n 1 "$1/devsim.log" 2>/dev/null || true)
    case "$pty" in /dev/*) return 0 ;; esac
    sleep 0.1
  done
  echo "devsim printed no terminal"
  cat "$1/devsim.log"
  exit 1
}
