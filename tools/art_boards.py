"""Board art of the three games: Order cells and marks, the card back, Matrix cells and marks."""

from art_common import (NG_RED, OK_GREEN, WHITE, crescent, fmt, linear, moon_defs, rabbit_head, radial,
                        rounded_rect, shadow_filter, sparkle, star, sun_defs, sun_face, svg)

CELL = 250
MATRIX = 210


def tile(size, fill, rim):
    """The rounded square every board cell is drawn on, with room for its shadow."""
    m = size * 0.04
    return (f'<g filter="url(#shadow)">'
            f'{rounded_rect(m, m * 0.8, size - 2 * m, size - 2 * m, size * 0.17, fill)}'
            f'</g>'
            + rounded_rect(m + 4, m * 0.8 + 4, size - 2 * m - 8, size - 2 * m - 8, size * 0.17 - 4, "none",
                           f' stroke="{rim}" stroke-width="3" stroke-opacity="0.6"'))


# --- Order --------------------------------------------------------------

def bg_order_moon():
    d = (shadow_filter("shadow", blur=4, dy=4, opacity=0.35)
         + linear("night", [(0, "#5161b3"), (1, "#34418a")]) + moon_defs())
    body = (tile(CELL, "url(#night)", "#8d9ae0")
            + sparkle(190, 62, 12, opacity=0.9) + sparkle(204, 160, 8, opacity=0.7)
            + f'<circle cx="60" cy="190" r="4" fill="{WHITE}" opacity="0.7"/>'
            + crescent(122, 124, 78, tilt=-18))
    return svg("bg_order_moon", CELL, CELL, body, d, "Order cell at rest: a sleepy moon on a night tile")


def bg_order_sun():
    d = (shadow_filter("shadow", blur=4, dy=4, opacity=0.35)
         + radial("day", [(0, "#fff6cf"), (0.6, "#ffe08a"), (1, "#ffb85c")], cx=0.5, cy=0.45, r=0.75)
         + sun_defs())
    body = tile(CELL, "url(#day)", WHITE) + sun_face(125, 121, 56)
    return svg("bg_order_sun", CELL, CELL, body, d, "Order cell lit: a smiling sun on a warm tile")


def ok_mark(size):
    c, r = size / 2, size * 0.31
    return (f'<circle cx="{fmt(c)}" cy="{fmt(c - 2)}" r="{fmt(r)}" fill="none" stroke="{WHITE}" '
            f'stroke-width="{fmt(size * 0.16)}"/>'
            f'<circle cx="{fmt(c)}" cy="{fmt(c - 2)}" r="{fmt(r)}" fill="none" stroke="{OK_GREEN}" '
            f'stroke-width="{fmt(size * 0.1)}"/>')


def ng_mark(size):
    a, b = size * 0.27, size * 0.73
    lines = f"M{fmt(a)},{fmt(a - 2)} L{fmt(b)},{fmt(b - 2)} M{fmt(b)},{fmt(a - 2)} L{fmt(a)},{fmt(b - 2)}"
    return (f'<path d="{lines}" stroke="{WHITE}" stroke-width="{fmt(size * 0.17)}" stroke-linecap="round"/>'
            f'<path d="{lines}" stroke="{NG_RED}" stroke-width="{fmt(size * 0.11)}" stroke-linecap="round"/>')


def mark(name, size, body, note):
    return svg(name, size, size, f'<g filter="url(#shadow)">{body}</g>',
               shadow_filter("shadow", blur=3, dy=3, opacity=0.3), note)


def btn_alpha():
    return svg("btn_alpha", CELL, CELL, "", note="invisible tap target over a cell: fully transparent")


# --- Position card back ---------------------------------------------------

def card_back_defs():
    return (linear("cardback", [(0, "#6b78d0"), (1, "#4352a4")])
            + f'<pattern id="cardstars" width="28" height="28" patternUnits="userSpaceOnUse">'
              f'<circle cx="7" cy="7" r="2.2" fill="{WHITE}" opacity="0.35"/>'
              f'<circle cx="21" cy="21" r="1.6" fill="{WHITE}" opacity="0.25"/></pattern>')


