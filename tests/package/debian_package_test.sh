#!/usr/bin/env bash
# The Debian package that CPack builds from this build: its control data name the package and
# version, it depends on the package of every library the program loads, on the Qt platform
# plugins and on the CJK font, it recommends the mDNS responder, it holds exactly the installed
# files, laid out as Debian's games are (the program in /usr/games, which its desktop entry
# starts, a manual page and a changelog of this version), its copyright file says,
# machine-readably, that all of it is under the GPL, version 3 or later, and lintian finds no
# error and nothing to warn of.
# Usage: debian_package_test.sh BUILD_DIR APP_ID VERSION ICON_SIZE...
set -euo pipefail
source "$(dirname "$0")/package_test_arguments.sh" "$@"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
    Fail "cpack failed: $(cat "$work/cpack.log")"
deb=$work/mozhu-gomoku_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || Fail "no $(basename "$deb"); cpack made: $(ls "$work")"

Field() {
    dpkg-deb -f "$deb" "$1"
}
[[ $(Field Package) == mozhu-gomoku ]] || Fail "the package is called '$(Field Package)'"
[[ $(Field Version) == "$version" ]] || Fail "the package's version is '$(Field Version)'"
[[ $(Field Section) == games ]] || Fail "the package's section is '$(Field Section)'"
[[ -n $(Field Maintainer) && -n $(Field Description) ]] || Fail "no maintainer or description"

# Depends, as package names without their versions.
depends=" $(Field Depends | sed 's/([^)]*)//g; s/,/ /g') "
Requires() {
    [[ $depends == *" $1 "* ]] || Fail "Depends lacks $1: $(Field Depends)"
}
Requires qt6-qpa-plugins
Requires qt6-wayland
Requires fonts-arphic-uming
for library in libqt6core6 libqt6gui6 libqt6widgets6; do
    Requires "$library"
done
# The mDNS responder and its resolver module are recommended, never required: the program
# runs without them.
recommends=" $(Field Recommends | sed 's/([^)]*)//g; s/,/ /g') "
for package in avahi-daemon libnss-mdns; do
    [[ $recommends == *" $package "* ]] || Fail "Recommends lacks $package: $(Field Recommends)"
    [[ $depends != *" $package "* ]] || Fail "Depends names $package"
done
# Every shared library that the packaged program needs comes from a package it depends on.
OwnerOf() {
    local path
    # The package database may know a library by its /usr path or by the merged /lib one.
    for path in "$1" "$(realpath "$1")" "/usr$1" "${1#/usr}"; do
        dpkg -S "$path" 2>/dev/null | head -n1 | cut -d: -f1 && return
    done
    Fail "no package owns $1"
}
dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/games/mozhu-gomoku
[[ -x $program ]] || Fail "the package has no program in /usr/games, where Debian's games go"
resolved=$(ldd "$program")
for needed in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(awk -v name="$needed" '$1 == name && $2 == "=>" { print $3 }' <<<"$resolved")
    [[ -n $path ]] || Fail "$needed is not installed here"
    Requires "$(OwnerOf "$path")"
done

# Regular files only; the folders come with them.
expected=(./usr/games/mozhu-gomoku "./usr/share/applications/$app_id.desktop"
    "./usr/share/metainfo/$app_id.metainfo.xml" ./usr/share/doc/mozhu-gomoku/copyright
    ./usr/share/doc/mozhu-gomoku/changelog.gz ./usr/share/man/man6/mozhu-gomoku.6.gz)
for size in "${sizes[@]}"; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
packed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ $packed == "$wanted" ]] ||
    Fail "the package's files differ from the expected ones:"$'\n'"$(diff <(echo "$wanted") <(echo "$packed"))"

# Debian's machine-readable format: its header, one paragraph for all files, and the license's
# own paragraph pointing at the text every Debian system carries.
copyright=$work/root/usr/share/doc/mozhu-gomoku/copyright
[[ $(head -n1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    Fail "the copyright file is not in the machine-readable format: $(head -n1 "$copyright")"
[[ $(sed -n '/^Files: \*$/,/^$/p' "$copyright" | sed -n 's/^License: //p') == "GPL-3+" ]] ||
    Fail "the copyright file does not put all files under GPL-3+"
[[ $(sed -n '/^License: GPL-3+$/,/^$/p' "$copyright") == *'"/usr/share/common-licenses/GPL-3"'* ]] ||
    Fail "the copyright file's license paragraph does not point at the license's text"

# The desktop entry starts the packaged program by its path: /usr/games is on the players' PATH
# in Debian, but not on every session's.
exec=$(sed -n 's/^Exec=//p' "$work/root/usr/share/applications/$app_id.desktop")
[[ $exec == /usr/games/mozhu-gomoku ]] || Fail "the desktop entry starts '$exec', not /usr/games/mozhu-gomoku"

gzip -dc "$work/root/usr/share/doc/mozhu-gomoku/changelog.gz" >"$work/changelog"
changed=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[[ $changed == "$version" ]] || Fail "the changelog's latest version is '$changed', the package's $version"

command -v lintian >/dev/null || Fail "lintian is not installed (Debian package lintian)"
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    Fail "lintian finds fault with the package:"$'\n'"$(grep -v 'root privileges' "$work/lintian.log")"

echo "PASS: $(basename "$deb"), Depends: $(Field Depends); Recommends: $(Field Recommends)"
