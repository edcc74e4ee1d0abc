# Sourced by the end-to-end scripts that run the real program headless. Expects `program` (the
# executable) to be set; gives a temporary folder `tmp` holding the XDG folders and each run's
# output, starts runs in process groups of their own and stops them all on exit.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
export XDG_DATA_HOME="$tmp/data" XDG_STATE_HOME="$tmp/state" XDG_CACHE_HOME="$tmp/cache" XDG_CONFIG_HOME="$tmp/config"
groups=()

stop_all() {
  for group in "${groups[@]}"; do [ -n "$group" ] && kill -TERM -- "-$group" 2>/dev/null; done
  wait
  rm -rf "$tmp"
}
trap stop_all EXIT

# start NAME [DATA_FILE]: runs the program (on DATA_FILE through SORVIK_DB when given), its output
# in $tmp/NAME.out and $tmp/NAME.err.
start() {
  if [ $# -ge 2 ]; then
    SORVIK_DB="$2" setsid "$here/headless" "$program" >"$tmp/$1.out" 2>"$tmp/$1.err" &
  else
    setsid "$here/headless" "$program" >"$tmp/$1.out" 2>"$tmp/$1.err" &
  fi
  groups+=("$!")
}

# ended INDEX: waits until every process of the group of run number INDEX (from 0) has ended (the
# wrapper ends before the program, which may still hold its data file), then forgets the group:
# once it has ended its number can be handed to another test's process group.
ended() {
  wait "${groups[$1]}"
  while pgrep -g "${groups[$1]}" >/dev/null; do sleep 0.1; done
  groups[$1]=""
}

# stop INDEX: stops run number INDEX and waits until it has ended.
stop() {
  kill -TERM -- "-${groups[$1]}" 2>/dev/null
  ended "$1"
}

source "$here/wait_for.sh"
source "$here/check.sh"
