#!/usr/bin/env bash
# The tests that need root report themselves skipped where an ordinary user runs them: each
# command runs here as the unprivileged user of a user namespace of its own, with no user mapped
# into it, and must say "SKIP:" and end with code 77, whatever it tidies up on its way out.
# Usage: unprivileged_skip_test.sh COMMAND... [-- COMMAND...]
set -euo pipefail
unshare --user true 2>/dev/null || { echo "SKIP: no user namespace can be made here"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0 tested=0
command=()
for word in "$@" --; do
    if [[ $word != -- ]]; then
        command+=("$word")
        continue
    fi
    ((${#command[@]})) || continue
    status=0
    unshare --user "${command[@]}" >"$work/out" 2>&1 </dev/null || status=$?
    if [[ $status != 77 ]] || ! grep -q '^SKIP: ' "$work/out"; then
        cat "$work/out" >&2
        echo "FAIL: as an ordinary user, '${command[*]}' ended with $status, not 77 after a SKIP line" >&2
        failed=1
    fi
    tested=$((tested + 1))
    command=()
done
((failed == 0)) || exit 1
echo "PASS: as an ordinary user, $tested tests said SKIP and ended with 77"
