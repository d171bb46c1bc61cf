#!/usr/bin/env bash
# The disk reports that the flush at the end of an operation failed (strace makes syncfs fail with
# EIO): the operation fails instead of reporting success, an add notes no fingerprint of a copy
# that may not be on the disk, and an uninstall that meets no failure then restores FA exactly.
# Usage: flush_failure_test.sh DORVANE_CLI. Exits 77 (skipped) without strace.
set -euo pipefail
cli=$(readlink -f "$1")
command -v strace >/dev/null 2>&1 || { echo "SKIPPED: strace is missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

mkdir -p "$work/FA" "$work/lib"
printf 'the game' >"$work/FA/game.exe"
printf "FA's own" >"$work/FA/a.dll"
printf 'the lib' >"$work/lib/a.dll"
printf 'new' >"$work/lib/b.pak"
before=$(cd "$work/FA" && find . -mindepth 1 -printf '%p %s %T@\n' | sort)
flush_fails() { strace -qq -o /dev/null -e trace=syncfs -e inject=syncfs:error=EIO "$cli" "$@"; }

code=0
flush_fails add "$work/FA" "$work/lib" >"$work/out" 2>&1 || code=$?
[ $code -eq 1 ] || fail "add with a failed flush exited $code: $(cat "$work/out")"
grep -q 'b.pak' "$work/out" || fail "the add's report names no copy: $(cat "$work/out")"
if grep -q "^[0-9]" "$work/FA/dorvane.sum" 2>/dev/null; then
  fail "a fingerprint was noted for a copy that may not be on the disk: $(cat "$work/FA/dorvane.sum")"
fi
grep -q 'b.pak' "$work/FA/dorvane.dat" || fail "the copy is not recorded"

code=0
flush_fails uninstall "$work/FA" >"$work/out" 2>&1 || code=$?
[ $code -eq 1 ] || fail "uninstall with a failed flush exited $code: $(cat "$work/out")"
grep -qF "$work/FA" "$work/out" || fail "the uninstall's report names no FA directory: $(cat "$work/out")"

"$cli" uninstall "$work/FA" >"$work/out" 2>&1 || fail "the uninstall after them failed: $(cat "$work/out")"
after=$(cd "$work/FA" && find . -mindepth 1 -printf '%p %s %T@\n' | grep -v -e '^\./dorvane\.dat 0 ' -e '^\./dorvane\.sum 0 ' | sort)
[ "$after" = "$before" ] || fail "FA is not as before: $(diff <(echo "$after") <(echo "$before") | tr '\n' '|')"
exit $failed
