# What the end-to-end tests on a test network share: copies of the program on its hosts, shown
# in one private X display and driven as players would. Sourced after tests/support/lan_rig.sh
# and tools/x_session.sh; the caller builds its hosts between StartLanPlay and ShowLanPlay.

title=墨竹网络五子棋

# The session's tidy-up (KeepTidy) with the test network's, then the check that the network can
# be built here.
StartLanPlay() {
    KeepTidy RigCleanup
    RigCheck
}

# The private X display that shows every host's copies.
ShowLanPlay() {
    StartDisplay 1280x800
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR=$work/runtime
}

# Starts a copy on host $1 and creates a game; sets host_pid and host_main.
StartHostCopy() {
    local login
    RigSpawn "$1" "$program" >"$work/host.log" 2>&1
    host_pid=$rig_spawned
    login=$(WaitForWindow "$host_pid" 登录 263 140)
    ClickControl "$login" login-ok # with 建立游戏 selected as at start
    host_main=$(WaitForWindow "$host_pid" "$title" 563 400)
    xdotool windowmove --sync "$host_main" 0 0
}

# The visible windows of process $1 other than window $2: the field's drop-down list is one.
OtherWindows() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
        [[ $window == "$2" ]] || echo "$window"
    done
}

# Waits for the list of games that drops from the guest's host field; sets list.
WaitForGameList() {
    local i
    list=
    for ((i = 0; i < wait_limit * 10; i++)); do
        list=$(OtherWindows "$guest_pid" "$guest_login" | head -n1)
        [[ -n $list ]] && return 0
        sleep 0.1
    done
    Fail "the host field offered no game"
}

# Prints what the field with the focus holds, copied through the clipboard.
FieldText() {
    xdotool key --clearmodifiers ctrl+a ctrl+c
    xclip -selection clipboard -out 2>/dev/null || true
}

# Whether the field with the focus holds $1.
FieldHolds() {
    [[ $(FieldText) == "$1" ]]
}

# Picks the first game of the list with the mouse; the field must then hold $1.
PickFirstGame() {
    local picked
    ClickIn "$list" 10 7
    picked=$(FieldText)
    [[ $picked == "$1" ]] || Fail "picking the game filled the field with '$picked'"
}

# The guest's main window once it has joined; sets guest_main.
JoinedGuest() {
    guest_main=$(WaitForWindow "$guest_pid" "$title" 563 400)
    xdotool windowmove --sync "$guest_main" 640 0
}
