#!/usr/bin/env bash
# What hillwright_1.0-1_amd64.deb holds, looked at without installing it:
# - its control fields, and its contents listed (dpkg-deb -c);
# - the programs, the desktop entry and icon, the help page with every
#   picture it shows, the samples, a manual page for each program, the
#   copyright file and the changelog, where Debian wants them;
# - the desktop entry, taken out of the package, passes desktop-file-validate;
# - hillwright-cli's manual page has every option its --help has;
# - the packaged hillwright-cli runs and writes a map of a packaged sample;
# - lintian finds no errors in it (when lintian is installed).
# Ends with a line in ctest's words, which tools/test.sh counts.
#   deb-test.sh DEB
set -u
deb=$(realpath "$1")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"

passed=0 failed=0
check() { # NAME COMMAND...: one counted check
  local name=$1; shift
  if "$@"; then
    passed=$((passed + 1)); echo "deb: $name: passed"
  else
    failed=$((failed + 1)); echo "deb: $name: FAILED"
  fi
}

echo "deb: $deb"
dpkg-deb --info "$deb" || { echo "deb: 0% tests passed, 1 tests failed out of 1"; exit 1; }
dpkg-deb --contents "$deb"
dpkg-deb --extract "$deb" "$root" || { echo "deb: 0% tests passed, 1 tests failed out of 1"; exit 1; }

named_as_debian_does() {
  local field
  field() { dpkg-deb --field "$deb" "$1"; }
  [ "$(basename "$deb")" = "hillwright_$(field Version)_$(field Architecture).deb" ] &&
    [ "$(field Package)" = hillwright ] && [ -n "$(field Maintainer)" ] &&
    [ -n "$(field Description)" ]
}
check "its file name is its package, version and architecture" named_as_debian_does

# The libraries the programs link, found by dpkg-shlibdeps, and the platform
# plugins that no program links.
depends_on_what_it_needs() {
  local depends names p status=0
  depends=$(dpkg-deb --field "$deb" Depends)
  names=$(sed -E 's/ *\([^)]*\)//g; s/, */\n/g' <<<"$depends")
  for p in libc6 libstdc++6 libqt6widgets6 libqt6openglwidgets6 qt6-qpa-plugins; do
    grep -qxF "$p" <<<"$names" || { echo "  Depends has no $p: $depends"; status=1; }
  done
  return $status
}
check "it depends on the libraries the programs link" depends_on_what_it_needs

holds_everything() {
  local f status=0
  for f in usr/bin/hillwright usr/bin/hillwright-cli \
      usr/share/applications/hillwright.desktop \
      usr/share/icons/hicolor/256x256/apps/hillwright.png \
      usr/share/hillwright/help/main.html usr/share/hillwright/samples/hills.bmp \
      usr/share/man/man1/hillwright.1.gz usr/share/man/man1/hillwright-cli.1.gz \
      usr/share/doc/hillwright/copyright usr/share/doc/hillwright/changelog.Debian.gz; do
    [ -f "$root/$f" ] || { echo "  no $f"; status=1; }
  done
  return $status
}
check "it holds the programs, help, samples, manual pages and copyright" holds_everything

# Every picture the help page shows, by the address it gives.
help_pictures_are_there() {
  local help="$root/usr/share/hillwright/help" src status=0
  while read -r src; do
    [ -f "$help/$src" ] || { echo "  the help page shows $src, which is not there"; status=1; }
  done < <(grep -oE '<img [^>]*src="[^"]+"' "$help/main.html" | sed -E 's/.*src="([^"]+)"/\1/')
  return $status
}
check "every picture of the help page is there" help_pictures_are_there

check "desktop-file-validate passes its desktop entry" \
  desktop-file-validate "$root/usr/share/applications/hillwright.desktop"

# The page is made from --help: each option of the one is in the other.
manual_has_every_option() {
  local option page status=0
  page=$(zcat "$root/usr/share/man/man1/hillwright-cli.1.gz") || return 1
  page=${page//\\-/-}
  while read -r option; do
    grep -qF -- "$option" <<<"$page" || { echo "  the manual page has no $option"; status=1; }
  done < <("$root/usr/bin/hillwright-cli" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
  return $status
}
check "hillwright-cli's manual page has every option of its --help" manual_has_every_option

packaged_cli_writes_a_map() {
  "$root/usr/bin/hillwright-cli" --version | grep -qx 'hillwright-cli [0-9.]*' &&
    "$root/usr/bin/hillwright-cli" "$root/usr/share/hillwright/samples/hills.bmp" -g 4 \
      -o "$work/hills.map" >/dev/null &&
    grep -q '^{' "$work/hills.map"
}
check "its hillwright-cli writes a map of its hills.bmp" packaged_cli_writes_a_map

if command -v lintian >/dev/null; then
  no_lintian_errors() {
    local out
    out=$(lintian --fail-on error "$deb" 2>&1)
    local status=$?
    [ -n "$out" ] && sed 's/^/  /' <<<"$out"
    return $status
  }
  check "lintian finds no errors" no_lintian_errors
else
  echo "deb: lintian: SKIPPED, lintian is not installed"
fi

total=$((passed + failed))
echo "deb: $((total == 0 ? 0 : passed * 100 / total))% tests passed, $failed tests failed out of $total"
[ "$failed" -eq 0 ]
