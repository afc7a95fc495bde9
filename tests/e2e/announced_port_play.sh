#!/usr/bin/env bash
# A game behind a port mapping, joined on the port it announced: on a test network of three
# hosts (private namespaces, each with its own system bus and avahi-daemon), the host copy
# waits on its own link, which the guest does not reach; a mapper between the two links
# forwards its port 1601 to the host's 1600 and announces the game there, on port 1601, where
# nothing listens on 1600. The guest, in the same private X display, picks the game from its
# host field's list and presses Enter, and the two play to the end through the mapping.
# Reports itself skipped (77) where the test network cannot be built.
# Usage: announced_port_play.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/../support/lan_rig.sh"
RigOwnTmp "$0" "$@"
program=$(realpath "$1")
here=$(dirname "$0")
source "$here/../../tools/x_session.sh"
source "$here/game_to_the_end.sh"
source "$here/lan_play.sh"
command -v socat >/dev/null || RigSkip "no socat here"

StartLanPlay
RigHost host
RigHost mapper
RigHost guest
RigLink host mapper 192.0.2.1/24 192.0.2.2/24
RigLink mapper guest 198.51.100.1/24 198.51.100.2/24
RigDaemons host
RigDaemons mapper
RigDaemons guest
ShowLanPlay

mapper=$(RigMachineName mapper)

StartHostCopy host

RigSpawn mapper socat TCP-LISTEN:1601,reuseaddr,fork TCP:192.0.2.1:1600
RigSpawn mapper avahi-publish -s "mapped game" _mozhu-gomoku._tcp 1601 >/dev/null 2>&1

RigSpawn guest "$program" >"$work/guest.log" 2>&1
guest_pid=$rig_spawned
guest_login=$(WaitForWindow "$guest_pid" 登录 263 140)
ClickControl "$guest_login" login-join # the focus goes into the field
WaitForGameList
PickFirstGame "$mapper.local"
xdotool key Return
JoinedGuest
PlayToTheEnd "$host_pid" "$host_main" "$guest_pid" "$guest_main" "$work/host.log" "$work/guest.log"
echo "PASS: the game announced on port 1601 was joined there and played to the end"
