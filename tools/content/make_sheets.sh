#!/usr/bin/env bash
# Renders every character, monster and prop through the engine (offscreen, Vulkan on lavapipe) and lays the
# frames out as contact sheets, then lays out every sprite: tools/content/sheets/*.png. From the repository
# root or anywhere; builds the content test program in the default preset first.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset default >/dev/null
cmake --build --preset default -j "${TES_JOBS:-4}" --target test_content
renders=$(mktemp -d)
trap 'rm -rf "$renders"' EXIT
TES_CONTENT_SHEET_DIR="$renders" build/default/tests/test_content \
  --gtest_filter=ModelStage.WritesContactSheetFramesWhenAskedTo > "$renders/log.txt" 2>&1 \
  || { cat "$renders/log.txt"; exit 1; }
python3 tools/content/compose_sheets.py "$renders"
python3 tools/content/make_sprite_sheets.py
