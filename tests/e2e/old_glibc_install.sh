#!/usr/bin/env bash
# End to end on an older Linux: installers built around the Linux module run
# with the loader and C library of Debian 11 (glibc 2.31, from before the
# program start changed in 2.34), and the extracted tree and the exit code
# are compared with what was packed.
# usage: old_glibc_install.sh <jaxpack> <jaxsfx> [<glibc_floor_probe>]
# The probe (tests/e2e/glibc_floor_probe.cpp, linked as the module is) shows
# what a run of an installer does not: that the constructors ran.
# Prints one line per case ("ok name" / "FAIL name: why") and a last line
# "E2E <passed> <failed>"; "E2E skipped" (exit 0) when Debian 11's libc6
# cannot be had. The package is fetched once with apt-get (a private package
# list, nothing of the system's apt changes) and kept in build/old-glibc.
set -uo pipefail
jaxpack=$(realpath "$1")
module=$(realpath "$2")
probe=${3:+$(realpath "$3")}
root=$(cd "$(dirname "$0")/../.." && pwd)
cache="$root/build/old-glibc"
work=$(mktemp -d /tmp/jgXXXXXX)  # short: its path goes into the installer
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
ok() { echo "ok $1"; passed=$((passed + 1)); }
bad() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

if ! ls "$cache"/root/lib/x86_64-linux-gnu/ld-2.*.so >/dev/null 2>&1; then
  mkdir -p "$cache/lists/partial" "$cache/archives/partial" "$cache/debs"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bullseye main" \
    >"$cache/sources.list"
  : >"$cache/status"
  apt=(-o Dir::Etc::SourceList="$cache/sources.list" -o Dir::Etc::SourceParts=/nonexistent
       -o Dir::State::Lists="$cache/lists" -o Dir::State::Status="$cache/status"
       -o Dir::Cache="$cache" -o Dir::Cache::Archives="$cache/archives" -o APT::Architectures=amd64)
  if ! { timeout 300 apt-get "${apt[@]}" update && (cd "$cache/debs" && timeout 300 apt-get "${apt[@]}" download libc6) &&
         dpkg-deb -x "$cache"/debs/libc6_*.deb "$cache/root"; } >"$cache/fetch.log" 2>&1; then
    echo "E2E skipped: no libc6 of Debian 11 to be had (see $cache/fetch.log)"
    exit 0
  fi
fi
ln -s "$cache/root/lib/x86_64-linux-gnu" "$work/lib"
ln -s "$(ls "$cache"/root/lib/x86_64-linux-gnu/ld-2.*.so | head -1)" "$work/ld"

# use_old_loader <installer>: names the old loader as the program's
# interpreter, in the place of /lib64/ld-linux-x86-64.so.2 (which is longer).
use_old_loader() {
  local offset
  offset=$(readelf -lW "$1" | awk '$1 == "INTERP" { print $2 }')
  printf '%s\0' "$work/ld" | dd of="$1" bs=1 seek=$((offset)) conv=notrunc status=none
}

src="$work/src/app"
mkdir -p "$src/docs/deep"
printf 'hello\n' >"$src/readme.txt"
: >"$src/docs/empty.txt"
seq 1 20000 >"$src/docs/deep/numbers.txt"
printf 'Title=Old system\nOverwrite=1\n' >"$work/comment.txt"

# name | jaxpack switches | password given to the installer
cases=(
  "plain|-m5 -s|"
  "encrypted|-m3 -psecret|secret"
  "stored with script|-m0 -z$work/comment.txt|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name switches password <<<"$entry"
  installer="$work/setup-${name// /-}"
  # shellcheck disable=SC2086  # the switches are words
  if ! (cd "$work/src" && "$jaxpack" a -sfx"$module" $switches "$installer" app >/dev/null 2>&1); then
    bad "$name" "jaxpack failed"
    continue
  fi
  use_old_loader "$installer"
  dest="$work/dest-${name// /-}"
  mkdir "$dest"
  libc=$(LD_TRACE_LOADED_OBJECTS=1 LD_LIBRARY_PATH="$work/lib" "$installer" 2>&1 | awk '$1 == "libc.so.6" { print $3 }')
  out=$(cd "$dest" && env ${password:+JAXSFX_PASSWORD=$password} LD_LIBRARY_PATH="$work/lib" "$installer" -s 2>&1)
  code=$?
  if [ "$libc" != "$work/lib/libc.so.6" ]; then
    bad "$name" "the C library loaded is ${libc:-none}, not Debian 11's"
  elif [ "$code" -ne 0 ]; then
    bad "$name" "exit code $code: $out"
  elif ! diff -r "$src" "$dest/app" >/dev/null; then
    bad "$name" "the extracted tree differs"
  else
    ok "$name"
  fi
done

if [ -n "$probe" ]; then
  cp "$probe" "$work/probe"
  use_old_loader "$work/probe"
  if out=$(LD_LIBRARY_PATH="$work/lib" "$work/probe" 2>&1); then ok "probe"; else bad "probe" "$out"; fi
fi

# The control: a program of this system, which needs the glibc it was built
# on, must not start there (else the cases above prove nothing).
cp "$(type -P true)" "$work/true"
use_old_loader "$work/true"
if LD_LIBRARY_PATH="$work/lib" "$work/true" 2>"$work/true.err" || ! grep -q "GLIBC_2" "$work/true.err"; then
  bad "control" "a program built for this system's glibc started with Debian 11's"
else
  ok "control"
fi
echo "E2E $passed $failed"