def card_back_group(w, h):
    """A face-down card of w x h at the origin: starry indigo with a moon-and-star emblem."""
    r = min(w, h) * 0.14
    e = min(w, h) * 0.28
    cx, cy = w / 2, h / 2
    return (f'<g filter="url(#cardshadow)">{rounded_rect(0, 0, w, h, r, "url(#cardback)")}</g>'
            + rounded_rect(0, 0, w, h, r, "url(#cardstars)")
            + rounded_rect(w * 0.07, w * 0.07, w - w * 0.14, h - w * 0.14, r * 0.7, "none",
                           f' stroke="{WHITE}" stroke-opacity="0.7" stroke-width="{fmt(w * 0.025)}"')
            + f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(e)}" fill="#3a4795" stroke="{WHITE}" '
              f'stroke-opacity="0.8" stroke-width="{fmt(w * 0.02)}"/>'
            + crescent(cx - e * 0.08, cy, e * 0.66, fill="#fff3c4", face=False, tilt=-30)
            + star(cx + e * 0.36, cy - e * 0.3, e * 0.22, "#ffd36e", round_=0.15))


def bg_position_back():
    m = CELL * 0.04
    d = shadow_filter("cardshadow", blur=4, dy=4, opacity=0.35) + card_back_defs()
    body = f'<g transform="translate({fmt(m)},{fmt(m * 0.8)})">{card_back_group(CELL - 2 * m, CELL - 2 * m)}</g>'
    return svg("bg_position_back", CELL, CELL, body, d, "Position card, face down")


# --- Matrix -------------------------------------------------------------

def matrix_cell_defs(shadow=True):
    return ((shadow_filter("shadow", blur=4, dy=4, opacity=0.3) if shadow else "")
            + linear("meadow", [(0, "#dfe6ff"), (1, "#b7c4f0")])
            + radial("burrow", [(0, "#3d3f78"), (1, "#5b5f9c")], cx=0.5, cy=0.35, r=0.7))


def matrix_cell_body(rabbit, clip_id="above"):
    """One Matrix cell in a 210 x 210 box: a burrow on a pale tile, with or without its rabbit."""
    s = MATRIX
    parts = [tile(s, "url(#meadow)", WHITE),
             f'<ellipse cx="105" cy="150" rx="60" ry="19" fill="url(#burrow)"/>']
    if rabbit:
        parts.append(f'<clipPath id="{clip_id}"><rect x="0" y="0" width="{s}" height="152"/>'
                     f'<ellipse cx="105" cy="150" rx="60" ry="19"/></clipPath>'
                     f'<g clip-path="url(#{clip_id})">{rabbit_head(105, 112, 44)}</g>')
    # The burrow's front lip, and grass on either side of it.
    parts.append('<path d="M43,151 Q105,180 167,151 Q162,168 105,171 Q48,168 43,151 Z" fill="#a3b1e6"/>'
                 '<path d="M30,156 q3,-16 7,0 M37,156 q4,-22 9,0 M46,156 q3,-12 6,0 '
                 'M164,156 q3,-14 6,0 M171,156 q4,-20 9,0 M180,156 q3,-12 6,0" '
                 'fill="none" stroke="#79b86c" stroke-width="4" stroke-linecap="round"/>')
    if not rabbit:
        parts.append(sparkle(160, 58, 9, fill=WHITE, opacity=0.9) + sparkle(56, 74, 6, fill=WHITE, opacity=0.8))
    return "".join(parts)


def btn_matrix5(rabbit):
    name = "btn_matrix5_rabbit" if rabbit else "btn_matrix5_none"
    note = "Matrix cell with its rabbit peeking out" if rabbit else "Matrix cell, empty burrow"
    return svg(name, MATRIX, MATRIX, matrix_cell_body(rabbit), matrix_cell_defs(), note)


def images():
    return {
        "bg_order_moon.svg": bg_order_moon(),
        "bg_order_sun.svg": bg_order_sun(),
        "bg_order_ok.svg": mark("bg_order_ok", CELL, ok_mark(CELL), "OK mark over an Order cell"),
        "bg_order_ng.svg": mark("bg_order_ng", CELL, ng_mark(CELL), "NG mark over an Order cell"),
        "btn_alpha.svg": btn_alpha(),
        "bg_position_back.svg": bg_position_back(),
        "btn_matrix5_none.svg": btn_matrix5(False),
        "btn_matrix5_rabbit.svg": btn_matrix5(True),
        "bg_matrix5_ok.svg": mark("bg_matrix5_ok", MATRIX, ok_mark(MATRIX), "OK mark over a Matrix cell"),
        "bg_matrix5_ng.svg": mark("bg_matrix5_ng", MATRIX, ng_mark(MATRIX), "NG mark over a Matrix cell"),
    }
