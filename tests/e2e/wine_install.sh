#!/usr/bin/env bash
# End to end on Windows: jaxpack builds installers around the Windows module,
# the module runs silently under Wine in an empty folder, and the extracted
# tree and the exit code are compared with what was packed.
# usage: wine_install.sh <jaxpack> <jaxsfx.exe>
# Prints one line per case ("ok name" / "FAIL name: why") and a last line
# "E2E <passed> <failed>".
# JAX_WINE names the program that runs a Windows program: scripts/wine-run
# (64-bit Wine) by default. The shipped 32-bit module runs under 32-bit Wine,
# all cases in one warm wineserver:
#   scripts/run32 --sh 'JAX_WINE="$WINE32" tests/e2e/wine_install.sh jaxpack build/win32/shell/jaxsfx.exe'
set -uo pipefail
jaxpack=$(realpath "$1")
module=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=${JAX_WINE:-$root/scripts/wine-run}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
ok() { echo "ok $1"; passed=$((passed + 1)); }
bad() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

# The tree every case packs: nested folders, an empty file, names beyond
# ASCII, a read-only file, binary data and a file larger than the window.
# jaxpack stores it as a Unix archive (modes, not Windows attributes), whose
# entries the Windows module gives plain attributes: the read-only file
# comes back writable.
src="$work/src/app"
mkdir -p "$src/docs/deep/er" "$src/empty folder" "$src/Ünïcødé ✓"
printf 'hello\n' >"$src/readme.txt"
: >"$src/docs/empty.txt"
printf 'deep\n' >"$src/docs/deep/er/leaf.txt"
printf 'grüße\n' >"$src/Ünïcødé ✓/naïve €.txt"
head -c 300000 /dev/urandom >"$src/random.bin"
seq 1 700000 >"$src/numbers.txt"   # about 4.7 MB: past the 4 MB window
printf 'keep me\n' >"$src/locked.txt"
chmod a-w "$src/locked.txt"
touch -d '2020-02-29 13:37:42' "$src/readme.txt"

# make_installer <name> <jaxpack switches...> -- <inputs...>
make_installer() {
  local name=$1
  shift
  local switches=()
  while [ "$1" != "--" ]; do switches+=("$1"); shift; done
  shift
  rm -f "$work/$name.jax"
  (cd "$work/src" && "$jaxpack" a "${switches[@]}" "$work/$name.jax" "$@") >"$work/$name.pack.log" 2>&1 &&
    "$jaxpack" sfx -m "$module" "$work/$name.jax" "$work/$name.exe" >>"$work/$name.pack.log" 2>&1
}

# run_silently <name> <program> [VAR=value...]: runs the program silently in
# a fresh folder out-<name>/dest, with the variables set; sets $dest, $code.
# Now and then Wine hangs in one of its system processes: a run past the time
# limit gets one more try in a fresh folder. A case that needs more than an
# empty folder names a function in $prepare, called with the folder made.
run_silently() {
  local name=$1 program=$2 try
  shift 2
  dest="$work/out-$name/dest"
  for try in 1 2; do
    if [ -d "$work/out-$name" ]; then chmod -R u+w "$work/out-$name"; rm -rf "$work/out-$name"; fi
    mkdir -p "$dest"
    if [ -n "${prepare:-}" ]; then "$prepare"; fi
    (cd "$dest" && env "$@" timeout -k 10 "${JAX_WINE_TIMEOUT:-300}" "$wine" "$program" -s) \
      >"$work/$name.run.log" 2>&1
    code=$?
    if [ "$code" -ne 124 ] && [ "$code" -ne 137 ]; then return; fi
    echo "($name: no end after ${JAX_WINE_TIMEOUT:-300} s, try $try)"
  done
}

# run_installer <name>: runs <name>.exe silently in a fresh folder.
run_installer() { run_silently "$1" "$work/$1.exe"; }

same_tree() {
  diff -r "$work/src/app" "$1/app" >"$work/diff.log" 2>&1
}

for level in m0 m3 mc; do
  name="tree-$level"
  if ! make_installer "$name" "-$level" -s -- app; then
    bad "$name" "jaxpack failed: $(tail -3 "$work/$name.pack.log")"
    continue
  fi
  run_installer "$name"
  if [ "$code" -ne 0 ]; then
    bad "$name" "exit code $code: $(tail -5 "$work/$name.run.log")"
  elif ! same_tree "$dest"; then
    bad "$name" "tree differs: $(head -5 "$work/diff.log")"
  elif ! stat -c %A "$dest/app/locked.txt" | grep -q w; then
    bad "$name" "an entry of a Unix archive got more than plain attributes"
  elif [ "$(stat -c %Y "$dest/app/readme.txt")" != "$(stat -c %Y "$src/readme.txt")" ]; then
    bad "$name" "modification time not restored"
  else
    ok "$name"
  fi
  chmod -R u+w "$work/out-$name"
