"""A small SVG builder: shapes in screen coordinates, shading lit from the top-left."""
import math


def hexc(c):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in c)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def light(c, t):
    return mix(c, (255, 250, 235), t)


def dark(c, t):
    return mix(c, (10, 6, 14), t)


class Svg:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.n = 0

    def _id(self, p):
        self.n += 1
        return "%s%d" % (p, self.n)

    def lin(self, stops, x1=0, y1=0, x2=1, y2=1, user=None):
        """stops: [(offset, colour[, opacity])]. user=(x1,y1,x2,y2) in pixels."""
        i = self._id("g")
        if user:
            a = 'gradientUnits="userSpaceOnUse" x1="%g" y1="%g" x2="%g" y2="%g"' % user
        else:
            a = 'x1="%g" y1="%g" x2="%g" y2="%g"' % (x1, y1, x2, y2)
        s = "".join('<stop offset="%g" stop-color="%s" stop-opacity="%g"/>' %
                    (st[0], hexc(st[1]), st[2] if len(st) > 2 else 1) for st in stops)
        self.defs.append('<linearGradient id="%s" %s>%s</linearGradient>' % (i, a, s))
        return "url(#%s)" % i

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
        i = self._id("r")
        fx = cx if fx is None else fx
        fy = cy if fy is None else fy
        s = "".join('<stop offset="%g" stop-color="%s" stop-opacity="%g"/>' %
                    (st[0], hexc(st[1]), st[2] if len(st) > 2 else 1) for st in stops)
        self.defs.append('<radialGradient id="%s" cx="%g" cy="%g" r="%g" fx="%g" fy="%g">%s'
                         '</radialGradient>' % (i, cx, cy, r, fx, fy, s))
        return "url(#%s)" % i

    def metal(self, c, hi=0.45, lo=0.55):
        """Top-left lit fill for a surface of base colour c."""
        return self.lin([(0, light(c, hi)), (0.45, c), (1, dark(c, lo))])

    def raw(self, s):
        self.body.append(s)

    def defs_raw(self, s):
        self.defs.append(s)

    @staticmethod
    def _st(fill, stroke, sw, op):
        a = 'fill="%s"' % (fill if isinstance(fill, str) else hexc(fill))
        if stroke is not None:
            a += ' stroke="%s" stroke-width="%g" stroke-linejoin="round"' % (
                stroke if isinstance(stroke, str) else hexc(stroke), sw)
        if op != 1:
            a += ' opacity="%g"' % op
        return a

    def poly(self, pts, fill, stroke=None, sw=1, op=1):
        p = " ".join("%.2f,%.2f" % (x, y) for x, y in pts)
        self.body.append('<polygon points="%s" %s/>' % (p, self._st(fill, stroke, sw, op)))

    def line(self, pts, stroke, sw=1, op=1, cap="round"):
        p = " ".join("%.2f,%.2f" % (x, y) for x, y in pts)
        self.body.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="%g" '
                         'stroke-linecap="%s" stroke-linejoin="round" opacity="%g"/>' %
                         (p, stroke if isinstance(stroke, str) else hexc(stroke), sw, cap, op))

    def rect(self, x, y, w, h, fill, stroke=None, sw=1, op=1, rx=0):
        self.body.append('<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" rx="%g" %s/>' %
                         (x, y, w, h, rx, self._st(fill, stroke, sw, op)))

    def circle(self, cx, cy, r, fill, stroke=None, sw=1, op=1):
        self.body.append('<circle cx="%.2f" cy="%.2f" r="%.2f" %s/>' %
                         (cx, cy, r, self._st(fill, stroke, sw, op)))

    def ellipse(self, cx, cy, rx, ry, fill, stroke=None, sw=1, op=1):
        self.body.append('<ellipse cx="%.2f" cy="%.2f" rx="%.2f" ry="%.2f" %s/>' %
                         (cx, cy, rx, ry, self._st(fill, stroke, sw, op)))

    def path(self, d, fill, stroke=None, sw=1, op=1):
        self.body.append('<path d="%s" %s/>' % (d, self._st(fill, stroke, sw, op)))

    def text(self, x, y, s, size, fill, family="DejaVu Sans", weight="bold", anchor="middle",
             stroke=None, sw=1, extra=""):
        st = ""
        if stroke is not None:
            st = ' stroke="%s" stroke-width="%g" stroke-linejoin="round"' % (
                stroke if isinstance(stroke, str) else hexc(stroke), sw)
        self.body.append('<text x="%g" y="%g" font-family="%s" font-weight="%s" font-size="%g" '
                         'text-anchor="%s" fill="%s"%s %s>%s</text>' %
                         (x, y, family, weight, size, anchor,
                          fill if isinstance(fill, str) else hexc(fill), st, extra, s))

    def group(self, inner, attrs):
        self.body.append('<g %s>%s</g>' % (attrs, "".join(inner)))

    def capture(self):
        """Starts collecting body elements separately; returns a token for end()."""
        return len(self.body)

    def end(self, token):
        out = self.body[token:]
        del self.body[token:]
        return out

    def doc(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="0 0 %d %d"><defs>%s</defs>%s</svg>' %
                (self.w, self.h, self.w, self.h, "".join(self.defs), "".join(self.body)))


def rot(pts, cx, cy, ang):
    """Rotates local points (x forward) by ang degrees around (cx, cy) offset."""
    c, s = math.cos(math.radians(ang)), math.sin(math.radians(ang))
    return [(cx + x * c - y * s, cy + x * s + y * c) for x, y in pts]


def mirror(half):
    """half: points on the +y side from nose to tail; returns the closed symmetric outline."""
    return half + [(x, -y) for x, y in reversed(half)]
