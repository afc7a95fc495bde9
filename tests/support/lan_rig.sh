# A local network of test hosts on this machine, for the scripts that test what crosses it.
# Sourced. Each host is a private network namespace with a UTS and a mount namespace of its
# own: its own machine name, its own /run (so its own D-Bus system bus and avahi-daemon, on
# their usual paths) and a resolver that asks that daemon for ".local" names and has no DNS.
# Hosts are joined by virtual Ethernet pairs whose addresses exist only inside them.
#
#   RigCheck               exits 77 (the suite's "skipped") when the rig cannot be built here
#   RigOwnTmp "$0" "$@"    first of all, in a script whose hosts use its X display
#   RigHost NAME           starts host NAME; its machine name is "NAME-<pid of the script>"
#   RigLink A B ADDR_A ADDR_B   joins two hosts; addresses with their prefix length
#   RigDaemons NAME        starts the system bus and avahi-daemon on host NAME (after RigLink)
#   RigStartResponder NAME starts avahi-daemon on host NAME again
#   RigStopResponder NAME  ends avahi-daemon on host NAME; its bus stays
#   RigStopResponderCommand    prints the command that does the same where it runs, for a test;
#                          it fails, saying so, when the daemon has not ended within 30 s
#   RigResponderCommand NAME   prints the command that starts avahi-daemon there, for a test;
#                          lines in rig_avahi_server go into its [server] section
#   RigWithoutMdns NAME    makes host NAME's resolver know no ".local" names from then on
#   RigWithoutMdnsCommand  prints the command that does the same where it runs, for a test;
#                          "umount /etc/nsswitch.conf" there undoes it
#   RigRun NAME CMD...     runs a command on host NAME, on the host's own system bus whatever
#                          the caller's environment says
#   RigSpawn NAME CMD...   the same in the background; its pid in rig_spawned, ended by RigCleanup
#   RigCommandOn NAME      prints the command prefix that runs what follows it on host NAME, for
#                          a test that starts programs there itself and ends them itself
#   RigMachineName NAME    prints host NAME's machine name
#   RigCleanup             ends every process the rig started; the namespaces go with them
# RigCleanup must run on every exit (a trap). Needs root.

rig_work=
declare -A rig_holder=()
rig_pids=()
rig_spawned=
rig_links=0

RigSkip() {
    echo "SKIP: $* (the test builds a network of its own namespaces)"
    exit 77
}

RigCanBuild() {
    [[ $(id -u) == 0 ]] || RigSkip "not root"
    local tool
    for tool in unshare nsenter ip dbus-daemon avahi-daemon avahi-browse; do
        command -v "$tool" >/dev/null || RigSkip "no $tool here"
    done
    unshare --net --mount --uts true 2>/dev/null || RigSkip "namespaces cannot be made here"
}

# Call as RigOwnTmp "$0" "$@" before anything else: runs the script again in a mount namespace
# of its own with a folder of X sockets (/tmp/.X11-unix) of its own. An X display's socket is
# reached from the hosts only by its path there, where another program's X server of the same
# number could take it over. The rest of /tmp stays as it is: the script itself may live there.
RigOwnTmp() {
    RigCanBuild
    if [[ -z ${RIG_OWN_TMP:-} ]]; then
        exec env RIG_OWN_TMP=1 unshare --mount --propagation private \
            bash -c 'mkdir -p /tmp/.X11-unix && mount -t tmpfs rig-x11 /tmp/.X11-unix && exec bash "$@"' rig-tmp "$@"
    fi
}

RigCheck() {
    RigCanBuild
    rig_work=$(mktemp -d)
    # A permissive system bus: everything on it is the test's own.
    cat >"$rig_work/bus.conf" <<'END'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
END
    # ".local" names through the host's own daemon, as a desktop resolves them; no DNS at all.
    sed '/^hosts:/d' /etc/nsswitch.conf >"$rig_work/nsswitch.conf"
    echo 'hosts: files mdns4_minimal [NOTFOUND=return]' >>"$rig_work/nsswitch.conf"
    sed 's/^hosts:.*/hosts: files/' "$rig_work/nsswitch.conf" >"$rig_work/nsswitch-no-mdns.conf"
    : >"$rig_work/resolv.conf"
}

