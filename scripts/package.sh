#!/usr/bin/env bash
# Builds the Debian package of the suite (programs, manual pages, examples) into
# $PACKAGE_DIR (default <build>/package) and prints its path. Builds first unless
# SKIP_BUILD=1.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
PACKAGE_DIR="${PACKAGE_DIR:-$BUILD_DIR/package}"
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/build.sh" >/dev/null
fi
rm -rf "$PACKAGE_DIR"
mkdir -p "$PACKAGE_DIR"
(cd "$BUILD_DIR" && cpack -G DEB -B "$PACKAGE_DIR" --config "$BUILD_DIR/CPackConfig.cmake" >"$PACKAGE_DIR/cpack.log")
ls "$PACKAGE_DIR"/*.deb
