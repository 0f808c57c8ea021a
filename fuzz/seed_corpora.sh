#!/usr/bin/env bash
# Lays the seed corpora of the harnesses from the project's own files: the compiled sample and
# its source and cases, the shipped source, and the distribution disks of the fuzz build.
#   fuzz/seed_corpora.sh BUILD_DIR CORPUS_DIR
# A corpus folder that exists already keeps what earlier runs found and gets the seeds added.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
corpus=$2
home=$build/sample-home
dist=$build/dist

mkdir -p "$corpus"/{kb_load,case_file,kb_compiler,site_files,installer}

# A seed: a selector byte (given in octal) followed by a file.
seed() {
  local out=$1 selector=$2 file=$3
  { printf "\\$selector"; cat "$file"; } > "$out"
}

# The harness picks among the ZRDFILES of the sample in name order (bytes compared).
i=0
while IFS= read -r name; do
  seed "$corpus/kb_load/seed-$name" "$(printf '%03o' $i)" "$home/ZRDFILES/$name"
  i=$((i + 1))
done < <(cd "$home/ZRDFILES" && LC_ALL=C ls)

cp tests/sample_kb/cases/*.txt "$corpus/case_file/"

cat tests/sample_kb/*.kb > "$corpus/kb_compiler/seed-sample-whole.kb"
for f in tests/sample_kb/*.kb; do cp "$f" "$corpus/kb_compiler/seed-sample-$(basename "$f")"; done
cat kbsource/*.kb > "$corpus/kb_compiler/seed-shipped-whole.kb"

seed "$corpus/site_files/seed-kwKey" 000 "$home/ZRDFILES/kwKey.zrd"
seed "$corpus/site_files/seed-kwtxt" 001 "$home/ZRDFILES/kwtxt.zrd"
seed "$corpus/site_files/seed-current-apr" 002 "$home/APRITABL/CURRENT.APR"
seed "$corpus/site_files/seed-table000" 003 "$home/APRITABL/TABLE000.APR"
# The preferences the program writes when it has none, and two fonts of 50 bytes each (height
# -13, weight 400 and 700, face "Arial" and "Courier New").
printf '\004\005\000\000\000\001\000\001\000\004\012' > "$corpus/site_files/seed-preferences"
font() {
  printf '\363\377\000\000\000\000\000\000'
  printf "$1"
  printf '\000\000\000\000\000\000\000\000'
  printf '%s' "$2"
  head -c $((32 - ${#2})) /dev/zero
}
{ printf '\005'; font '\220\001' Arial; font '\274\002' 'Courier New'; } > "$corpus/site_files/seed-fonts"

# Installer: the selector, no keys, the file.
seed_installer() {
  local out=$1 selector=$2 file=$3
  { printf "\\$selector\\000"; cat "$file"; } > "$out"
}
seed_installer "$corpus/installer/seed-script" 000 "$dist/DISK1/SCRIPT.TXT"
seed_installer "$corpus/installer/seed-sizes" 001 "$dist/DISK1/SIZES.TXT"
seed_installer "$corpus/installer/seed-intro" 002 "$dist/DISK1/INTRO.TXT"
seed_installer "$corpus/installer/seed-group" 003 "$dist/DISK1/ZORAD.GRP"
printf '\004\000[Settings]\r\nWindow=60 28 565 388 1\r\n[Groups]\r\nGroup1=C:\\WINDOWS\\MAIN.GRP\r\nGroup2=C:\\WINDOWS\\ACCESSOR.GRP\r\nGroup3=C:\\WINDOWS\\GAMES.GRP\r\nOrder= 1 2 3\r\n' \
  > "$corpus/installer/seed-progman"
# The component list worked with the arrows and toggles before ENTER.
{ printf '\001\006\010\011\010\011\007\000'; cat "$dist/DISK1/SIZES.TXT"; } > "$corpus/installer/seed-sizes-keys"
