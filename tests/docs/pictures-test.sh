#!/usr/bin/env bash
# pictures-test.sh SOURCE BUILD: scripts/screenshots makes the three pictures of the README, each a PNG
# no larger than its screen and not a blank grab.
set -euo pipefail
source_dir=$1
build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$source_dir/scripts/screenshots" "$out" "$build" >/dev/null
python3 - "$out" <<'PY'
import struct, sys, zlib
out = sys.argv[1]
failed = False
for name, (most_w, most_h) in {"editusr-800x600.png": (800, 600), "editusr-400x240.png": (400, 240),
                               "keypad.png": (800, 600)}.items():
    data = open(f"{out}/{name}", "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        print(f"{name}: not a PNG"); failed = True; continue
    width, height = struct.unpack(">II", data[16:24])
    if not (100 <= width <= most_w and 100 <= height <= most_h):
        print(f"{name}: {width}x{height}, not a window on a {most_w}x{most_h} screen"); failed = True
    # The image data: a grab of a window that drew nothing is one colour and packs to almost nothing.
    chunks, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            chunks += data[at + 8:at + 8 + length]
        at += 12 + length
    pixels = zlib.decompress(chunks)
    if len(set(pixels[i] for i in range(0, len(pixels), 7))) < 8:
        print(f"{name}: {width}x{height} of almost one colour"); failed = True
sys.exit(1 if failed else 0)
PY
