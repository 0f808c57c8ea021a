#!/bin/sh
# Builds the Debian packages and checks them as the distribution would:
#   lintian --pedantic on every package built: no error and no warning;
#   zorad-tools needs nothing of Qt or GTK, not even through its dependencies' dependencies;
#   Installed-Size is what the package holds, and nothing a run writes is shipped;
#   the changelog's latest entry is the packages' version and date, and every file has that date;
#   the programs are stripped, their debugging symbols in the -dbg packages under their build IDs;
#   made a second time, the packages are the same bytes;
#   installed with dpkg into a scratch root (unpacked with dpkg -x where dpkg cannot install
#   there), zorad-cli finds its knowledge base without options, consults a shipped sample case
#   and leaves no scratch file, and zorad-kbc and zorad answer --version.
set -eu
build=$1
source_dir=$2
out=$build/debian
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }
for tool in dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian apt-cache cpack; do
  command -v $tool > /dev/null || fail "$tool is not installed (scripts/zorad.sh installs it)"
done

# An interrupted run leaves CPack's staging folder behind, which a new run would pack again.
rm -rf "$out" "$build/_CPack_Packages"
cmake --build "$build" --target package > "$work/build.txt" 2>&1 || { cat "$work/build.txt"; exit 1; }
program=$(ls "$out"/zorad_*_*.deb)
tools=$(ls "$out"/zorad-tools_*_*.deb)
data=$(ls "$out"/zorad-data_*_all.deb)
debs="$program $tools $data"
debug=$(ls "$out"/zorad-dbg_*_*.deb "$out"/zorad-tools-dbg_*_*.deb)
all="$debs $debug"
[ "$(ls "$out"/*.deb | wc -l)" -eq 5 ] || fail "five packages expected: $(ls "$out")"

# lintian on every package; an error or a warning fails.
lintian --pedantic --info --tag-display-limit 0 $all > "$work/lintian.txt" 2>&1 || true
cat "$work/lintian.txt"
grep -Eq '^[EW]: ' "$work/lintian.txt" && fail "lintian reports errors or warnings"
grep -Eq '^(N: |)(Lintian|lintian).*(fail|abort)' "$work/lintian.txt" && fail "lintian did not run through"

field() { dpkg-deb --field "$1" "$2"; }
version=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Version)
date=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Timestamp)
stamp=$(TZ=UTC date -d "@$date" '+%Y-%m-%d %H:%M')
for deb in $all; do
  TZ=UTC dpkg-deb --contents "$deb" > "$work/contents.txt"
  [ "$(field "$deb" Version)" = "$version" ] || fail "$deb: version $(field "$deb" Version), the changelog says $version"
  maintainer=$(field "$deb" Maintainer)
  case "$maintainer" in *@localhost*|"") fail "$deb: maintainer '$maintainer'";; esac
  # Every member bears the date of the latest changelog entry.
  grep -v " $stamp " "$work/contents.txt" && fail "$deb: members not dated $stamp"
  # Installed-Size in KiB: at least the bytes held, at most a block (4 KiB) more per entry.
  size=$(field "$deb" Installed-Size)
  awk -v size="$size" -v deb="$deb" '
    { entries++; if ($1 ~ /^-/) bytes += $3 }
    END { low = int((bytes + 1023) / 1024); if (size < low || size > low + 4 * entries) {
            printf "%s: Installed-Size %d KiB for %d bytes in %d entries\n", deb, size, bytes, entries; exit 1 } }' \
    "$work/contents.txt"
  grep -Ei 'fHits\.rel|\.tmp$|ZORAD41\.PRF|Fonts\.cnf|\.(con|sim|part)$' "$work/contents.txt" &&
    fail "$deb ships what a run of the program writes"
  for doc in copyright changelog.gz; do
    grep -q "/usr/share/doc/$(field "$deb" Package)/$doc$" "$work/contents.txt" || fail "$deb: no $doc"
  done
done

