#!/usr/bin/env bash
# The main job on a simulated adapter: build a firmware image from the example source and board file,
# install it on the blank flash, build a newer one and update failsafe, and query and verify after each step.
# Then the same for a simulated switch's EEPROMs.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/build.sh" >/dev/null
BIN="$BUILD_DIR/bin"
EXAMPLES="$ROOT/examples"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/fwdemo-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
export VTCR_SIM_DIR="$WORK/sim"
mkdir -p "$VTCR_SIM_DIR"

say() { printf '\n=== %s\n' "$*"; }
run() { printf '$'; printf ' %q' "$@"; printf '\n'; "$@"; }
missing=()
# Progress lines redraw themselves with carriage returns; show each one as it ends.
settle() { sed "s/.*\r//"; }
need() { for p in "$@"; do [ -x "$BIN/$p" ] || missing+=("$p"); done; }

need vtsim fwburn fwgen
if ((${#missing[@]})); then
  echo "Not there yet: ${missing[*]}. The demo needs the simulator (vtsim), the burner (fwburn)"
  echo "and the image creator (fwgen); these steps are skipped until they land."
  exit 0
fi

DEV=demo_hca
BOARD_GUID=0x0002c90000001000
FW="$EXAMPLES/vt23108_parallel.fw"
BOARD="$EXAMPLES/vt23108_parallel.ini"
say "Create a simulated adapter (device id 23108, 4 MB AMD-style parallel flash)"
run "$BIN/vtsim" create "$DEV" --dev-id 23108 --flash amd-4m

say "Build the firmware image from the example source and the board file (its GUIDs are placeholders: the board keeps its own)"
run "$BIN/fwgen" -fw "$FW" -conf "$BOARD" -dev_type VT23108 -wrimage "$WORK/fw-1.2.0.bin" -format binary
run "$BIN/fwgen" -fw "$FW" -dev_type VT23108 -fwver
run "$BIN/fwburn" -i "$WORK/fw-1.2.0.bin" verify

say "Install it on the blank flash: no invariant sector yet, so -nofs; nothing to carry over either, so the board's GUIDs and the image's VSD/PSID"
run "$BIN/fwburn" -d "$DEV" -i "$WORK/fw-1.2.0.bin" -nofs -guid "$BOARD_GUID" -use_image_ps -y burn
run "$BIN/fwburn" -d "$DEV" query
run "$BIN/fwburn" -d "$DEV" verify

say "Build a newer image: the same source and board, the minor version set on the command line"
run "$BIN/fwgen" -fw "$FW" -conf "$BOARD" -dev_type VT23108 -wrimage "$WORK/fw-1.3.0.bin" -format binary \
  "-FW.Minor Rev ID" 3
run "$BIN/fwburn" -i "$WORK/fw-1.3.0.bin" query

say "Update failsafe to the newer image (GUIDs, VSD and PSID are kept from the flash)"
run "$BIN/fwburn" -d "$DEV" -i "$WORK/fw-1.3.0.bin" burn
run "$BIN/fwburn" -d "$DEV" query
run "$BIN/fwburn" -d "$DEV" verify

say "Done: the adapter runs firmware 1.3.0 with the board's GUIDs"

missing=()
need eeburn fwgen
if ((${#missing[@]})); then
  echo "Not there yet: ${missing[*]}; the switch part of the demo is skipped until they land."
  exit 0
fi

SW=demo_switch
say "Create a simulated switch (device id 47396, four 32 KB EEPROMs; its FX3 register names 0x50 and 0x52)"
run "$BIN/vtsim" create "$SW" --dev-id 47396 --eeproms 0x50:32K,0x51:32K,0x52:32K,0x53:32K --fx3 0x50,0x52

say "Build two failsafe switch images from the example source and board file; the second is version 1.3.0"
run "$BIN/fwgen" -fw "$EXAMPLES/vt47396_switch.fw" -conf "$EXAMPLES/vt47396_switch.ini" -wrimage "$WORK/sw-1.2.img"
run "$BIN/fwgen" -fw "$EXAMPLES/vt47396_switch.fw" -conf "$EXAMPLES/vt47396_switch.ini" -FWInfo.FW_VER_MINOR 3 \
  -wrimage "$WORK/sw-1.3.img"
run "$BIN/eeburn" -i "$WORK/sw-1.3.img" verify

say "Install the first image on the blank EEPROMs: no valid copy yet, so -nofs, with the board's own fields"
run "$BIN/eeburn" -d "$SW" -i "$WORK/sw-1.2.img" -nofs -y -guid 0x0002c90000002000 -sysguid 0x0002c90000002003 \
  -ndesc "demo switch" -bsn VT12345R01010126-001 burn | settle
run "$BIN/eeburn" -d "$SW" query

say "Update failsafe to the newer image: the secondary copy first, then the primary; the fields stay the board's"
run "$BIN/eeburn" -d "$SW" -i "$WORK/sw-1.3.img" burn | settle
run "$BIN/eeburn" -d "$SW" query
run "$BIN/eeburn" -d "$SW" verify

say "Done: both switch copies hold the newer image with the board's GUIDs"
