#!/usr/bin/env bash
# What a screen reader reads of the program (screen_reader_check.py), through an accessibility
# bus of the test's own: a private session bus, the accessibility bus it starts and a private X
# display, so that no desktop's screen reader or session is touched. Skipped (77) where no
# accessibility bus can be started.
# Usage: screen_reader_test.sh PROGRAM PEER
set -euo pipefail

program=$1
peer=$2
here=$(dirname "$0")
python=/usr/bin/python3

Skip() {
    echo "SKIP: $*"
    exit 77
}

if [[ -z ${GOMOKU_OWN_SESSION_BUS:-} ]]; then
    [[ -x /usr/libexec/at-spi-bus-launcher ]] || Skip "no accessibility bus here (at-spi2-core)"
    command -v dbus-run-session >/dev/null || Skip "no dbus-run-session for a session bus"
    "$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
        Skip "no AT-SPI client library for $python (python3-gi, gir1.2-atspi-2.0)"
    GOMOKU_OWN_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

source "$here/../../tools/x_session.sh"
KeepTidy
StartDisplay 1024x768

# The session bus starts the accessibility bus when it is first asked for it, as on a desktop.
for ((i = 0; i < wait_limit * 10; i++)); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >"$work/bus" 2>&1 && break
    sleep 0.1
done
grep -q 'string "' "$work/bus" || Skip "the accessibility bus did not start: $(cat "$work/bus")"

"$python" "$here/screen_reader_check.py" "$program" "$peer"
