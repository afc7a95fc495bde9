#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: exactly the program, the desktop entry, the
# metainfo, the theme icons, the manual page, the copyright file and the changelog arrive, the desktop entry and the metainfo pass the desktop's
# validators offline, and each names what was installed beside it.
# Usage: install_tree_test.sh BUILD_DIR APP_ID VERSION ICON_SIZE...
set -euo pipefail
source "$(dirname "$0")/package_test_arguments.sh" "$@"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

desktop=share/applications/$app_id.desktop
metainfo=share/metainfo/$app_id.metainfo.xml
expected=(bin/mozhu-gomoku "$desktop" "$metainfo" share/man/man6/mozhu-gomoku.6.gz
    share/doc/mozhu-gomoku/copyright share/doc/mozhu-gomoku/changelog.gz)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ $installed == "$wanted" ]] ||
    Fail "installed files differ from the expected ones:"$'\n'"$(diff <(echo "$wanted") <(echo "$installed"))"

desktop-file-validate "$prefix/$desktop" || Fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net --pedantic "$prefix/$metainfo" || Fail "appstreamcli rejects $metainfo"

# The desktop entry: the name the players know, the menu it belongs in, and the program and
# icon that this installation provides.
Entry() {
    sed -n "s/^$1=//p" "$prefix/$desktop"
}
[[ $(Entry Name) == "墨竹网络五子棋" ]] || Fail "the desktop entry's name is '$(Entry Name)'"
[[ $(Entry Categories) == *"Game;"* && $(Entry Categories) == *"BoardGame;"* ]] ||
    Fail "the desktop entry's categories are '$(Entry Categories)'"
[[ -x $prefix/bin/$(Entry Exec) ]] || Fail "the desktop entry starts '$(Entry Exec)', not the installed program"
[[ $(Entry Icon) == "$app_id" ]] || Fail "the desktop entry's icon is '$(Entry Icon)'"

# Each theme icon has the size of the folder it is in.
for size in "${sizes[@]}"; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [[ $(file -b "$icon") == "PNG image data, $size x $size, "* ]] ||
        Fail "the ${size}x${size} icon is $(file -b "$icon")"
done

# The metainfo belongs to the desktop entry, names the project's license and lists this version
# as its latest release.
Tag() {
    grep -o "<$1[^>]*>[^<]*" "$prefix/$metainfo" | head -n1 | sed 's/.*>//'
}
[[ $(Tag id) == "$app_id" ]] || Fail "the metainfo's id is '$(Tag id)'"
[[ $(Tag launchable) == "$app_id.desktop" ]] || Fail "the metainfo launches '$(Tag launchable)'"
[[ $(Tag project_license) == GPL-3.0-or-later ]] ||
    Fail "the metainfo's license is '$(Tag project_license)'"
latest=$(grep -o '<release [^>]*version="[^"]*"' "$prefix/$metainfo" | head -n1 | sed 's/.*version="//; s/"$//')
[[ $latest == "$version" ]] || Fail "the metainfo's latest release is '$latest', the program is $version"

echo "PASS: ${#expected[@]} files installed; desktop entry and metainfo valid"
