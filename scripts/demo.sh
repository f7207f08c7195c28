#!/usr/bin/env bash
# The main job on a simulated adapter: create the device, install a firmware image on its blank
# flash, update it failsafe with a newer image, and query and verify it after each step.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/build.sh" >/dev/null
BIN="$BUILD_DIR/bin"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/fwdemo-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
export VTCR_SIM_DIR="$WORK/sim"
mkdir -p "$VTCR_SIM_DIR"

say() { printf '\n=== %s\n' "$*"; }
run() { printf '$'; printf ' %q' "$@"; printf '\n'; "$@"; }
missing=()
need() { for p in "$@"; do [ -x "$BIN/$p" ] || missing+=("$p"); done; }

need vtsim fwburn mkhcaimage
if ((${#missing[@]})); then
  echo "Not there yet: ${missing[*]}. The demo needs the simulator (vtsim), the burner (fwburn)"
  echo "and the example image generator (mkhcaimage); these steps are skipped until they land."
  exit 0
fi

DEV=demo_hca
BOARD_GUID=0x0002c90000001000
say "Create a simulated adapter (device id 23108, 4 MB AMD-style parallel flash)"
run "$BIN/vtsim" create "$DEV" --dev-id 23108 --flash amd-4m

say "Generate two example firmware images (their GUIDs are placeholders: the board keeps its own)"
run "$BIN/mkhcaimage" --version 1.2.0 --psid VT_0000000001 --vsd "Demo board" "$WORK/fw-1.2.0.bin"
run "$BIN/mkhcaimage" --version 1.3.0 --psid VT_0000000001 --vsd "Demo board" "$WORK/fw-1.3.0.bin"
run "$BIN/fwburn" -i "$WORK/fw-1.3.0.bin" verify

say "Install the first image on the blank flash: no invariant sector yet, so -nofs; nothing to carry over either, so the board's GUIDs and the image's VSD/PSID"
run "$BIN/fwburn" -d "$DEV" -i "$WORK/fw-1.2.0.bin" -nofs -guid "$BOARD_GUID" -use_image_ps -y burn
run "$BIN/fwburn" -d "$DEV" query
run "$BIN/fwburn" -d "$DEV" verify

say "Update failsafe to the newer image (GUIDs, VSD and PSID are kept from the flash)"
run "$BIN/fwburn" -d "$DEV" -i "$WORK/fw-1.3.0.bin" burn
run "$BIN/fwburn" -d "$DEV" query
run "$BIN/fwburn" -d "$DEV" verify

say "Done: the adapter runs firmware 1.3.0 with the board's GUIDs"
