#!/usr/bin/env bash
# Two real copies of the game whose moves cross on a slow link. The host runs in a network
# namespace of its own; the guest joins "localhost", where the relay (match-test-relay) stands
# between them and holds what passes each way for a while, as Wi-Fi may. One private X display
# shows both main windows, driven with xdotool: in every round both players press at once, each
# before the other's stone has arrived. The games:
#   1. both take the same intersection; then four rounds, and both complete five at once;
#   2. white's fifth stone goes onto the intersection black takes at the same moment;
#   3. black completes five while white places a stone elsewhere.
# After every round both boards are read back from the screen and compared, and every notice
# each copy shows is read (a triple click selects its text, which the X primary selection then
# holds) and printed. Only rounds the relay saw cross count: a game with one that did not is
# played again. It passes when after every round both boards are equal, the host's stone stands
# and each copy tells what the rules give, and both programs end with code 0.
# Usage: crossing_moves.sh PROGRAM RELAY [TIMES]   (each game played TIMES times, default 1)
set -euo pipefail
program=$(realpath "$1")
relay=$(realpath "$2")
times=${3:-1}
delay_ms=60
here=$(dirname "$0")
source "$here/../../tools/x_session.sh"

if ! unshare --net true 2>/dev/null; then
    echo "SKIP: no network namespace of its own can be made here for the host (that needs root" \
        "or user namespaces)"
    exit 77
fi

host_pid= guest_pid= relay_pid=
EndGame() {
    EndProcesses "$host_pid" "$guest_pid" "$relay_pid"
    host_pid= guest_pid= relay_pid=
}
KeepTidy EndGame
StartDisplay 1280x800
title=墨竹网络五子棋
# Where each copy's notices are put, clear of both boards.
host_park="0 450" guest_park="640 450"

declare -A texts=(
    [S]=对方与你同时在此落子，以黑棋为准，请重新落子。 [W]=恭喜你，你已经胜出！！！
    [L]=你输了，请再接再厉！！！ [D]=双方同时落子，胜负难分，本局和棋！！！
)
# The texts of notices given by their letters joined with "+" ("W+D"), one per line.
Texts() {
    local letter
    for letter in ${1//+/ }; do
        echo "${texts[$letter]}"
    done
}

# The games: rounds "HOST'S CELL/GUEST'S CELL/HOST'S NOTICES/GUEST'S NOTICES", a cell
# "column,row", notices as Texts takes them.
games=(
    "10,10/10,10//S 1,1/1,3// 2,1/2,3// 3,1/3,3// 4,1/4,3// 5,1/5,3/W+D/W+D"
    "1,1/1,3// 3,1/2,3// 5,1/3,3// 7,1/4,3// 5,3/5,3/D/W+D"
    "1,1/1,3// 2,1/3,3// 3,1/5,3// 4,1/7,3// 5,1/10,10/W/L"
)

# Waits until the file has a line matching the pattern.
WaitForLine() {
    local file=$1 pattern=$2 i
    for ((i = 0; i < wait_limit * 10; i++)); do
        grep -q "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    Fail "no line \"$pattern\" in $file: $(cat "$file")"
}

# Whether the area X Y WIDTH HEIGHT of the screenshot has any dark pixel.
HasInk() {
    local minimum
    minimum=$(convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format '%[fx:minima]' info:)
    [[ $(awk -v m="$minimum" 'BEGIN { print (m < 0.5) }') == 1 ]]
}

# Prints the board whose picture's top left is at X Y of the screenshot: one line per row,
# "B", "W" or "." per column, read 4 or 5 pixels right of and below each intersection, clear of
# the grid lines and well inside a stone's disc.
ReadBoard() {
    convert "$1" -crop "380x380+$(($2 + 15))+$(($3 + 15))" +repage -sample 19x19 -depth 8 rgb:- |
        od -An -v -tu1 -w57 | awk '{
            line = ""
            for (i = 1; i <= NF; i += 3) {
                if ($i == 0 && $(i + 1) == 0 && $(i + 2) == 0) line = line "B"
                else if ($i == 255 && $(i + 1) == 255 && $(i + 2) == 255) line = line "W"
                else line = line "."
            }
            print line
        }'
}

