#!/usr/bin/env bash
# The main window's close ends the program within a second, with code 0, whatever else goes on:
# the window manager is asked to close it, as its close button or a taskbar asks, in one of these
# states of a copy in a private X display under the window manager named:
#   box      a host before any opponent: the player's press brought a notice, which is up;
#   flood    a host in a game: a notice up, the opponent's error reports waiting behind it, and
#            a flood of refused connections going on;
#   lookup   a guest whose host name is being looked up from a name server that never answers.
# The last needs a mount namespace of its own for the resolver's files (root, or a user
# namespace); without one it reports itself skipped.
# Usage: close_always_works_test.sh PROGRAM PEER ATTACKER CLOSE_REQUEST STATE [WINDOW_MANAGER]
set -euo pipefail

program=$1
peer=$2
attacker=$3
close_request=$4
state=$5
manager=${6:-}
port=1600
close_limit_ms=1000
source "$(dirname "$0")/../../tools/x_session.sh"

# StartHelper NAME COMMAND...: runs the command with its input and output on the descriptors
# in ${NAME}_in and ${NAME}_out; it is ended with the session.
StartHelper() {
    local name=$1
    shift
    mkfifo "$work/$name.in" "$work/$name.out"
    "$@" <"$work/$name.in" >"$work/$name.out" &
    session_pids+=($!)
    eval "exec {${name}_in}>\"\$work/$name.in\" {${name}_out}<\"\$work/$name.out\""
}

# Tell NAME LINE: gives the helper a line and reads its answer into $answer.
Tell() {
    local in=${1}_in out=${1}_out
    echo "$2" >&"${!in}"
    read -r -u "${!out}" answer || Fail "$1 did not answer \"$2\""
}

# The resolver's files, covered for this mount namespace only, name a server that never answers;
# false, with nothing covered, where this is the machine's own mount namespace.
SilenceTheNameServer() {
    local file
    [[ $(readlink /proc/self/ns/mnt) != "$(readlink /proc/1/ns/mnt)" ]] || return 1
    printf 'nameserver 127.0.0.9\noptions timeout:5 attempts:2\n' >"$work/resolv.conf"
    printf '127.0.0.1 localhost\n' >"$work/hosts"
    printf 'hosts: files dns\n' >"$work/nsswitch.conf"
    for file in resolv.conf hosts nsswitch.conf; do
        mount --bind "$work/$file" "/etc/$file" 2>/dev/null || return 1
    done
    StartHelper silent "$peer" silent 127.0.0.9
    read -r -u "$silent_out" answer && [[ $answer == "listening 53" ]]
}

# Whether a question waits unread at the silent name server.
QuestionWaiting() {
    local queued
    read -r _ queued _ <<<"$(ss -Hlun src 127.0.0.9:53)"
    ((${queued:-0} > 0))
}

# Whether strangers by the dozen hold connections to the host, besides the opponent: the flood
# is under way.
StrangersComing() {
    (($(ss -Htn "sport = :$port" | wc -l) > 32))
}

KeepTidy

if [[ $state == lookup ]] && ! SilenceTheNameServer; then
    echo "SKIP: no mount namespace of its own to silence the name server in (needs root or" \
        "user namespaces)"
    exit 77
fi
StartDisplay 1280x800 $manager
title=墨竹网络五子棋

"$program" >"$work/output" 2>&1 &
program_pid=$!
login=$(WaitForWindow "$program_pid" 登录 263 140)
case $state in
    box | flood)
        ClickControl "$login" login-ok # with 建立游戏 selected as at start
        main=$(WaitForWindow "$program_pid" "$title" 563 400)
        ;;
    lookup)
        ClickControl "$login" login-join
        ClickControl "$login" login-host
        xdotool type --delay 20 gomoku-peer.example
        xdotool key Return
        main=$(WaitForWindow "$program_pid" "$title" 563 400)
        # Still looking up once its question waits, unread, at the silent name server: a lookup
        # that ended would have brought its report.
        WaitFor "the lookup's question at the name server" QuestionWaiting
        [[ $(WindowsOf "$program_pid" "$title" | wc -l) == 1 ]] || Fail "the lookup has ended"
        ;;
esac

if [[ $state == box ]]; then
    ClickIn "$main" 200 200 # no opponent yet: "没有连接，不能行棋。"
    WaitForOtherWindow "$program_pid" "$title" "$main" >/dev/null
elif [[ $state == flood ]]; then
    StartHelper opponent "$peer" connect "$port"
    read -r -u "$opponent_out" answer && [[ $answer == connected ]] ||
        Fail "the opponent did not connect"
    Tell opponent "send 0101"
    read -r left top _ <<<"$(ClientAreaOf "$main")"
    WaitForPixel $((left + 25)) $((top + 25)) FFFFFF
    ClickIn "$main" 20 20 # on the opponent's stone: "此处已有棋子。"
    WaitForOtherWindow "$program_pid" "$title" "$main" >/dev/null
    # Text that is no move, twice: two reports wait behind the notice.
    Tell opponent "send zz01"
    Tell opponent "send 01yy"
    StartHelper strangers "$attacker" "$port"
    echo "flood 100000000 16" >&"$strangers_in"
    WaitFor "the flood of strangers" StrangersComing
fi

start=$(date +%s%N)
"$close_request" "$main"
for ((i = 0; i < wait_limit * 100; i++)); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.01
done
took=$((($(date +%s%N) - start) / 1000000))
kill -0 "$program_pid" 2>/dev/null && Fail "the program still runs $took ms after the close ($state)"
status=0
wait "$program_pid" || status=$?
program_pid=
[[ $status == 0 ]] || Fail "the program ended with code $status ($state): $(cat "$work/output")"
((took <= close_limit_ms)) || Fail "the program took $took ms to end after the close ($state)"
echo "PASS: the close ended the program with code 0 after $took ms ($state)"