done

# Filters: a Windows program gets the x86 filter by itself; others on
# request, here two chained over the whole tree.
filter_case() {  # filter_case <name> <folder> <jaxpack switches...>
  local name=$1 folder=$2
  shift 2
  if ! make_installer "$name" "$@" -- "$folder"; then
    bad "$name" "jaxpack failed: $(tail -3 "$work/$name.pack.log")"
    return
  fi
  run_installer "$name"
  if [ "$code" -ne 0 ]; then
    bad "$name" "exit code $code: $(tail -5 "$work/$name.run.log")"
  elif ! diff -r "$work/src/$folder" "$dest/$folder" >"$work/diff.log" 2>&1; then
    bad "$name" "tree differs: $(head -5 "$work/diff.log")"
  else
    ok "$name"
  fi
  chmod -R u+w "$work/out-$name"
}
mkdir -p "$work/src/bin"
cp "$module" "$work/src/bin/program.exe"
filter_case filter-x86 bin -m3
filter_case filter-chain app -m2 -mfupcase -mfdelta:2

# Hostile names land inside the destination or nowhere.
printf 'evil\n' >"$work/src/evil.txt"
if make_installer hostile -m0 '-rawname:..\..\escaped.txt=evil.txt' '-rawname:C:\abs\drive.txt=evil.txt' \
     '-rawname:\\server\share\unc.txt=evil.txt' '-rawname:a\..\..\up.txt=evil.txt' '-rawname:/rooted.txt=evil.txt' \
     '-rawname:..=evil.txt' '-rawname:con.txt=evil.txt' -- app/readme.txt; then
  run_installer hostile
  outside=$(find "$work/out-hostile" -name '*.txt' ! -path "$dest/*" | head -3)
  if [ -n "$outside" ]; then
    bad hostile "written outside the destination: $outside"
  elif [ ! -f "$dest/escaped.txt" ] || [ ! -f "$dest/abs/drive.txt" ]; then
    bad hostile "safe remainders not extracted (exit $code): $(ls -R "$dest" | head -10)"
  else
    ok hostile
  fi
else
  bad hostile "jaxpack failed: $(tail -3 "$work/hostile.pack.log")"
fi

# Damaged data: CRC error, exit code 3, no damaged file left.
if make_installer damaged -m0 -Tbaddatacrc -- app/readme.txt; then
  run_installer damaged
  if [ "$code" -ne 3 ]; then
    bad damaged "exit code $code, expected 3"
  elif [ -e "$dest/readme.txt" ]; then
    bad damaged "the damaged file was left behind"
  elif [ -n "$(ls -A "$dest")" ]; then
    bad damaged "a temporary file was left: $(ls -A "$dest")"
  else
    ok damaged
  fi
else
  bad damaged "jaxpack failed"
fi

# Volume sets: the installer is the first volume, the module follows the set
# next to itself. Volumes of the module's size plus 1 MB put numbers.txt
# (4.7 MB) across three or more of them.
volume_size=$(( $(stat -c %s "$module") + 1048576 ))
# make_volumes <name> <jaxpack switches...> -- <inputs...>: the set
# $work/<name>*, its installer named by the scheme.
make_volumes() {
  local name=$1
  shift
  local switches=()
  while [ "$1" != "--" ]; do switches+=("$1"); shift; done
  shift
  rm -f "$work/$name".*
  (cd "$work/src" && "$jaxpack" a "-v${vsize:-$volume_size}" -sfx"$module" "${switches[@]}" "$work/$name.exe" "$@") \
    >"$work/$name.pack.log" 2>&1
}
# run_volume_installer <name> <first volume>: like run_installer, with the
# module's debug output (where headless messages go) in the log.
run_volume_installer() { run_silently "$1" "$work/$2" WINEDEBUG=-all,+debugstr; }

