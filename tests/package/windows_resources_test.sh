#!/usr/bin/env bash
# The resource scripts of the Windows program file compile with Debian's mingw-w64 windres:
# the version information carries the project's file version, and the icon script brings
# the drawn .ico in as one icon group with an image for each of its sizes. Skipped (exit 77)
# where that windres is not installed.
# Usage: windows_resources_test.sh VERSION_RC ICON_RC VERSION
set -euo pipefail

version_rc=$1
icon_rc=$2
version=$3
windres=x86_64-w64-mingw32-windres
# Images in the .ico that app-icon-generator writes.
icon_images=5

Fail() {
    echo "FAIL: $*" >&2
    exit 1
}

if ! command -v "$windres" >/dev/null; then
    echo "SKIP: $windres is not installed (Debian package binutils-mingw-w64-x86-64)"
    exit 77
fi
# The Windows headers come from mingw-w64's own; the host's preprocessor reads them as the
# cross compiler's would, which saves installing that compiler.
headers=/usr/share/mingw-w64/include
[[ -f $headers/winver.h ]] || Fail "no $headers/winver.h (Debian package mingw-w64-x86-64-dev)"
Compile() {
    "$windres" --preprocessor=cpp --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED \
        --preprocessor-arg=-D_WIN32 --preprocessor-arg=-D_WIN64 -I"$headers" \
        -i "$1" -O res -o "$2" || Fail "$windres cannot compile $1"
}
Decompile() {
    "$windres" -i "$1" -O rc
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

Compile "$version_rc" "$work/version.res"
resources=$(Decompile "$work/version.res")
IFS=. read -r major minor patch build <<<"$version"
grep -q "FILEVERSION $major, $minor, $patch, $build\$" <<<"$resources" ||
    Fail "the file version is not $version:"$'\n'"$(grep VERSION <<<"$resources")"
grep -q 'VALUE "FileVersion", "'"$version"'"' <<<"$resources" ||
    Fail "the FileVersion string is not $version"
grep -q 'BLOCK "080403A8"' <<<"$resources" || Fail "no Chinese (PRC) string table"

Compile "$icon_rc" "$work/icon.res"
resources=$(Decompile "$work/icon.res")
groups=$(grep -c 'RT_GROUP_ICON' <<<"$resources" || true)
images=$(grep -c 'RT_ICON' <<<"$resources" || true)
[[ $groups == 1 && $images == "$icon_images" ]] ||
    Fail "the icon script gives $groups icon groups with $images images"

echo "PASS: version information $version and an icon of $images images compile with $windres"