RigHost() {
    local name=$1 ready=$rig_work/$1.ready
    mkdir -p "$rig_work/$name"
    unshare --net --mount --uts --propagation private bash -c '
        set -e
        hostname "$1"
        mount -t tmpfs -o mode=755 rig-run /run
        mkdir -p /run/dbus /run/avahi-daemon
        mount --bind "$2/nsswitch.conf" /etc/nsswitch.conf
        mount --bind "$2/resolv.conf" /etc/resolv.conf
        ip link set lo up
        touch "$3"
        exec sleep infinity' rig-host "$name-$$" "$rig_work" "$ready" &
    rig_holder[$name]=$!
    rig_pids+=($!)
    RigWaitFor "host $name" test -e "$ready"
}

RigRun() {
    local name=$1
    shift
    nsenter --target "${rig_holder[$name]}" --net --mount --uts -- \
        env -u DBUS_SYSTEM_BUS_ADDRESS "$@"
}

# Not RigRun with &: that would leave a subshell's pid, not the command's.
RigSpawn() {
    local name=$1
    shift
    nsenter --target "${rig_holder[$name]}" --net --mount --uts -- \
        env -u DBUS_SYSTEM_BUS_ADDRESS "$@" &
    rig_spawned=$!
    rig_pids+=("$rig_spawned")
}

RigCommandOn() {
    echo "nsenter --target ${rig_holder[$1]} --net --mount --uts -- env -u DBUS_SYSTEM_BUS_ADDRESS"
}

RigWithoutMdns() {
    RigRun "$1" mount --bind "$rig_work/nsswitch-no-mdns.conf" /etc/nsswitch.conf
}

RigWithoutMdnsCommand() {
    echo "mount --bind $rig_work/nsswitch-no-mdns.conf /etc/nsswitch.conf"
}

RigMachineName() {
    RigRun "$1" hostname
}

RigLink() {
    local a=$1 b=$2 address_a=$3 address_b=$4 end_a end_b
    rig_links=$((rig_links + 1))
    end_a=rg$$l${rig_links}a end_b=rg$$l${rig_links}b
    ip link add "$end_a" type veth peer name "$end_b"
    ip link set "$end_a" netns "${rig_holder[$a]}"
    ip link set "$end_b" netns "${rig_holder[$b]}"
    RigRun "$a" ip addr add "$address_a" dev "$end_a"
    RigRun "$b" ip addr add "$address_b" dev "$end_b"
    RigRun "$a" ip link set "$end_a" up
    RigRun "$b" ip link set "$end_b" up
    echo "$end_a" >>"$rig_work/$a/interfaces"
    echo "$end_b" >>"$rig_work/$b/interfaces"
}

RigDaemons() {
    local name=$1 bus_address=$rig_work/$1/bus-address
    RigSpawn "$name" dbus-daemon --config-file="$rig_work/bus.conf" --nofork --nopidfile \
        --print-address=3 3>"$bus_address" 2>"$rig_work/$name/bus.log"
    RigWaitFor "the system bus of $name" test -s "$bus_address"
    RigStartResponder "$name"
}

RigResponderCommand() {
    local name=$1 config=$rig_work/$1/avahi-daemon.conf
    cat >"$config" <<END
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=$(paste -sd, "$rig_work/$name/interfaces")
enable-dbus=yes
${rig_avahi_server:-}
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
END
    # Returns once the daemon runs; avahi-daemon --kill on the same host ends it.
    echo "avahi-daemon --daemonize --no-drop-root --no-chroot --no-rlimits -f $config"
}

RigStartResponder() {
    local command
    command=$(RigResponderCommand "$1")
    # shellcheck disable=SC2086
    RigRun "$1" $command
}

RigStopResponder() {
    RigRun "$1" avahi-daemon --kill
    RigWaitFor "the end of avahi-daemon on $1" RigResponderGone "$1"
}

RigStopResponderCommand() {
    echo 'avahi-daemon --kill && i=0 && while avahi-daemon --check; do' \
        'i=$((i + 1)); [ $i -lt 300 ] || { echo "FAIL: avahi-daemon did not end" >&2; exit 1; };' \
        'sleep 0.1; done'
}

RigResponderGone() {
    ! RigRun "$1" avahi-daemon --check
}

# Waits up to 30 s for a command to succeed, however long each try takes; $1 says what is
# waited for.
RigWaitFor() {
    local what=$1 deadline=$((SECONDS + 30))
    shift
    while ((SECONDS < deadline)); do
        "$@" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "FAIL: $what did not come up" >&2
    exit 1
}

RigCleanup() {
    local name pid
    for name in "${!rig_holder[@]}"; do
        RigRun "$name" avahi-daemon --kill 2>/dev/null || true
    done
    for pid in "${rig_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${rig_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    # It runs as a trap under set -e: a test that skipped before building anything must still
    # end with its own code.
    [[ -z $rig_work ]] || rm -rf "$rig_work"
}
