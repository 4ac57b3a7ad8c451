#!/usr/bin/env bash
# The packages and tools reach the operating system only through platform/: no system or
# third-party C header may be included anywhere else.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
pattern='^\s*#\s*include\s*<(unistd\.h|fcntl\.h|dirent\.h|dlfcn\.h|poll\.h|signal\.h|spawn\.h|termios\.h|pthread\.h|netdb\.h|sys/[^>]*|netinet/[^>]*|arpa/[^>]*|linux/[^>]*|sqlite3\.h|ft2build\.h|freetype/[^>]*|png\.h|zlib\.h)>'
hits=$(grep -rnE "$pattern" system shell dialogs mail design 2>/dev/null)
if [ -n "$hits" ]; then
  echo "System headers outside platform/:"
  echo "$hits"
  exit 1
fi
echo "platform boundary: clean"
