#!/usr/bin/env bash
# Regenerates the fuzz seed corpora: archives from our writer, Info-ZIP zip and Python's zipfile,
# and compressor inputs. Needs a C++ compiler, zlib, zip and python3.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
reader="$top/fuzz/corpus/zip_reader"
deflate="$top/fuzz/corpus/deflate"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rm -rf "$reader" "$deflate"
mkdir -p "$reader" "$deflate"

c++ -std=c++20 -O1 -I"$top" "$top"/archive/*.cpp "$top/tests/archive/corpus/make_seeds.cpp" -lz \
  -o "$work/make_seeds"
"$work/make_seeds" "$reader" "$deflate"

cd "$work"
python3 - <<'PY'
import random
random.seed(3)
words = ["stage", "boss", "laser", "shield", "replay", "score"]
open("a.txt", "w").write(" ".join(random.choice(words) for _ in range(400)))
open("b.bin", "wb").write(bytes(random.randrange(256) for _ in range(600)))
PY
mkdir -p sub/deeper && cp a.txt sub/deeper/c.txt && : > sub/empty
head -c 300 /dev/zero | tr '\0' 'x' > prefix
head -c 2000 /dev/zero | tr '\0' 'c' > comment
zip -q -X "$reader/infozip-default.zip" a.txt b.bin
zip -q -X -0 "$reader/infozip-stored.zip" a.txt
zip -q -X -P pw "$reader/infozip-locked.zip" a.txt
zip -q -X -P pw - a.txt | cat > "$reader/infozip-locked-piped.zip"
zip -q -X - a.txt b.bin | cat > "$reader/infozip-piped.zip"
zip -q -X -z "$reader/infozip-comment.zip" b.bin < comment
zip -q -r "$reader/infozip-dirs.zip" sub
zip -q -X plain.zip b.bin && cat prefix plain.zip > "$reader/infozip-prefixed.zip"
cat a.txt | zip -q - - | cat > "$reader/infozip-stdin.zip"
zip -q -X -fz "$reader/infozip-zip64.zip" a.txt b.bin
python3 - "$reader" <<'PY'
import sys, zipfile, io
out = sys.argv[1]
a = open("a.txt", "rb").read()
for name, method in (("python-stored.zip", zipfile.ZIP_STORED), ("python-deflated.zip", zipfile.ZIP_DEFLATED)):
    with zipfile.ZipFile(f"{out}/{name}", "w", method) as z:
        z.writestr("fsm", a)
        z.writestr("dir/", b"")
class Unseekable:
    def __init__(self, f): self.f = f
    def write(self, b): return self.f.write(b)
    def flush(self): pass
with open(f"{out}/python-stream.zip", "wb") as f:
    with zipfile.ZipFile(Unseekable(f), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("fsm", a)
with zipfile.ZipFile(f"{out}/python-zip64.zip", "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("fsm", "w", force_zip64=True) as w:
        w.write(a)
PY
du -sh "$reader" "$deflate"
