#!/usr/bin/env bash
# Installs the built tree into a temporary prefix and builds the example consumer against it,
# once through find_package(zyn) and once through pkg-config; both must store and read back a
# value, and the installed zynreg must see it.
#   check-install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export ZYN_PROFILE="$tmp/profile" ZYN_SESSION="$tmp/session"

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
prefix="$tmp/prefix"

# find_package
cmake -S "$src/examples/consumer" -B "$tmp/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tmp/consumer" >/dev/null
"$tmp/consumer/remember" "stored by the CMake consumer"
out=$("$tmp/consumer/remember")
[ "$out" = "stored by the CMake consumer" ] || { echo "CMake consumer read back: $out"; exit 1; }

# pkg-config
libdir=$(dirname "$(find "$prefix" -name zynsys_rt.pc)")
export PKG_CONFIG_PATH="$libdir"
# shellcheck disable=SC2046
g++ "$src/examples/consumer/main.cpp" -o "$tmp/remember-pc" $(pkg-config --cflags --libs zynsys_rt)
LD_LIBRARY_PATH="$libdir/.." "$tmp/remember-pc" "stored by the pkg-config consumer"

# The installed tool finds its libraries and sees the value.
query=$("$prefix/bin/zynreg" query 'HKCU\Software\Example\Remember\Last')
echo "$query" | grep -q "stored by the pkg-config consumer" ||
  { echo "zynreg query printed: $query"; exit 1; }
echo "install ok: find_package, pkg-config and zynreg"
