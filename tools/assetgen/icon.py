"""The program icon: the hero's ship on a dark badge, 32 x 32."""
import imaging
from svg import Svg
from pictures import player_ship


def make():
    d = Svg(32, 32)
    d.rect(0.5, 0.5, 31, 31, d.lin([(0, (60, 70, 96)), (1, (16, 18, 32))]), rx=6)
    d.rect(2.5, 2.5, 27, 27, (20, 24, 40), rx=5)
    player_ship(d, 16, 16, 0.85, 0)
    px = imaging.render_svg(d.doc(), 32, 32)
    im = imaging.Image.from_rgba(32, 32, px, "opaque")
    return imaging.png_encode(32, 32, im.finish())
