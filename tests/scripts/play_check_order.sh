#!/usr/bin/env bash
# ./play and the configure and build steps of ./check, one after the other in both orders,
# twice, on a copy of the tree as a fresh clone has it: neither may leave the build folder
# they share unable to do the other's job. Only the game and the smallest test target are
# built, with CMAKE_BUILD_PARALLEL_LEVEL jobs (4 unless set).
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d "${1:-${TMPDIR:-/tmp}}/skylance-scripts-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "play/check order test: $*" >&2; exit 1; }
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}"
# The files a clone has, with the changes not yet committed: the tree without what
# .gitignore names, nor the repository itself. No git needed: the sources may come from a
# tarball.
excludes=(--exclude=./.git)
while IFS= read -r pattern; do
  case "$pattern" in '' | '#'*) continue ;; esac
  pattern="${pattern%/}"
  case "$pattern" in /*) excludes+=("--exclude=.$pattern") ;; *) excludes+=("--exclude=$pattern") ;; esac
done <"$src/.gitignore"
tar -C "$src" "${excludes[@]}" -cf - . | tar -xf - -C "$scratch"
cd "$scratch"
[ ! -e build ] || fail "the copy has a build folder"

play() {
  ./play --build-only >/dev/null || fail "./play --build-only failed ($1)"
  [ -x build/release/skylance ] || fail "./play built no game ($1)"
}
check() {
  tools/configure release >/dev/null || fail "the release configure of ./check failed ($1)"
  cmake --build build/release --target skylance skylance_archive_tests >/dev/null ||
    fail "./check's release build has no tests ($1)"
  [ -x build/release/tests/skylance_archive_tests ] || fail "no test binary ($1)"
}
play "fresh copy"
stamp="$(stat -c %Y build/release/skylance)"
check "after ./play"
play "after ./check"
check "after ./play, ./check and ./play"
# Switching between the two never builds the game again.
[ "$(stat -c %Y build/release/skylance)" = "$stamp" ] || fail "switching rebuilt the game"
echo "./play and ./check share build/release in either order"