# The mark of the cell "column,row" on a board ReadBoard printed.
MarkAt() {
    local column=${2%,*} row=${2#*,}
    sed -n "${row}p" <<<"$1" | cut -c "$column"
}

# Prints the id of the notice of copy $1 (host or guest) that is up, if any, and moves it clear
# of the boards.
NoticeOf() {
    local pid_var=${1}_pid main_var=${1}_main park_var=${1}_park window
    for window in $(WindowsOf "${!pid_var}" "$title"); do
        [[ $window == "${!main_var}" ]] && continue
        # shellcheck disable=SC2086 # the park is two numbers
        xdotool windowmove --sync "$window" ${!park_var}
        echo "$window"
        return 0
    done
}

# Reads and dismisses the notices copy $1 shows one after another, waiting up to $2 tenths of a
# second for the first; prints their texts, one per line.
TakeNotices() {
    local side=$1 wait=$2 pid_var=${1}_pid notice i
    for ((i = 0; i <= wait; i++)); do
        notice=$(NoticeOf "$side")
        if [[ -n $notice ]]; then
            # What the primary selection held before is not this notice's.
            xclip -i -selection primary </dev/null >/dev/null 2>&1
            xdotool mousemove --window "$notice" 40 17 click --repeat 3 --delay 40 1
            xclip -o -selection primary 2>/dev/null || printf '(unreadable)'
            echo
            xdotool windowfocus --sync "$notice" key Return
            WaitForGone "$notice"
            i=0 wait=10  # the next one comes as soon as this one has gone
            kill -0 "${!pid_var}" 2>/dev/null || return 0
            continue
        fi
        ((i < wait)) && sleep 0.1
    done
    return 0
}

StartGame() {
    local login
    unshare --net bash -c 'ip link set lo up && exec "$0"' "$program" >"$work/host.log" 2>&1 &
    host_pid=$!
    login=$(WaitForWindow "$host_pid" 登录 263 140)
    ClickControl "$login" login-ok # with 建立游戏 selected as at start
    host_main=$(WaitForWindow "$host_pid" "$title" 563 400)
    xdotool windowmove --sync "$host_main" 0 0
    "$relay" 1600 "$delay_ms" "/proc/$host_pid/ns/net" >"$work/relay.log" 2>&1 &
    relay_pid=$!
    WaitForLine "$work/relay.log" '^listening$'

    "$program" >"$work/guest.log" 2>&1 &
    guest_pid=$!
    login=$(WaitForWindow "$guest_pid" 登录 263 140)
    ClickControl "$login" login-join
    ClickControl "$login" login-host
    xdotool type --delay 20 localhost
    xdotool key Return
    guest_main=$(WaitForWindow "$guest_pid" "$title" 563 400)
    xdotool windowmove --sync "$guest_main" 640 0
    WaitForLine "$work/relay.log" '^connected$'
    # The host lists its opponent second, the guest its connection first: both may move.
    local i
    for ((i = 0; i < wait_limit * 10; i++)); do
        import -window root "$work/screen.png"
        HasInk "$work/screen.png" 420 20 140 16 && HasInk "$work/screen.png" 1060 2 140 16 && return 0
        sleep 0.1
    done
    Fail "the two copies did not list their connection"
}

# The times the relay read and passed on move $2 (1, 2, ...) of direction $1: "READ PASSED".
MoveTimes() {
    awk -v direction="$1" -v n="$2" '$1 == direction && $2 != "(closed)" && ++seen == n {
        print $4, $6 }' "$work/relay.log"
}