# Stripped programs, and for each a debugging-symbols file under its build ID.
for pair in "$program:$(ls "$out"/zorad-dbg_*.deb)" "$tools:$(ls "$out"/zorad-tools-dbg_*.deb)"; do
  deb=${pair%%:*}
  dbg=${pair#*:}
  mkdir -p "$work/x"
  dpkg -x "$deb" "$work/x"
  dpkg -x "$dbg" "$work/x"
  for exe in $(dpkg-deb --contents "$deb" | awk '$1 ~ /^-..x/ {print $6}'); do
    file -L "$work/x/$exe" | grep -q ", stripped" || fail "$exe is not stripped: $(file "$work/x/$exe")"
    id=$(readelf -n "$work/x/$exe" | sed -n 's/.*Build ID: //p')
    [ -f "$work/x/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug" ] ||
      fail "no debugging symbols for $exe (build ID $id) in $(basename "$dbg")"
  done
done

# The command-line package and everything it needs, down to the last dependency: no Qt, no GTK.
depends=$(field "$tools" Depends)
echo "$depends" | grep -q "zorad-data (= $version)" || fail "zorad-tools does not depend on its data: $depends"
libraries=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | grep -v '^zorad-data$')
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces --no-enhances \
  $libraries > "$work/closure.txt" || fail "apt-cache cannot follow the dependencies: $libraries"
closure=$(grep -v '^ ' "$work/closure.txt" | sort -u)
echo "$closure" | grep -Ei 'qt|gtk' && fail "zorad-tools pulls in Qt or GTK: $depends"
echo "zorad-tools: Depends: $depends; $(echo "$closure" | wc -l) packages with their own dependencies"
for lib in libqt6widgets6 libqt6printsupport6 libqt6network6 "zorad-data (= $version)"; do
  field "$program" Depends | grep -q "$lib" || fail "zorad does not depend on $lib: $(field "$program" Depends)"
done

# Made again from the same build, the packages are the same bytes.
mkdir "$work/first"
cp $all "$work/first"
(cd "$build" && cpack > "$work/again.txt" 2>&1) || { cat "$work/again.txt"; exit 1; }
for f in $all; do
  cmp "$f" "$work/first/$(basename "$f")" || fail "$(basename "$f") differs when made again"
done

# Installed into a scratch root.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
if dpkg --root="$root" --log=/dev/null --force-depends --force-not-root -i $debs > "$work/dpkg.txt" 2>&1; then
  echo "installed with dpkg -i into $root"
else
  cat "$work/dpkg.txt"
  echo "dpkg cannot install into a scratch root here: unpacking with dpkg -x"
  for deb in $debs; do dpkg -x "$deb" "$root"; done
fi
for f in usr/bin/zorad usr/bin/zorad-cli usr/bin/zorad-kbc usr/share/zorad/PACKAGE usr/share/zorad/ZRDFILES/dcode.zrd \
         usr/share/applications/zorad.desktop usr/share/mime/packages/zorad.xml usr/share/icons/hicolor/scalable/apps/zorad.svg \
         usr/share/man/man1/zorad.1.gz usr/share/man/man1/zorad-cli.1.gz usr/share/man/man1/zorad-kbc.1.gz \
         usr/share/doc/zorad-tools/FORMAT.md.gz usr/share/doc/zorad-tools/examples/chest_pain_stemi.txt; do
  [ -e "$root/$f" ] || fail "missing from the packages: $f"
done
user=$root/home/.local/share/zorad
HOME="$root/home" XDG_DATA_HOME= ZORAD_HOME= "$root/usr/bin/zorad-cli" info > "$work/info.txt"
grep -q "installation directory: $user" "$work/info.txt" || fail "$(cat "$work/info.txt")"
grep -q "^codes: [1-9]" "$work/info.txt" || fail "$(cat "$work/info.txt")"
HOME="$root/home" XDG_DATA_HOME= ZORAD_HOME= "$root/usr/bin/zorad-cli" consult \
  "$root/usr/share/doc/zorad-tools/examples/chest_pain_stemi.txt" > "$work/consult.txt"
grep -q "^Differential Diagnosis" "$work/consult.txt" || fail "$(cat "$work/consult.txt")"
find "$user" -name '*.tmp' | grep . && fail "zorad-cli left scratch files in $user"
"$root/usr/bin/zorad-kbc" --version | grep -q "^zorad-kbc $version$" || fail "zorad-kbc --version"
"$root/usr/bin/zorad-kbc" --help > /dev/null || fail "zorad-kbc --help"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/zorad" --version | grep -q "^Zorad $version" || fail "zorad --version"
grep -q "^Exec=zorad %f$" "$root/usr/share/applications/zorad.desktop"
echo "packages $(for d in $all; do basename "$d"; done | tr '\n' ' ')pass"
