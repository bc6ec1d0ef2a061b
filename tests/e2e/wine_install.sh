#!/usr/bin/env bash
# End to end on Windows: jaxpack builds installers around the Windows module,
# the module runs silently under Wine in an empty folder, and the extracted
# tree and the exit code are compared with what was packed.
# usage: wine_install.sh <jaxpack> <jaxsfx.exe>
# Prints one line per case ("ok name" / "FAIL name: why") and a last line
# "E2E <passed> <failed>".
set -uo pipefail
jaxpack=$(realpath "$1")
module=$(realpath "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
ok() { echo "ok $1"; passed=$((passed + 1)); }
bad() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

# The tree every case packs: nested folders, an empty file, names beyond
# ASCII, a read-only file, binary data and a file larger than the window.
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

# run_installer <name>: runs it silently in a fresh folder; sets $dest, $code.
run_installer() {
  dest="$work/out-$1/dest"
  mkdir -p "$dest"
  (cd "$dest" && "$root/scripts/wine-run" "$work/$1.exe" -s) >"$work/$1.run.log" 2>&1
  code=$?
}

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
  elif stat -c %A "$dest/app/locked.txt" | grep -q w; then
    bad "$name" "read-only attribute not restored"
  elif [ "$(stat -c %Y "$dest/app/readme.txt")" != "$(stat -c %Y "$src/readme.txt")" ]; then
    bad "$name" "modification time not restored"
  else
    ok "$name"
  fi
  chmod -R u+w "$work/out-$name"
done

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
  elif [ -e "$dest/app/readme.txt" ]; then
    bad damaged "the damaged file was left behind"
  else
    ok damaged
  fi
else
  bad damaged "jaxpack failed"
fi

# A module with nothing appended: the archive cannot be opened.
cp "$module" "$work/bare.exe"
run_installer bare
if [ "$code" -eq 0 ]; then bad bare "exit code 0 without an archive"; else ok "bare (exit $code)"; fi

echo "E2E $passed $failed"
