# The moves of a whole game between two copies of the program whose main windows are shown in
# the X display, as the end-to-end tests play it. Sourced after tools/x_session.sh.

# PlayToTheEnd HOST_PID HOST_MAIN GUEST_PID GUEST_MAIN LOG...
# Alternates moves until the host has five in a row, dismisses both notices (each captioned like
# its main window) and waits for both programs, which must end with code 0 (124: they did not
# end); the logs are shown if not.
PlayToTheEnd() {
    local host_pid=$1 host_main=$2 guest_pid=$3 guest_main=$4 column side status notice
    shift 4
    local title=墨竹网络五子棋 host_x host_y guest_x guest_y
    # Where the boards are; a window manager may have put them elsewhere than asked.
    read -r host_x host_y _ <<<"$(ClientAreaOf "$host_main")"
    read -r guest_x guest_y _ <<<"$(ClientAreaOf "$guest_main")"
    # The host's stones go along row 1, the guest's along row 3; each move is waited for on
    # the other board before the next one, as the turn lock asks. A stone is seen 5 pixels
    # off its intersection, clear of the grid lines.
    for column in 1 2 3 4 5; do
        ClickIn "$host_main" $((20 * column)) 20
        WaitForPixel $((guest_x + 20 * column + 5)) $((guest_y + 25)) 000000
        [[ $column == 5 ]] && break
        ClickIn "$guest_main" $((20 * column)) 60
        WaitForPixel $((host_x + 20 * column + 5)) $((host_y + 65)) FFFFFF
    done

    if [[ -n ${E2E_SCREENSHOT:-} ]]; then
        # A picture for a look by eye, once both notices are up.
        WaitForOtherWindow "$host_pid" "$title" "$host_main" >/dev/null
        WaitForOtherWindow "$guest_pid" "$title" "$guest_main" >/dev/null
        import -window root "$E2E_SCREENSHOT"
    fi

    # Each copy shows its notice; dismissing it ends the program.
    for side in host guest; do
        local pid_var=${side}_pid main_var=${side}_main
        notice=$(WaitForOtherWindow "${!pid_var}" "$title" "${!main_var}")
        xdotool windowfocus --sync "$notice" key Return
    done
    for side in host guest; do
        local pid_var=${side}_pid
        status=0
        WaitForEnd "${!pid_var}" || status=$?
        if [[ $status != 0 ]]; then
            cat "$@" >&2
            Fail "the $side's program ended with code $status"
        fi
    done
}
