#!/usr/bin/env bash
# Regenerates everything under Content/ that the generators own, from the repository root.
# Needs python3 and, for the sounds only, oggenc (Debian package vorbis-tools):
#   apt-get install --no-install-recommends vorbis-tools
set -euo pipefail
cd "$(dirname "$0")/../.."
python3 tools/content/make_first_models.py
python3 tools/content/make_characters.py
python3 tools/content/make_monsters.py
python3 tools/content/make_props.py
python3 tools/content/make_sprites.py
python3 tools/content/make_sounds.py
python3 tools/content/make_worlds.py
