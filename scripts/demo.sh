#!/usr/bin/env bash
# The main job on a simulated adapter: build a firmware image from the example source and board file,
# install it on the blank flash, build a newer one and update failsafe, and query and verify after each step.
# Then a new-generation adapter's first install, the same for a simulated switch's EEPROMs, and then for a fabric: three adapters and a switch served by
# the simulated fabric server and burnt remotely in one run per image.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
printf '=== Installing what is missing and building the tools into %s\n' "$BUILD_DIR"
printf '    (the first build takes a few minutes; later runs only check)\n'
# The build's own lines are many: show how far it is on one line that redraws itself, and
# the end of its log only when it fails.
BUILD_LOG="$(mktemp "${TMPDIR:-/tmp}/fwdemo-build-XXXXXX")"
BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/build.sh" >"$BUILD_LOG" 2>&1 &
BUILD_PID=$!
while kill -0 "$BUILD_PID" 2>/dev/null; do
  progress="$(grep -o '^\[ *[0-9]*%\]' "$BUILD_LOG" | tail -n 1 || true)"
  installing="$(grep -m1 '^Installing missing packages' "$BUILD_LOG" || true)"
  printf '\r    %s' "${progress:-${installing:-configuring}}"
  sleep 0.5
done
if ! wait "$BUILD_PID"; then
  printf '\n    the build failed; the end of its log:\n'
  tail -n 40 "$BUILD_LOG"
  rm -f "$BUILD_LOG"
  exit 1
fi
rm -f "$BUILD_LOG"
printf '\r    built.%60s\n' ''
BIN="$BUILD_DIR/bin"
EXAMPLES="$ROOT/examples"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/fwdemo-XXXXXX")"
SERVER_PID=
stop_server() { [ -z "$SERVER_PID" ] || { kill "$SERVER_PID" 2>/dev/null; wait "$SERVER_PID" || true; SERVER_PID=; }; }
trap 'stop_server; rm -rf "$WORK"' EXIT
export VTCR_SIM_DIR="$WORK/sim"
# The demo rehearses on simulated devices only, whatever the caller's choice.
export VTCR_DEVICES=sim
mkdir -p "$VTCR_SIM_DIR"

say() { printf '\n=== %s\n' "$*"; }
run() { printf '$'; printf ' %q' "$@"; printf '\n'; "$@"; }
# A step shown before that need not be shown again.
quiet() { printf '$'; printf ' %q' "$@"; printf ' >/dev/null\n'; "$@" >/dev/null; }
# Progress lines redraw themselves with carriage returns; show each one as it ends.
settle() { sed "s/.*\r//"; }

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

NG=demo_newgen
say "A new-generation adapter (device id 25408, SPI flash): its image has no failsafe area, so it is burnt with -nofs"
run "$BIN/vtsim" create "$NG" --dev-id 25408
run "$BIN/fwgen" -fw "$EXAMPLES/vt25408_newgen.fw" -conf "$EXAMPLES/vt25408_newgen.ini" -dev_type VT25408 \
  -wrimage "$WORK/ng-1.2.0.bin" -format binary
run "$BIN/fwburn" -d "$NG" -i "$WORK/ng-1.2.0.bin" -nofs -guid 0x0002c90000005000 -use_image_ps -y burn
run "$BIN/fwburn" -d "$NG" query
run "$BIN/fwburn" -d "$NG" verify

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

say "A fabric: three more adapters and a switch, each installed with the older image and its own GUIDs"
FABRIC_ADAPTERS=(fabric_hca0 fabric_hca1 fabric_hca2)
ADAPTER_GUIDS=(0x0002c90000003000 0x0002c90000003100 0x0002c90000003200)
for i in 0 1 2; do
  run "$BIN/vtsim" create "${FABRIC_ADAPTERS[$i]}" --dev-id 23108 --flash amd-4m
  quiet "$BIN/fwburn" -d "${FABRIC_ADAPTERS[$i]}" -i "$WORK/fw-1.2.0.bin" -nofs -guid "${ADAPTER_GUIDS[$i]}" \
    -use_image_ps -y burn
done
FABRIC_SW=fabric_switch
SW_GUID=0x0002c90000004000
run "$BIN/vtsim" create "$FABRIC_SW" --dev-id 47396 --eeproms 0x50:32K,0x51:32K,0x52:32K,0x53:32K --fx3 0x50,0x52
quiet "$BIN/eeburn" -d "$FABRIC_SW" -i "$WORK/sw-1.2.img" -nofs -y -guid "$SW_GUID" -sysguid 0x0002c90000004003 \
  -bsn VT12345R01010126-002 burn

say "The remote burner takes text images: build the newer adapter image as one"
run "$BIN/fwgen" -fw "$FW" -conf "$BOARD" -dev_type VT23108 -wrimage "$WORK/fw-1.3.0.img" "-FW.Minor Rev ID" 3

say "Start the simulated fabric server on a free port; it serves the four devices by their GUIDs"
printf '$ %q' "$BIN/korvasim"; printf ' %q' "${FABRIC_ADAPTERS[@]}" "$FABRIC_SW"; printf ' &\n'
"$BIN/korvasim" "${FABRIC_ADAPTERS[@]}" "$FABRIC_SW" >"$WORK/korvasim.out" &
SERVER_PID=$!
PORT=
for _ in $(seq 100); do
  PORT="$(sed -n 's/^korvasim: listening on port //p' "$WORK/korvasim.out")"
  [ -n "$PORT" ] && break
  kill -0 "$SERVER_PID" 2>/dev/null || break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "korvasim did not start"; cat "$WORK/korvasim.out"; exit 1; }
cat "$WORK/korvasim.out"
SERVER="IB:127.0.0.1:$PORT"

say "Burn the newer adapter image into the three adapters in one run, failsafe; each keeps its GUIDs and VSD"
run "$BIN/netburn" -f "$WORK/fw-1.3.0.img" -s "$SERVER" -g "$(IFS=,; echo "${ADAPTER_GUIDS[*]}")" | settle

say "Check the switch without writing (-c), then burn the newer switch image into it"
run "$BIN/netburn" -c -f "$WORK/sw-1.3.img" -s "$SERVER" -g "$SW_GUID" | settle
run "$BIN/netburn" -f "$WORK/sw-1.3.img" -s "$SERVER" -g "$SW_GUID" | settle

say "Stop the server (it holds the devices while a client is connected) and query each device locally"
printf '$ kill %s\n' "$SERVER_PID"
stop_server
for dev in "${FABRIC_ADAPTERS[@]}"; do
  run "$BIN/fwburn" -d "$dev" query
  run "$BIN/fwburn" -d "$dev" verify
done
run "$BIN/eeburn" -d "$FABRIC_SW" query
run "$BIN/eeburn" -d "$FABRIC_SW" verify

say "Done: the fabric's adapters run firmware 1.3.0 and its switch the newer image, each with its own GUIDs"