for scheme in new old; do
  name="volumes-$scheme"
  first="$name.part1.exe"
  switches=(-m0)
  scheme_size=$volume_size
  # Packed, the tree shrinks to little more than random.bin (300 KB, which
  # does not compress): volumes of 100 KB beside the module spread it.
  if [ $scheme = old ]; then first="$name.exe"; switches=(-m3 -s -vn); scheme_size=$((volume_size - 948576)); fi
  if ! vsize=$scheme_size make_volumes "$name" "${switches[@]}" -- app; then
    bad "$name" "jaxpack failed: $(tail -3 "$work/$name.pack.log")"
    continue
  fi
  count=$(ls "$work/$name".* | grep -vc log)
  run_volume_installer "$name" "$first"
  if [ "$count" -lt 3 ]; then
    bad "$name" "only $count volumes"
  elif [ "$code" -ne 0 ]; then
    bad "$name" "exit code $code: $(grep -a debugstr "$work/$name.run.log" | tail -3)"
  elif ! same_tree "$dest"; then
    bad "$name" "tree differs: $(head -5 "$work/diff.log")"
  else
    ok "$name ($count volumes)"
  fi
  chmod -R u+w "$work/out-$name"
done

# NTFS extras (files stored without their folder): a stream beside a file (and beside one whose mode is
# read-only, which keeps its time and, being an entry of a Unix archive, gets plain attributes), and a
# security descriptor that Wine applies
# (to the Unix mode: Everyone may write) or, with an unknown revision,
# refuses with the warning and exit code 1. Wine keeps a stream as a file of
# its own named "file:stream".
sd='\x01\x00\x04\x80\x14\x00\x00\x00\x24\x00\x00\x00\x00\x00\x00\x00\x30\x00\x00\x00'
sd+='\x01\x02\x00\x00\x00\x00\x00\x05\x20\x00\x00\x00\x20\x02\x00\x00'
sd+='\x01\x01\x00\x00\x00\x00\x00\x05\x12\x00\x00\x00'
sd+='\x02\x00\x1c\x00\x01\x00\x00\x00\x00\x00\x14\x00\xff\x01\x1f\x00'
sd+='\x01\x01\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00'
printf "$sd" >"$work/src/everyone.sd"
printf '\x02'"${sd:4}" >"$work/src/refused.sd"
printf 'stream content\n' >"$work/src/stream.txt"
for sd_file in everyone refused; do
  name="ntfs-$sd_file"
  if ! make_installer "$name" -m0 -- app/readme.txt "-Tacl:$sd_file.sd" -Tstream::s=stream.txt app/locked.txt \
       -Tstream::s=stream.txt; then
    bad "$name" "jaxpack failed: $(tail -3 "$work/$name.pack.log")"
    continue
  fi
  run_installer "$name"
  expected=0
  [ "$sd_file" = refused ] && expected=1
  if [ "$code" -ne "$expected" ]; then
    bad "$name" "exit code $code, expected $expected: $(tail -5 "$work/$name.run.log")"
  elif [ "$(cat "$dest/readme.txt:s" 2>/dev/null)" != "stream content" ] ||
       [ "$(cat "$dest/locked.txt:s" 2>/dev/null)" != "stream content" ]; then
    bad "$name" "streams not restored: $(ls "$dest")"
  elif ! stat -c %A "$dest/locked.txt" | grep -q w; then
    bad "$name" "an entry of a Unix archive got more than plain attributes"
  elif [ "$(stat -c %Y "$dest/locked.txt")" != "$(stat -c %Y "$src/locked.txt")" ]; then
    bad "$name" "modification time of the read-only file changed"
  elif [ "$sd_file" = everyone ] && [ "$(stat -c %a "$dest/readme.txt" | cut -c3)" != 7 ]; then
    bad "$name" "descriptor not applied: mode $(stat -c %a "$dest/readme.txt")"
  else
    ok "$name"
  fi
  chmod -R u+w "$work/out-$name"
done

# A set renamed by hand to old-scheme names, a damaged first part and a
# missing second volume, around numbers.txt. The set is looked over before
# anything is installed: without its second volume nothing is.
for change in oldnames damaged missing; do
  name="volumes-$change"
  if ! make_volumes "$name" -m0 -- app/readme.txt app/numbers.txt app/random.bin; then
    bad "$name" "jaxpack failed: $(tail -3 "$work/$name.pack.log")"
    continue
  fi
  first="$name.part1.exe"
  expected=0
  case $change in
    oldnames)
      v=2
      while [ -f "$work/$name.part$v.jax" ]; do
        mv "$work/$name.part$v.jax" "$work/$name.part1.j$(printf %02d $((v - 2)))"
        v=$((v + 1))
      done ;;
    damaged)
      expected=3
      first_size=$(stat -c %s "$work/$first")
      printf 'XXXX' | dd of="$work/$first" bs=1 seek=$((first_size - 5000)) conv=notrunc 2>/dev/null ;;
    missing)
      expected=1
      rm "$work/$name.part2.jax" ;;
  esac
  run_volume_installer "$name" "$first"
  if [ "$code" -ne $expected ]; then
    bad "$name" "exit code $code, expected $expected: $(grep -a debugstr "$work/$name.run.log" | tail -3)"
  elif [ $change = missing ] && [ -n "$(ls -A "$dest" 2>/dev/null)" ]; then
    bad "$name" "something was installed although the set lacks a volume"
  elif [ $change != missing ] && [ ! -f "$dest/readme.txt" ]; then
    bad "$name" "the file before the set's split was not extracted"
  elif [ $expected -ne 0 ] && [ -e "$dest/numbers.txt" ]; then
    bad "$name" "a damaged or partial numbers.txt was left behind"
  elif [ $change = damaged ] && ! grep -aq "Packed data CRC failed in numbers.txt" "$work/$name.run.log"; then
    bad "$name" "no packed data CRC message: $(grep -a debugstr "$work/$name.run.log" | tail -3)"
  elif [ $change = damaged ] && ! cmp -s "$dest/random.bin" "$src/random.bin"; then
    bad "$name" "the file after the damaged one was not extracted"
  elif [ $change = oldnames ] && ! cmp -s "$dest/numbers.txt" "$src/numbers.txt"; then
    bad "$name" "numbers.txt differs"
  else
    ok "$name"
  fi
