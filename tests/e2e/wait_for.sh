# Sourced by the end-to-end scripts: `patience`, the longest they wait for the program (in seconds,
# sized for a heavily loaded machine), and `wait_for CONDITION`, which waits until the shell
# condition holds, up to `patience`. A wait ends as soon as its condition holds.
patience=300

wait_for() {
  local until=$((SECONDS + patience))
  until eval "$1"; do
    ((SECONDS < until)) || return 1
    sleep 0.1
  done
}
