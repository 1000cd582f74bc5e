"""The picture registry (id -> frame size, frame count, mode and drawing) and the
drawings that more than one picture module uses.

It imports no picture module: pictures, bosses, grounds and story each import it and
register their own pictures, and generate.py imports them all."""
from svg import light, dark
from shapes import ellipse_pts, GLASS

PICTURES = {}


def pic(rid, fw, fh, n=1, mode="sprite", outline=True, cut=0):
    """cut: for glows that may also be drawn keyed, pixels whose brightest channel is
    below it become the key, so that no dark fringe shows."""
    def reg(fn):
        # Two modules drawing one id would leave it to whichever was imported last.
        if rid in PICTURES:
            raise ValueError("picture %d is registered twice" % rid)
        PICTURES[rid] = dict(fw=fw, fh=fh, n=n, mode=mode, outline=outline, fn=fn, cut=cut)
        return fn
    return reg


# ---------------------------------------------------------------- player
SHIP_RED = (200, 40, 32)
SHIP_ORANGE = (236, 120, 40)
SHIP_GREY = (150, 150, 160)


def player_ship(d, cx, cy, s, bank):
    """The hero's ship, nose up; bank 0..2 narrows the right wing (banking right)."""
    L, W = 30 * s, 28 * s
    # Rolling right: the right wing foreshortens and darkens, the left one catches light.
    rw = [1.0, 0.66, 0.36][bank]
    lw = [1.0, 0.94, 0.84][bank]
    top = cy - L / 2
    # Wings.
    for side, k in ((-1, lw), (1, rw)):
        pts = [(cx + side * 3 * s, cy - 2 * s), (cx + side * W / 2 * k, cy + 7 * s),
               (cx + side * W / 2 * k, cy + 10 * s), (cx + side * 3 * s, cy + 9 * s)]
        d.poly(pts, d.metal(light(SHIP_RED, 0.12 * bank) if side < 0 else dark(SHIP_RED, 0.18 * bank)))
        d.poly([(cx + side * 5 * s, cy + 2 * s), (cx + side * (W / 2 * k - 1.5 * s), cy + 7.6 * s),
                (cx + side * (W / 2 * k - 1.5 * s), cy + 8.6 * s), (cx + side * 5 * s, cy + 6 * s)],
               SHIP_ORANGE)
        d.rect(cx + side * W / 2 * k - (1.5 * s if side > 0 else 0), cy + 3 * s, 1.5 * s, 7 * s,
               d.metal(SHIP_GREY))
    # Engines.
    for side in (-1, 1):
        d.rect(cx + side * 4.5 * s - 2 * s, cy + 6 * s, 4 * s, 8 * s, d.metal(SHIP_GREY))
        d.rect(cx + side * 4.5 * s - 1.3 * s, cy + 12.5 * s, 2.6 * s, 1.5 * s, (60, 40, 40))
    # Fuselage.
    body = [(cx, top), (cx + 3.4 * s, cy - 6 * s), (cx + 4 * s, cy + 9 * s), (cx + 2 * s, cy + 13 * s),
            (cx - 2 * s, cy + 13 * s), (cx - 4 * s, cy + 9 * s), (cx - 3.4 * s, cy - 6 * s)]
    d.poly(body, d.metal(SHIP_RED, 0.5, 0.5))
    d.line([(cx - 1.5 * s, cy - 8 * s), (cx - 2.5 * s, cy + 8 * s)], light(SHIP_ORANGE, 0.4), 0.7 * s)
    d.poly(ellipse_pts(cx, cy - 4 * s, 1.8 * s, 4 * s), d.lin([(0, (240, 250, 255)), (0.5, GLASS),
                                                             (1, dark(GLASS, 0.6))]))
