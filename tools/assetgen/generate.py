#!/usr/bin/env python3
"""Regenerates every resource under assets/: python3 tools/assetgen/generate.py [what...]

what: pictures, fonts, icon, sounds, music (default: all). Optional ids limit pictures.
"""
import importlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

import imaging  # noqa: E402
from svg import Svg  # noqa: E402


def build_picture(rid, spec):
    fw, fh, n = spec["fw"], spec["fh"], spec["n"]
    W = fw * n
    d = Svg(W, fh)
    for i in range(n):
        tok = d.capture()
        spec["fn"](d, i, fw, fh)
        inner = d.end(tok)
        cid = d._id("c")
        d.defs_raw('<clipPath id="%s"><rect x="0" y="0" width="%d" height="%d"/></clipPath>'
                   % (cid, fw, fh))
        d.group(inner, 'transform="translate(%d,0)" clip-path="url(#%s)"' % (i * fw, cid))
    px = imaging.render_svg(d.doc(), W, fh)
    im = imaging.Image.from_rgba(W, fh, px, spec["mode"])
    cells = [(i * fw, 0, fw, fh) for i in range(n)]
    post = spec.get("post")
    if post:
        for i in range(n):
            fn = post(i)
            if fn:
                im.map_channels([cells[i]], fn)
    if spec.get("cut"):
        for k in range(W * fh):
            if max(im.rgb[k * 3:k * 3 + 3]) < spec["cut"]:
                im.mask[k] = 0
    if spec["outline"] and spec["mode"] == "sprite":
        im.outline(cells)
    rgb = im.finish(glow=spec["mode"] == "glow")
    return imaging.png_encode(W, fh, rgb)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# Each registers its own pictures with the registry when imported.
PICTURE_MODULES = ("pictures", "bosses", "grounds", "story")


def pictures(only):
    for name in PICTURE_MODULES:
        importlib.import_module(name)
    from registry import PICTURES
    for rid in sorted(PICTURES):
        if only and rid not in only:
            continue
        write(os.path.join(ASSETS, "PNG", "%d.png" % rid), build_picture(rid, PICTURES[rid]))
        print("PNG", rid, flush=True)


def main(argv):
    what = [a for a in argv if not a.isdigit()] or ["pictures", "icon", "fonts", "sounds", "music"]
    only = {int(a) for a in argv if a.isdigit()}
    if "pictures" in what:
        pictures(only)
    if "icon" in what:
        import icon
        write(os.path.join(ASSETS, "ICON", "101.png"), icon.make())
        for size in icon.DESKTOP_SIZES:
            write(os.path.join(ROOT, "desktop", "icons", "%d.png" % size), icon.desktop(size))
    if "fonts" in what:
        import fonts
        fonts.write_all(os.path.join(ASSETS, "FONT"))
    if "sounds" in what:
        import effects
        effects.write_all(os.path.join(ASSETS, "WAV"))
    if "music" in what:
        import music
        music.write_all(os.path.join(ASSETS, "WAV"))


if __name__ == "__main__":
    main(sys.argv[1:])
