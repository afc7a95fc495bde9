#!/usr/bin/env bash
# The DNS-SD components against real avahi-daemons, on a test network of two hosts: the test
# program runs on one, and the other announces a service of its own with avahi-publish.
# Usage: dns_sd_rig_test.sh TEST_PROGRAM
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../../support/lan_rig.sh"
trap RigCleanup EXIT
RigCheck

RigHost here
RigHost there
RigLink here there 192.0.2.1/24 192.0.2.2/24
RigDaemons here
RigDaemons there
RigSpawn there avahi-publish --service "remote game" _mozhu-gomoku._tcp 1600 >/dev/null 2>&1

GOMOKU_RIG_RESPONDER_START=$(RigResponderCommand here)
GOMOKU_RIG_RESPONDER_STOP=$(RigStopResponderCommand)
GOMOKU_RIG_REMOTE_NAME="remote game"
GOMOKU_RIG_MDNS_OFF=$(RigWithoutMdnsCommand)
GOMOKU_RIG_MDNS_ON="umount /etc/nsswitch.conf"
export GOMOKU_RIG_RESPONDER_START GOMOKU_RIG_RESPONDER_STOP GOMOKU_RIG_REMOTE_NAME \
    GOMOKU_RIG_MDNS_OFF GOMOKU_RIG_MDNS_ON

# As a desktop resolves names: the other host by its ".local" name.
GOMOKU_RIG_REMOTE_TARGET="$(RigMachineName there).local" RigRun here "$program"
# With no mDNS in the resolver, by its address.
RigWithoutMdns here
GOMOKU_RIG_REMOTE_TARGET=192.0.2.2 RigRun here "$program" remoteServiceIsOfferedByWhatThisHostResolves
echo "PASS: the DNS-SD components on the test network"