# Plays round number $1 of the game, given as in games: both press at once. Sets round_crossed,
# round_equal (both boards are equal) and round_ok (and as the rules give), and prints what was
# seen.
PlayRound() {
    local number=$1 round=$2 host_cell guest_cell host_expected guest_expected
    IFS=/ read -r host_cell guest_cell host_expected guest_expected <<<"$round"
    xdotool mousemove --window "$host_main" $((20 * ${host_cell%,*})) $((20 * ${host_cell#*,})) \
        mousedown 1 mouseup 1 \
        mousemove --window "$guest_main" $((20 * ${guest_cell%,*})) $((20 * ${guest_cell#*,})) \
        mousedown 1 mouseup 1

    # Both moves have passed the relay (or a press was refused and only one comes).
    local i host_times= guest_times=
    for ((i = 0; i < 50; i++)); do
        host_times=$(MoveTimes far\>near "$number")
        guest_times=$(MoveTimes near\>far "$number")
        [[ -n $host_times && -n $guest_times ]] && break
        sleep 0.1
    done
    # Each copy sent its move before the relay passed it the other's.
    round_crossed=0
    if [[ -n $host_times && -n $guest_times ]]; then
        round_crossed=$(awk -v h="$host_times" -v g="$guest_times" 'BEGIN {
            split(h, host); split(g, guest); print (host[1] < guest[2] && guest[1] < host[2]) }')
    fi

    # The boards, once both copies have applied what came, with their notices out of the way.
    local host_board= guest_board=
    for ((i = 0; i < 30; i++)); do
        NoticeOf host >/dev/null
        NoticeOf guest >/dev/null
        import -window root "$work/screen.png"
        host_board=$(ReadBoard "$work/screen.png" 0 0)
        guest_board=$(ReadBoard "$work/screen.png" 640 0)
        [[ $host_board == "$guest_board" ]] && break
        sleep 0.1
    done
    local host_notices guest_notices
    host_notices=$(TakeNotices host "$([[ -n $host_expected ]] && echo 20 || echo 0)")
    guest_notices=$(TakeNotices guest "$([[ -n $guest_expected ]] && echo 20 || echo 0)")

    local guest_mark=W
    [[ $host_cell == "$guest_cell" ]] && guest_mark=B
    round_equal=0 round_ok=1
    [[ $host_board == "$guest_board" ]] && round_equal=1 || round_ok=0
    [[ $(MarkAt "$host_board" "$host_cell") == B && $(MarkAt "$guest_board" "$host_cell") == B ]] ||
        round_ok=0
    [[ $(MarkAt "$host_board" "$guest_cell") == "$guest_mark" &&
        $(MarkAt "$guest_board" "$guest_cell") == "$guest_mark" ]] || round_ok=0
    [[ $host_notices == "$(Texts "$host_expected")" ]] || round_ok=0
    [[ $guest_notices == "$(Texts "$guest_expected")" ]] || round_ok=0

    echo "  round $number: host $host_cell, guest $guest_cell;" \
        "$( ((round_crossed)) && echo crossed || echo "did not cross") (relay: host's move" \
        "read ${host_times:-none}, guest's ${guest_times:-none});" \
        "boards $([[ $host_board == "$guest_board" ]] && echo equal || echo DIFFER)"
    echo "    host's notices: ${host_notices:-none}" | paste -sd '|'
    echo "    guest's notices: ${guest_notices:-none}" | paste -sd '|'
    if [[ $host_board != "$guest_board" ]]; then
        paste -d ' ' <(echo "$host_board") <(echo "$guest_board") | sed 's/^/      /'
    fi
}

games_played=0 games_crossed=0 games_equal=0 games_ok=0 failures=0
rounds_played=0 rounds_crossed=0 rounds_equal=0
for ((pass = 1; pass <= times; pass++)); do
    for ((game = 0; game < ${#games[@]}; game++)); do
        for attempt in 1 2 3; do
            echo "game $((game + 1)), pass $pass, attempt $attempt:"
            StartGame
            read -ra rounds <<<"${games[$game]}"
            crossed=1 equal=1 ok=1
            for ((number = 1; number <= ${#rounds[@]}; number++)); do
                PlayRound "$number" "${rounds[number - 1]}"
                rounds_played=$((rounds_played + 1))
                rounds_crossed=$((rounds_crossed + round_crossed))
                rounds_equal=$((rounds_equal + round_equal))
                ((round_crossed)) || crossed=0
                ((round_equal)) || equal=0
                ((round_ok)) || ok=0
                # After a round that did not cross, or once a copy has ended, the rest tells
                # nothing more; after one that went wrong, it tells how the game ends.
                ((round_crossed)) || break
                kill -0 "$host_pid" 2>/dev/null && kill -0 "$guest_pid" 2>/dev/null || break
            done
            if ((crossed && ok)); then
                for side in host guest; do
                    pid_var=${side}_pid
                    status=0
                    WaitForEnd "${!pid_var}" || status=$?
                    printf -v "$pid_var" ''
                    if [[ $status != 0 ]]; then
                        echo "  the $side's program ended with code $status"
                        ok=0
                    fi
                done
            fi
            EndGame
            games_played=$((games_played + 1))
            ((crossed)) || continue
            games_crossed=$((games_crossed + 1))
            games_equal=$((games_equal + equal))
            games_ok=$((games_ok + ok))
            ((ok)) || failures=$((failures + 1))
            break
        done
        if ((!crossed)); then
            echo "  its moves did not cross in any attempt"
            failures=$((failures + 1))
        fi
    done
done
echo "games played: $games_played; all of whose moves crossed: $games_crossed; of those," \
    "with equal boards after every round: $games_equal, and ending as the rules give: $games_ok"
echo "rounds played: $rounds_played; crossed: $rounds_crossed; with equal boards: $rounds_equal"
((failures == 0)) || Fail "$failures game(s) did not end alike on both copies"
echo "PASS: crossing moves ended alike on both copies"
