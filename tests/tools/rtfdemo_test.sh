#!/usr/bin/env bash
# rtfdemo's file and arguments: the demonstration file holds one picture
# written as PNG whose image data inflates to the picture's rows (a ramp,
# green growing across and blue down); -h and --help print the usage on
# standard output, while an unknown option, a value given to an option that
# takes none, or a file name missing or one too many prints it on standard
# error and exits 2; none of these writes a file.
# Usage: rtfdemo_test.sh RTFDEMO
set -euo pipefail
demo=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "rtfdemo: $*"; status=1; }

"$demo" "$work/demo.rtf"
python3 - "$work/demo.rtf" <<'PY' || status=1
import re, struct, sys, zlib
rtf = open(sys.argv[1], 'rb').read().decode('latin-1')
pictures = re.findall(r'\\pngblip\\[^ ]*\\picbpp4 ([0-9A-F]*)\}', rtf)
if len(pictures) != 1:
    sys.exit(f'rtfdemo: {len(pictures)} PNG pictures, expected 1')
png = bytes.fromhex(pictures[0])
if png[:8] != b'\x89PNG\r\n\x1a\n':
    sys.exit('rtfdemo: the PNG picture has no PNG signature')
at, chunks = 8, []
while at + 12 <= len(png):
    size, kind = struct.unpack('>I4s', png[at:at + 8])
    data = png[at + 8:at + 8 + size]
    (crc,) = struct.unpack('>I', png[at + 8 + size:at + 12 + size])
    if crc != zlib.crc32(kind + data):
        sys.exit(f'rtfdemo: bad CRC in chunk {kind}')
    chunks.append((kind, data))
    at += 12 + size
if at != len(png) or not chunks or chunks[-1][0] != b'IEND':
    sys.exit('rtfdemo: the PNG picture does not end with its IEND chunk')
if chunks[0] != (b'IHDR', struct.pack('>IIBBBBB', 192, 96, 8, 2, 0, 0, 0)):
    sys.exit(f'rtfdemo: the PNG picture is not 192 x 96 RGB: {chunks[0]}')
compressed = b''.join(data for kind, data in chunks if kind == b'IDAT')
if compressed[:2] != b'\x78\xda':
    sys.exit('rtfdemo: the image data is not deflated at the strongest level')
rows = b''.join(b'\0' + b''.join(bytes((255, x * 255 // 192, y * 255 // 96)) for x in range(192))
                for y in range(96))
if zlib.decompress(compressed) != rows:
    sys.exit("rtfdemo: the PNG image data does not inflate to the picture's rows")
PY

# Arguments, stream the usage goes to, exit status; each run in an empty folder.
while IFS='|' read -r args stream expected; do
  rm -rf "$work/run"
  mkdir "$work/run"
  rc=0
  # shellcheck disable=SC2086 # the arguments are split on purpose
  (cd "$work/run" && "$demo" $args >"$work/stdout" 2>"$work/stderr") || rc=$?
  other=stderr
  [ "$stream" = stderr ] && other=stdout
  [ "$rc" -eq "$expected" ] || fail "'$args' exits $rc, expected $expected"
  grep -q '^usage: rtfdemo ' "$work/$stream" || fail "'$args' prints no usage on $stream"
  [ ! -s "$work/$other" ] || fail "'$args' writes to $other: $(cat "$work/$other")"
  [ -z "$(ls -A "$work/run")" ] || fail "'$args' creates $(ls -A "$work/run")"
done <<'CASES'
-h|stdout|0
--help|stdout|0
--help demo.rtf|stdout|0
--bogus|stderr|2
-x demo.rtf|stderr|2
demo.rtf --ease|stderr|2
--ease-of-editing|stderr|2
|stderr|2
-h --bogus|stdout|0
--bogus -h|stderr|2
--ease-of-editing=yes demo.rtf|stderr|2
--help=yes|stderr|2
demo.rtf other.rtf|stderr|2
CASES
[ $status -eq 0 ] && echo "rtfdemo: ok"
exit $status
