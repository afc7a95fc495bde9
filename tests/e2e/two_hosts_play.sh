#!/usr/bin/env bash
# Two real copies of the game on two hosts of a test network (private namespaces joined by a
# virtual Ethernet pair, each with its own system bus and avahi-daemon), shown in one private
# X display and driven with xdotool as players would:
#  1. the host creates a game and is announced; the guest chooses 加入游戏, its host field
#     offers the game in a list that drops by itself, where a click on 关于 opens the About box
#     at once; the guest opens the list again, picks the game (the field then holds the host's
#     ".local" name) and presses Enter; the announcement is gone once the guest is connected; they play to the
#     end over the link;
#  2. with no avahi-daemon on the guest's host the dialog is as it always was: nothing is
#     offered, the host's address is typed by hand, and they play to the end again.
# Reports itself skipped (77) where the test network cannot be built.
# Usage: two_hosts_play.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/../support/lan_rig.sh"
RigOwnTmp "$0" "$@"
program=$(realpath "$1")
here=$(dirname "$0")
source "$here/../../tools/x_session.sh"
source "$here/game_to_the_end.sh"
source "$here/lan_play.sh"

StartLanPlay
RigHost host
RigHost guest
RigLink host guest 192.0.2.1/24 192.0.2.2/24
RigDaemons host
RigDaemons guest
ShowLanPlay

service=$(RigMachineName host)
type=_mozhu-gomoku._tcp

# Whether the host's game is announced, as the guest's host sees the network.
Announced() {
    RigRun guest avahi-browse --parsable --terminate "$type" | grep -q ";$service;$type;"
}
NotAnnounced() {
    ! Announced
}

# Whether process $1 runs a thread that talks to avahi-daemon.
TalksToTheDaemon() {
    grep -qx 'avahi session' /proc/"$1"/task/*/comm 2>/dev/null
}

# Whether the list of games is shown.
ListShown() {
    xdotool search --onlyvisible --pid "$guest_pid" 2>/dev/null | grep -qx "$list"
}

# Starts a guest copy on the guest and chooses 加入游戏; sets guest_pid and guest_login.
# Nothing of the browse may run before the choice, and so before the dialog's first frame.
StartGuestCopy() {
    RigSpawn guest "$program" >"$work/guest.log" 2>&1
    guest_pid=$rig_spawned
    guest_login=$(WaitForWindow "$guest_pid" 登录 263 140)
    ! TalksToTheDaemon "$guest_pid" || Fail "the guest's dialog looked for games before 加入游戏"
    ClickControl "$guest_login" login-join # the focus goes into the field
    RigWaitFor "the guest's browse" TalksToTheDaemon "$guest_pid"
}

# 1. The game found and picked.
StartHostCopy host
RigWaitFor "the host's announcement on the guest's host" Announced
StartGuestCopy
WaitForGameList
# The list dropped by itself; a click outside it acts at once, as well as closing it.
ClickControl "$guest_login" login-about
about=$(WaitForWindow "$guest_pid" 关于 278 210)
ClickControl "$about" about-ok
WaitForGone "$about"
WaitForGone "$list"
xdotool key Down                                   # the field's drop-down key opens it again
WaitFor "the list again after Down" ListShown
PickFirstGame "$service.local"
xdotool key Return
JoinedGuest
RigWaitFor "the end of the announcement once the guest is connected" NotAnnounced
PlayToTheEnd "$host_pid" "$host_main" "$guest_pid" "$guest_main" "$work/host.log" "$work/guest.log"

# 2. No daemon on the guest's host: the address typed by hand.
RigStopResponder guest
StartHostCopy host
StartGuestCopy
xdotool type --delay 20 192.0.2.1
# Once the field holds what was typed, the dialog has offered its games at every key; with no
# daemon on its host, nothing can bring it one later.
WaitFor "the typed address in the host field" FieldHolds 192.0.2.1
[[ -z $(OtherWindows "$guest_pid" "$guest_login") ]] || Fail "a list opened with no daemon"
xdotool key Return
JoinedGuest
PlayToTheEnd "$host_pid" "$host_main" "$guest_pid" "$guest_main" "$work/host.log" "$work/guest.log"
echo "PASS: the two hosts found each other, played to the end, and played again by address"
