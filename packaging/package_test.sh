#!/bin/sh
# Builds the Debian package, unpacks it into a scratch root and runs the installed zorad-cli there
# as a user without options would.
set -eu
build=$1
cmake --build "$build" --target package >/dev/null
deb=$(ls "$build"/zorad_*.deb | head -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libc6 libqt6widgets6 libqt6printsupport6; do
  echo "$depends" | grep -q "$lib" || { echo "the package does not depend on $lib: $depends"; exit 1; }
done
dpkg -x "$deb" "$root"
for f in usr/bin/zorad usr/bin/zorad-cli usr/bin/zorad-kbc usr/share/man/man1/zorad.1 usr/share/zorad/PACKAGE usr/share/zorad/ZRDFILES/dcode.zrd \
         usr/share/applications/zorad.desktop usr/share/man/man1/zorad-cli.1 usr/share/man/man1/zorad-kbc.1; do
  [ -e "$root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
HOME="$root/home" XDG_DATA_HOME= ZORAD_HOME= "$root/usr/bin/zorad-cli" info > "$root/info.txt"
grep -q "installation directory: $root/home/.local/share/zorad" "$root/info.txt" || { cat "$root/info.txt"; exit 1; }
grep -q "^codes: [1-9]" "$root/info.txt"
grep -q "^Exec=zorad$" "$root/usr/share/applications/zorad.desktop"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/zorad" --version | grep -q "^Zorad [0-9]"
echo "package $(basename "$deb") installs and runs"
