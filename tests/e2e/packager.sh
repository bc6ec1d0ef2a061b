#!/usr/bin/env bash
# End to end as a packager meets jaxpack: the install rule (an installed and
# then moved jaxpack finds its modules and makes installers that run), the
# manual pages (man renders them, and they hold the options --help lists),
# the Debian package (lintian finds no errors; unpacked with dpkg -x, its
# jaxpack makes an installer that runs) and the CMake recipe (the example
# project configured, built and packed into a Linux and a Windows installer).
# usage: packager.sh
# Builds what ships with scripts/package (build/linux, and the i686
# module in build/win32 when it is not there). Prints one line per case
# ("ok name" / "FAIL name: why") and a last line "E2E <passed> <failed>".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/jpXXXXXX)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
ok() { echo "ok $1"; passed=$((passed + 1)); }
bad() { echo "FAIL $1: $2"; failed=$((failed + 1)); }
check() {  # check <name> <command...>: ok when the command succeeds
  local name=$1
  shift
  if "$@" >"$work/last.log" 2>&1; then ok "$name"; else bad "$name" "$(tail -n 5 "$work/last.log" | tr '\n' ' ')"; fi
}

if ! "$root/scripts/package" "$work/deb" >"$work/package.log" 2>&1; then
  bad "scripts/package" "$(tail -n 20 "$work/package.log" | tr '\n' ' ')"
  echo "E2E $passed $failed"
  exit 1
fi
deb=$(ls "$work"/deb/jaxpack_*_amd64.deb)

# The tree installers are made of, and what an installer gave back.
app="$work/src/app"
mkdir -p "$app/bin" "$app/docs"
printf '#!/bin/sh\necho app\n' >"$app/bin/run"
chmod 755 "$app/bin/run"
seq 1 5000 >"$app/docs/numbers.txt"
printf 'Title=Packager\n' >"$work/comment.txt"
same_tree() { diff -r "$app" "$1/app" && [ -x "$1/app/bin/run" ]; }

# install_and_run <name> <jaxpack>: a Linux installer made with that jaxpack
# (nothing else names a module) installs the tree; a Windows one carries the
# Windows module.
install_and_run() {
  local name=$1 jaxpack=$2 out="$work/$1"
  mkdir -p "$out"
  check "$name: Linux installer made" \
    env -u JAXPACK_MODULE_DIR sh -c "cd '$work/src' && '$jaxpack' a -sfx -m5 -z'$work/comment.txt' '$out/setup' app"
  check "$name: Linux installer installs" sh -c "'$out/setup' --target '$out/installed' </dev/null"
  check "$name: installed tree is the packed one" same_tree "$out/installed"
  check "$name: Windows installer made" \
    env -u JAXPACK_MODULE_DIR sh -c "cd '$work/src' && '$jaxpack' a -sfx '$out/setup.exe' app"
  check "$name: Windows installer listed with its module" \
    sh -c "'$jaxpack' l '$out/setup.exe' | grep -q '^Module: Windows, '"
}

# 1. cmake --install, then the tree moved elsewhere: lib/jaxpack beside bin.
prefix="$work/prefix"
check "cmake --install" cmake --install "$root/build/linux" --prefix "$prefix"
for file in bin/jaxpack lib/jaxpack/jaxsfx lib/jaxpack/jaxsfx.exe share/man/man1/jaxpack.1.gz \
            share/man/man1/jaxsfx.1.gz lib/cmake/jaxpack/jaxpack-config.cmake; do
  check "installed $file" test -f "$prefix/$file"
done
mv "$prefix" "$work/moved"
prefix="$work/moved"
install_and_run installed "$prefix/bin/jaxpack"

# 3. The manual pages render, and hold every option of --help.
man_has_options() {  # man_has_options <page> <program> [<help switch>]
  local page=$1 program=$2 rendered="$work/$(basename "$1").txt"
  MANWIDTH=100 man -l "$page" >"$rendered" 2>/dev/null || return 1
  grep -q "^NAME" "$rendered" || return 1
  "$program" --help | grep -oE '^ +--?[a-z][a-z0-9:-]*' | sed 's/^ *//' | sort -u >"$work/options.txt"
  [ -s "$work/options.txt" ] || return 1
  while read -r option; do
    grep -qF -- "$option" "$rendered" || { echo "missing $option"; return 1; }
  done <"$work/options.txt"
}
check "man jaxpack renders with --help's options" man_has_options "$prefix/share/man/man1/jaxpack.1.gz" \
  "$prefix/bin/jaxpack"
check "man jaxsfx renders with --help's options" man_has_options "$prefix/share/man/man1/jaxsfx.1.gz" \
  "$prefix/lib/jaxpack/jaxsfx"

# 2. The Debian package: metadata, contents, lintian, and a run of its jaxpack.
check "package is named jaxpack_<version>_amd64.deb" \
  sh -c "dpkg-deb -f '$deb' Package Version Architecture | tr '\n' ' ' | grep -qx 'Package: jaxpack Version: [0-9.]* Architecture: amd64 '"
check "package depends on libc6" sh -c "dpkg-deb -f '$deb' Depends | grep -q 'libc6 (>= '"
for file in ./usr/bin/jaxpack ./usr/lib/jaxpack/jaxsfx ./usr/lib/jaxpack/jaxsfx.exe \
            ./usr/share/man/man1/jaxpack.1.gz ./usr/share/man/man1/jaxsfx.1.gz ./usr/share/doc/jaxpack/copyright; do
  check "package holds $file" sh -c "dpkg-deb -c '$deb' | awk '{ print \$6 }' | grep -qx '$file'"
done
check "lintian finds no errors" lintian --fail-on error --no-tag-display-limit "$deb"
check "dpkg -x" dpkg -x "$deb" "$work/unpacked"
install_and_run unpacked "$work/unpacked/usr/bin/jaxpack"

# 7. The CMake recipe: the example project packs itself, natively for Linux
# and cross-built for Windows.
example="$root/examples/cmake-installer"
check "example configured for Linux" \
  cmake -S "$example" -B "$work/hello-linux" -G Ninja -Djaxpack_DIR="$prefix/lib/cmake/jaxpack"
check "example packed into a Linux installer" cmake --build "$work/hello-linux" --target hello_setup
check "example installer installs" sh -c "'$work/hello-linux/hello-setup' --target '$work/hello-installed' </dev/null"
check "example program runs where it was installed" \
  sh -c "'$work/hello-installed/hello/bin/hello' | grep -qx 'hello from the installed example'"
check "example configured for Windows" \
  cmake -S "$example" -B "$work/hello-windows" -G Ninja -Djaxpack_DIR="$prefix/lib/cmake/jaxpack" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake"
check "example packed into a Windows installer" cmake --build "$work/hello-windows" --target hello_setup
check "example Windows installer carries the Windows module" \
  sh -c "'$prefix/bin/jaxpack' l '$work/hello-windows/hello-setup.exe' | grep -q '^Module: Windows, '"
check "example Windows installer holds the Windows program" \
  sh -c "'$prefix/bin/jaxpack' x '$work/hello-windows/hello-setup.exe' '$work/hello-win-files' >/dev/null &&
         head -c 2 '$work/hello-win-files/hello/bin/hello.exe' | grep -q MZ"

echo "E2E $passed $failed"
[ "$failed" -eq 0 ]