done

# Links planted in the destination beforehand (Wine shows a Unix link to a
# folder as a reparse point, a dangling one as no file): the installer
# neither enters a link where a folder belongs nor writes through one at a
# file's name.
name=links
outside="$work/out-$name/outside"
plant_links() {
  mkdir -p "$outside/docs"
  ln -s "$outside/docs" "$dest/docs"
  ln -s "$outside/readme.txt" "$dest/readme.txt"
}
if make_installer "$name" -m3 -- app/readme.txt app/docs; then
  prepare=plant_links run_installer "$name"
  if [ ! -L "$dest/docs" ]; then
    bad "$name" "the links were not planted"
  elif [ "$code" -ne 9 ]; then
    bad "$name" "exit code $code, expected 9: $(tail -5 "$work/$name.run.log")"
  elif [ -n "$(ls -A "$outside/docs")" ] || [ -e "$outside/readme.txt" ]; then
    bad "$name" "written outside the destination: $(cd "$outside" && find .)"
  elif [ -L "$dest/readme.txt" ] || ! cmp -s "$dest/readme.txt" "$src/readme.txt"; then
    bad "$name" "the link at readme.txt was not replaced by the file"
  elif ls -A "$dest" | grep -q '^\.jax'; then
    bad "$name" "a temporary file was left: $(ls -A "$dest")"
  else
    ok "$name"
  fi
else
  bad "$name" "jaxpack failed: $(tail -3 "$work/$name.pack.log")"
fi

# Installers whose comments carry scripts. script_case <name> <comment>
# <check>: packs readme.txt and docs/ (stored without app/) with the comment, runs the
# installer silently and calls the check function, which prints why it
# failed (nothing when it passed).
script_case() {
  local name=$1 comment=$2 check=$3 why
  printf '%s' "$comment" >"$work/$name.comment"
  if make_installer "$name" -m3 -z"$work/$name.comment" -- app/readme.txt app/docs; then
    run_installer "$name"
    why=$("$check")
    if [ -n "$why" ]; then bad "$name" "$why"; else ok "$name"; fi
  else
    bad "$name" "jaxpack failed: $(tail -3 "$work/$name.pack.log")"
  fi
  prepare=
}
check_path() {
  [ "$code" -eq 0 ] || echo "exit code $code"
  cmp -s "$dest/Sub/Deeper/readme.txt" "$src/readme.txt" || echo "not installed into Sub\\Deeper: $(cd "$dest" && find .)"
}
script_case script-path 'Path=.\Sub\Deeper
' check_path

plant_old_readme() { printf 'old\n' >"$dest/readme.txt"; }
check_overwrite() {
  [ "$code" -eq 0 ] || echo "exit code $code"
  cmp -s "$dest/readme.txt" "$src/readme.txt" || echo "the existing file was not replaced"
}
prepare=plant_old_readme script_case script-overwrite 'Overwrite=1
' check_overwrite
check_keep() {
  [ "$code" -eq 0 ] || echo "exit code $code"
  [ "$(cat "$dest/readme.txt")" = old ] || echo "the existing file was replaced"
}
prepare=plant_old_readme script_case script-keep 'Overwrite=2
' check_keep

