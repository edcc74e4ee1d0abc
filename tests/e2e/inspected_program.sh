# Sourced by the scripts that drive the real program through WebKitGTK's remote inspector: gives
# `ui` (the page project's folder) and a temporary folder `tmp`, removed on exit together with the
# program started in it.
ui="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../ui" && pwd)"
tmp="$(mktemp -d)"
pid=""
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid"
  rm -rf "$tmp"
}
trap finish EXIT
source "$(dirname "${BASH_SOURCE[0]}")/wait_for.sh"

# free_port: a loopback port nobody listens on, taken below the kernel's ephemeral range: a port
# handed out there could meanwhile become the local end of another test's outgoing connection (or
# the next listen(0)), and the engine's inspector would then fail to bind it.
free_port() {
  local low
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range
  node -e '
    const net = require("net"), low = 10000, high = Number(process.argv[1]) - 1;
    const tryPort = (left) => {
      if (!left) process.exit(1);
      const port = low + Math.floor(Math.random() * (high - low + 1));
      const s = net.createServer().once("error", () => tryPort(left - 1));
      s.listen(port, "127.0.0.1", () => { console.log(port); s.close(); });
    };
    tryPort(100);' "$low"
}

# start_inspected PROGRAM DATA_FILE [LABEL]: starts the program on the data file (through SORVIK_DB;
# an empty DATA_FILE leaves it to the recent list) with the inspector on a free loopback port, in
# the caller's folder `tmp` as its working folder and with its output in $tmp/out and $tmp/err, and waits until the page has written its performance marks under LABEL:
# "boot" (the default) once it has booted, "boot_failed" once it shows the recovery screen. Sets
# `port` and `pid`; fails, showing the output, when that does not come.
start_inspected() {
  local program data label="${3:-boot}"
  program="$(realpath "$1")" data="${2:+$(realpath -m "$2")}"
  port="$(free_port)" || return 1
  local chosen=()
  [ -n "$data" ] && chosen=(SORVIK_DB="$data")
  (cd "$tmp" && WEBKIT_INSPECTOR_HTTP_SERVER="127.0.0.1:$port" exec env "${chosen[@]}" "$program") >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  wait_for 'grep -q "^PERF {\"label\":\"$label\"" "$tmp/out"' && return 0
  echo "the program did not get to \"$label\""
  cat "$tmp/out" "$tmp/err"
  return 1
}
