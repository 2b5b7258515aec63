"""Shared palette, SVG scaffolding and drawing pieces of the game's art."""

import math

# Night-sky blues of the screen background and the warm accents around them.
NIGHT_TOP = "#5469ad"
NIGHT_BOTTOM = "#6076b7"
NAVY = "#2f3b78"
INDIGO = "#3e4c97"
BLUE = "#5b6cb5"
LAVENDER = "#8f9bd8"
PALE_BLUE = "#dfe5fb"
TEXT_B = "#817aac"       # the colour the code draws labels in over light art
INK = "#4a3f6b"          # eyes and outlines of faces
SUN = "#ffc94d"
SUN_DEEP = "#ff9b3d"
SUN_LIGHT = "#fff1b0"
MOON = "#f6f1d6"
MOON_SHADE = "#dcd4ad"
PINK = "#f7a3c0"
PINK_DEEP = "#e86f9b"
PINK_PALE = "#ffe3ec"
CREAM = "#fffaf2"
WHITE = "#ffffff"
OK_GREEN = "#3fc87f"
NG_RED = "#f0506e"
SHADOW = "#1b2352"


def fmt(v):
    """Numbers for SVG text, short and stable."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def svg(name, w, h, body, defs="", note="", view=None):
    """A complete SVG document whose size is the design size of the image.

    view, a (width, height) pair, draws the body in other units scaled to fit."""
    comment = f"<!-- {name}: {note} -->\n" if note else ""
    d = f"<defs>{defs}</defs>\n" if defs else ""
    vw, vh = view or (w, h)
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n{comment}'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {vw} {vh}">\n'
            f"{d}{body}\n</svg>\n")


def shadow_filter(fid="shadow", blur=6, dy=5, opacity=0.3, color=SHADOW):
    return (f'<filter id="{fid}" x="-25%" y="-25%" width="150%" height="160%">'
            f'<feGaussianBlur in="SourceAlpha" stdDeviation="{fmt(blur)}"/>'
            f'<feOffset dy="{fmt(dy)}" result="b"/>'
            f'<feFlood flood-color="{color}" flood-opacity="{fmt(opacity)}"/>'
            f'<feComposite in2="b" operator="in"/>'
            f'<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')


def linear(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{fmt(o)}" stop-color="{c}"{op_attr(a)}/>' for o, c, a in norm_stops(stops))
    return (f'<linearGradient id="{gid}" x1="{fmt(x1)}" y1="{fmt(y1)}" x2="{fmt(x2)}" y2="{fmt(y2)}">'
            f"{s}</linearGradient>")


def radial(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join(f'<stop offset="{fmt(o)}" stop-color="{c}"{op_attr(a)}/>' for o, c, a in norm_stops(stops))
    f = f' fx="{fmt(fx)}" fy="{fmt(fy)}"' if fx is not None else ""
    return f'<radialGradient id="{gid}" cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}"{f}>{s}</radialGradient>'


def norm_stops(stops):
    return [(s[0], s[1], s[2] if len(s) > 2 else 1) for s in stops]


def op_attr(a):
    return "" if a == 1 else f' stop-opacity="{fmt(a)}"'


def star_points(cx, cy, outer, inner, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(cx, cy, outer, fill, inner_ratio=0.5, round_=0.0, extra=""):
    """A five-pointed star; round_ softens its tips by a stroke of the same colour."""
    pts = " ".join(f"{fmt(x)},{fmt(y)}" for x, y in star_points(cx, cy, outer, outer * inner_ratio))
    stroke = (f' stroke="{fill}" stroke-width="{fmt(outer * round_)}" stroke-linejoin="round"'
              if round_ else "")
    return f'<polygon points="{pts}" fill="{fill}"{stroke}{extra}/>'


def petal_path(length, width):
    """One cherry-blossom petal with its notched tip pointing up from the origin."""
    L, W = length, width
    return (f"M0,0 C{fmt(-W * 0.95)},{fmt(-L * 0.25)} {fmt(-W * 0.8)},{fmt(-L * 0.98)} {fmt(-W * 0.24)},{fmt(-L)} "
            f"L0,{fmt(-L * 0.85)} L{fmt(W * 0.24)},{fmt(-L)} "
            f"C{fmt(W * 0.8)},{fmt(-L * 0.98)} {fmt(W * 0.95)},{fmt(-L * 0.25)} 0,0 Z")


def blossom(cx, cy, r, rot=0, petal_fill="url(#petal)", petals=5, center=True, stroke=PINK_DEEP):
    """A cherry blossom of radius r: notched petals round a yellow centre."""
    parts = [f'<g transform="translate({fmt(cx)},{fmt(cy)}) rotate({fmt(rot)})">']
    for i in range(petals):
        parts.append(f'<path d="{petal_path(r, r * 0.62)}" transform="rotate({fmt(i * 360 / petals)})" '
                     f'fill="{petal_fill}" stroke="{stroke}" stroke-width="{fmt(max(1, r * 0.035))}" '
                     f'stroke-opacity="0.45"/>')
    if center:
        parts.append(f'<circle r="{fmt(r * 0.2)}" fill="#ffd36e"/>')
        for i in range(petals):
            a = math.radians(i * 360 / petals + 36)
            x, y = r * 0.36 * math.cos(a), r * 0.36 * math.sin(a)
            parts.append(f'<line x1="0" y1="0" x2="{fmt(x)}" y2="{fmt(y)}" stroke="{PINK_DEEP}" '
                         f'stroke-width="{fmt(r * 0.04)}" stroke-linecap="round"/>'
                         f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r * 0.065)}" fill="#f2a33a"/>')
    parts.append("</g>")
    return "".join(parts)


def petal_defs(gid="petal"):
    return radial(gid, [(0, WHITE), (0.35, "#ffe6ef"), (1, PINK)], cx=0.5, cy=1, r=1)


def rabbit_head(cx, cy, s, blink=False):
    """A cute white rabbit's head with upright ears; s is the head's half width."""
    ear = (f'<ellipse cx="0" cy="{fmt(-s * 1.25)}" rx="{fmt(s * 0.3)}" ry="{fmt(s * 0.78)}" fill="{WHITE}" '
           f'stroke="#cfd3ea" stroke-width="{fmt(s * 0.04)}"/>'
           f'<ellipse cx="0" cy="{fmt(-s * 1.2)}" rx="{fmt(s * 0.15)}" ry="{fmt(s * 0.58)}" fill="#f9b9cc"/>')
    if blink:
        eyes = "".join(f'<path d="M{fmt(x - s * 0.14)},{fmt(-s * 0.05)} q{fmt(s * 0.14)},{fmt(s * 0.12)} '
                       f'{fmt(s * 0.28)},0" fill="none" stroke="{INK}" stroke-width="{fmt(s * 0.07)}" '
                       f'stroke-linecap="round"/>' for x in (-s * 0.38, s * 0.38))
    else:
        eyes = "".join(f'<ellipse cx="{fmt(x)}" cy="{fmt(-s * 0.05)}" rx="{fmt(s * 0.11)}" ry="{fmt(s * 0.15)}" '
                       f'fill="{INK}"/><circle cx="{fmt(x + s * 0.04)}" cy="{fmt(-s * 0.1)}" r="{fmt(s * 0.045)}" '
                       f'fill="{WHITE}"/>' for x in (-s * 0.38, s * 0.38))
    return (f'<g transform="translate({fmt(cx)},{fmt(cy)})">'
            f'<g transform="rotate(-12)">{ear}</g><g transform="rotate(12)">{ear}</g>'
            f'<ellipse cx="0" cy="0" rx="{fmt(s)}" ry="{fmt(s * 0.86)}" fill="{WHITE}" stroke="#cfd3ea" '
            f'stroke-width="{fmt(s * 0.04)}"/>'
            f'<ellipse cx="{fmt(-s * 0.62)}" cy="{fmt(s * 0.25)}" rx="{fmt(s * 0.17)}" ry="{fmt(s * 0.11)}" '
            f'fill="#ffc2d3" opacity="0.85"/>'
            f'<ellipse cx="{fmt(s * 0.62)}" cy="{fmt(s * 0.25)}" rx="{fmt(s * 0.17)}" ry="{fmt(s * 0.11)}" '
            f'fill="#ffc2d3" opacity="0.85"/>'
            f"{eyes}"
            f'<path d="M{fmt(-s * 0.08)},{fmt(s * 0.16)} h{fmt(s * 0.16)} l{fmt(-s * 0.08)},{fmt(s * 0.1)} z" '
            f'fill="#f48aa8" stroke="#f48aa8" stroke-width="{fmt(s * 0.04)}" stroke-linejoin="round"/>'
            f'<path d="M0,{fmt(s * 0.26)} q{fmt(-s * 0.06)},{fmt(s * 0.12)} {fmt(-s * 0.16)},{fmt(s * 0.06)} '
            f'M0,{fmt(s * 0.26)} q{fmt(s * 0.06)},{fmt(s * 0.12)} {fmt(s * 0.16)},{fmt(s * 0.06)}" fill="none" '
            f'stroke="{INK}" stroke-width="{fmt(s * 0.045)}" stroke-linecap="round"/>'
            "</g>")


def sun_face(cx, cy, r, gid="sunbody", rays=True):
    """A smiling sun of body radius r with rounded rays."""
    parts = [f'<g transform="translate({fmt(cx)},{fmt(cy)})">']
    if rays:
        for i in range(12):
            a = i * 30
            parts.append(f'<path d="M{fmt(-r * 0.13)},{fmt(-r * 1.1)} L0,{fmt(-r * 1.42)} L{fmt(r * 0.13)},'
                         f'{fmt(-r * 1.1)} Z" transform="rotate({a})" fill="{SUN_DEEP}" stroke="{SUN_DEEP}" '
                         f'stroke-width="{fmt(r * 0.1)}" stroke-linejoin="round"/>')
    parts.append(f'<circle r="{fmt(r)}" fill="url(#{gid})"/>')
    eye = (f'<path d="M{{x0}},{fmt(-r * 0.08)} q{fmt(r * 0.14)},{fmt(-r * 0.18)} {fmt(r * 0.28)},0" fill="none" '
           f'stroke="{INK}" stroke-width="{fmt(r * 0.085)}" stroke-linecap="round"/>')
    parts.append(eye.format(x0=fmt(-r * 0.5)) + eye.format(x0=fmt(r * 0.22)))
    parts.append(f'<ellipse cx="{fmt(-r * 0.56)}" cy="{fmt(r * 0.22)}" rx="{fmt(r * 0.15)}" ry="{fmt(r * 0.09)}" '
                 f'fill="#ff8a6a" opacity="0.6"/><ellipse cx="{fmt(r * 0.56)}" cy="{fmt(r * 0.22)}" '
                 f'rx="{fmt(r * 0.15)}" ry="{fmt(r * 0.09)}" fill="#ff8a6a" opacity="0.6"/>')
    parts.append(f'<path d="M{fmt(-r * 0.25)},{fmt(r * 0.2)} q{fmt(r * 0.25)},{fmt(r * 0.3)} {fmt(r * 0.5)},0" '
                 f'fill="none" stroke="{INK}" stroke-width="{fmt(r * 0.085)}" stroke-linecap="round"/>')
    parts.append("</g>")
    return "".join(parts)


def sun_defs(gid="sunbody"):
    return radial(gid, [(0, SUN_LIGHT), (0.55, SUN), (1, "#ffad3b")], cx=0.4, cy=0.35, r=0.75)


def crescent_path(r):
    """A fat crescent of radius r opening to the right: the disc less an offset disc."""
    ri, d = r * 0.82, r * 0.62
    x = (r * r - ri * ri + d * d) / (2 * d)
    y = math.sqrt(r * r - x * x)
    return (f"M{fmt(x)},{fmt(y)} A{fmt(r)},{fmt(r)} 0 1 1 {fmt(x)},{fmt(-y)} "
            f"A{fmt(ri)},{fmt(ri)} 0 0 0 {fmt(x)},{fmt(y)} Z")


def crescent(cx, cy, r, fill="url(#moonbody)", face=True, tilt=-20):
    """A sleepy crescent moon of radius r."""
    parts = [f'<g transform="translate({fmt(cx)},{fmt(cy)}) rotate({fmt(tilt)})">',
             f'<path d="{crescent_path(r)}" fill="{fill}"/>']
    if face:
        parts.append(f'<path d="M{fmt(-r * 0.74)},{fmt(-r * 0.08)} q{fmt(r * 0.12)},{fmt(r * 0.12)} '
                     f'{fmt(r * 0.24)},0" fill="none" stroke="{INK}" stroke-width="{fmt(r * 0.07)}" '
                     f'stroke-linecap="round"/>')
        parts.append(f'<ellipse cx="{fmt(-r * 0.66)}" cy="{fmt(r * 0.2)}" rx="{fmt(r * 0.1)}" '
                     f'ry="{fmt(r * 0.06)}" fill="#f3a6a6" opacity="0.75"/>')
        parts.append(f'<path d="M{fmt(-r * 0.5)},{fmt(r * 0.36)} q{fmt(r * 0.09)},{fmt(r * 0.08)} '
                     f'{fmt(r * 0.18)},{fmt(-r * 0.02)}" fill="none" stroke="{INK}" '
                     f'stroke-width="{fmt(r * 0.06)}" stroke-linecap="round"/>')
    parts.append("</g>")
    return "".join(parts)


def moon_defs(gid="moonbody"):
    return radial(gid, [(0, "#fffdf0"), (0.6, MOON), (1, MOON_SHADE)], cx=0.35, cy=0.4, r=0.8)


def rounded_rect(x, y, w, h, r, fill="none", extra=""):
    return (f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" rx="{fmt(r)}" '
            f'ry="{fmt(r)}" fill="{fill}"{extra}/>')


def sparkle(cx, cy, r, fill=WHITE, opacity=1.0):
    """A four-pointed twinkle."""
    d = (f"M{fmt(cx)},{fmt(cy - r)} Q{fmt(cx + r * 0.15)},{fmt(cy - r * 0.15)} {fmt(cx + r)},{fmt(cy)} "
         f"Q{fmt(cx + r * 0.15)},{fmt(cy + r * 0.15)} {fmt(cx)},{fmt(cy + r)} "
         f"Q{fmt(cx - r * 0.15)},{fmt(cy + r * 0.15)} {fmt(cx - r)},{fmt(cy)} "
         f"Q{fmt(cx - r * 0.15)},{fmt(cy - r * 0.15)} {fmt(cx)},{fmt(cy - r)} Z")
    return f'<path d="{d}" fill="{fill}" opacity="{fmt(opacity)}"/>'
