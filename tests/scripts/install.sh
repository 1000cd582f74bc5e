#!/usr/bin/env bash
# cmake --install of a build folder into a new prefix: the game in bin/, a desktop entry and
# AppStream metadata that their validators pass, and the icon the entry names at every
# hicolor size it is installed at, each a PNG of that size.
set -euo pipefail
build="$1"
prefix="$(mktemp -d "${TMPDIR:-/tmp}/skylance-install-XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }
id=io.github.skylance.Skylance
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/skylance" ] || fail "no bin/skylance"
entry="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$entry" ] || fail "no desktop entry"
[ -f "$metainfo" ] || fail "no metainfo"
desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused the metainfo"
grep -qx "Exec=skylance" "$entry" || fail "the entry does not start bin/skylance"
grep -qx "Icon=$id" "$entry" || fail "the entry names another icon"
# The class the game gives its window (platform/sdl/sdl_window.cpp).
grep -qx "StartupWMClass=skylance" "$entry" || fail "the entry does not name the window's class"
sizes=()
for icon in "$prefix"/share/icons/hicolor/*/apps/"$id".png; do
  [ -f "$icon" ] || fail "no icon in the hicolor theme"
  size="$(basename "$(dirname "$(dirname "$icon")")")"
  # A PNG signature, then IHDR's width and height.
  read -r signature width height < <(od -An -tx1 -j0 -N8 "$icon" | tr -d ' \n'; echo -n ' ';
    od -An -tu4 --endian=big -j16 -N8 "$icon")
  [ "$signature" = 89504e470d0a1a0a ] || fail "$icon is no PNG"
  [ "${width}x${height}" = "$size" ] || fail "$icon is ${width}x${height}, not $size"
  sizes+=("$size")
done
for want in 16x16 32x32 48x48 64x64 128x128 256x256; do
  [[ " ${sizes[*]} " == *" $want "* ]] || fail "no $want icon"
done
# The theme, the entry and the metadata together, as a software centre reads them.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli refused the installed tree"
echo "installed and valid: bin/skylance, $id (.desktop, .metainfo.xml), icons ${sizes[*]}"
