#!/usr/bin/env bash
# Runs a keyring test program in a keyring world of its own, with HOME and the XDG folders in a
# temporary folder and no display (so no unlock prompt can appear). Modes:
#   login        a session bus with gnome-keyring, its login keyring created and unlocked
#   missing      a session bus on which gnome-keyring starts on demand, without a login keyring
#   unreachable  no session bus at all
# Usage: keyring_session.sh MODE PROGRAM [ARGS...]; passes the program's exit status on.
set -uo pipefail
mode="$1"
shift
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" XDG_CONFIG_HOME="$tmp/home/.config"
export XDG_CACHE_HOME="$tmp/home/.cache" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL
case "$mode" in
  login)
    # The daemon reads the new keyring's password on stdin and leaves the login keyring unlocked;
    # it ends with the session bus.
    dbus-run-session -- bash -c 'printf test-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' \
      keyring_session "$@"
    ;;
  missing)
    dbus-run-session -- "$@"
    ;;
  unreachable)
    DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus" "$@"
    ;;
  *)
    echo "keyring_session.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