# TempMode extracts into a temporary folder, runs Setup there, waits for it
# and removes the folder; the program copies a file out to show it ran
# where the files were (the installer's own switch, appended to the
# parameters, goes to "rem").
ran=$(printf 'Z:%s\\ran.txt' "$work/out-script-temp/dest" | sed 's|/|\\|g')
check_temp() {
  [ "$code" -eq 0 ] || echo "exit code $code"
  [ -f "$dest/ran.txt" ] && cmp -s "$dest/ran.txt" "$src/readme.txt" || echo "Setup did not run in the temporary folder: $(cd "$dest" && find .)"
  [ -z "$(ls -A "$dest" | grep -v '^ran.txt$')" ] || echo "extracted into the destination: $(ls -A "$dest")"
}
script_case script-temp "TempMode
Setup=cmd /c copy readme.txt $ran & rem
" check_temp

# Links of a Unix archive: the Windows module makes no links, it writes each
# one as a small file holding its target, wherever that leads.
name=unix-links
mkdir -p "$work/src/linked"
printf 'hello\n' >"$work/src/linked/readme.txt"
ln -s readme.txt "$work/src/linked/readme.lnk"
ln -s /etc/passwd "$work/src/linked/outside.lnk"
if make_installer "$name" -m3 -- linked; then
  run_installer "$name"
  if [ "$code" -ne 0 ]; then
    bad "$name" "exit code $code: $(tail -5 "$work/$name.run.log")"
  elif [ -L "$dest/linked/readme.lnk" ] || [ "$(cat "$dest/linked/readme.lnk")" != readme.txt ] ||
       [ "$(cat "$dest/linked/outside.lnk")" != /etc/passwd ]; then
    bad "$name" "links are not files holding their targets: $(cd "$dest" && ls -lR)"
  elif ! cmp -s "$dest/linked/readme.txt" "$work/src/linked/readme.txt"; then
    bad "$name" "readme.txt differs"
  else
    ok "$name"
  fi
else
  bad "$name" "jaxpack failed: $(tail -3 "$work/$name.pack.log")"
fi

# Libraries planted beside the installer and in the current folder under the
# names of system libraries the module loads (the rich edit libraries, the
# common controls) are never loaded: each leaves "<its path>.loaded" when it
# is. Wine maps its own copy of a library it knows even where it found a file
# of that name; WINEDLLOVERRIDES makes it load the file it found, as Windows
# does.
name=planted-libraries
planted=(riched20 riched32 comctl32)
# The library is built for the module's machine (the PE header's machine field).
pe_header=$(od -An -tu4 -j60 -N4 "$module" | tr -d ' ')
case $(od -An -tx2 -j$((pe_header + 4)) -N2 "$module" | tr -d ' ') in
  014c) arch=i686 ;;
  *) arch=x86_64 ;;
esac
compiler=$(command -v "$arch-w64-mingw32-g++-win32" || command -v "$arch-w64-mingw32-g++")
plant_libraries() {  # plant_libraries <folder>
  local library
  for library in "${planted[@]}"; do cp "$work/planted.dll" "$1/$library.dll"; done
}
plant_in_destination() {
  rm -f "$work/$name/"*.loaded
  plant_libraries "$dest"
}
if [ -z "$compiler" ] || ! "$compiler" -shared -Os -s -static -Wl,--kill-at -o "$work/planted.dll" \
     "$root/tests/e2e/planted_library.cpp" >"$work/$name.build.log" 2>&1; then
  bad "$name" "the planted library was not built: $(tail -3 "$work/$name.build.log" 2>/dev/null)"
elif ! make_installer "$name" -m0 -- app/readme.txt; then
  bad "$name" "jaxpack failed: $(tail -3 "$work/$name.pack.log")"
else
  mkdir -p "$work/$name"
  mv "$work/$name.exe" "$work/$name/"
  plant_libraries "$work/$name"
  prepare=plant_in_destination run_silently "$name" "$work/$name/$name.exe" \
    WINEDLLOVERRIDES="$(IFS=,; echo "${planted[*]}")=n,b"
  loaded=$(cd "$work" && ls "$name"/*.loaded "out-$name"/dest/*.loaded 2>/dev/null)
  if [ -n "$loaded" ]; then
    bad "$name" "planted libraries were loaded: $(echo $loaded)"
  elif [ "$code" -ne 0 ]; then
    bad "$name" "exit code $code: $(tail -5 "$work/$name.run.log")"
  elif ! cmp -s "$dest/readme.txt" "$src/readme.txt"; then
    bad "$name" "readme.txt not installed"
  else
    ok "$name"
  fi
fi

# A module with nothing appended: the archive cannot be opened.
cp "$module" "$work/bare.exe"
run_installer bare
if [ "$code" -eq 0 ]; then bad bare "exit code 0 without an archive"; else ok "bare (exit $code)"; fi

echo "E2E $passed $failed"
