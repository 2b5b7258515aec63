"""Result screen art: the panels, digits, blossom ratings, star bar and the per-language titles."""

from art_common import (PINK, PINK_DEEP, PINK_PALE, WHITE, blossom, fmt, linear, petal_defs, petal_path, radial,
                        rounded_rect, shadow_filter, sparkle, star, svg)

DIGIT_INK = "#6f67a8"

# Each digit is one or more round-ended strokes in a 72 x 108 box.
DIGITS = {
    0: '<ellipse cx="36" cy="54" rx="19" ry="37"/>',
    1: '<path d="M25,29 L38,17 V91"/>',
    2: '<path d="M18,31 C19,21 27,16 36,16 C47,16 54,23 54,33 C54,48 40,60 18,91 H55"/>',
    3: '<path d="M19,23 C24,18 30,16 36,16 C47,16 53,23 53,33 C53,44 45,51 33,51 C47,51 55,59 55,71 '
       'C55,84 46,92 35,92 C28,92 22,89 17,84"/>',
    4: '<path d="M45,91 V17 L16,70 H57"/>',
    5: '<path d="M52,17 H24 L21,50 C25,46 30,45 36,45 C47,45 55,54 55,67 C55,82 46,92 35,92 '
       'C28,92 22,89 17,84"/>',
    6: '<path d="M51,22 C47,18 42,16 37,16 C24,16 17,32 17,56 C17,80 25,92 36,92 C48,92 55,82 55,70 '
       'C55,57 47,49 36,49 C27,49 20,55 17,62"/>',
    7: '<path d="M17,17 H55 C44,34 36,58 32,91"/>',
    8: '<ellipse cx="36" cy="34" rx="15" ry="17"/><ellipse cx="36" cy="72" rx="19" ry="20"/>',
    9: '<path d="M51,22 C47,18 42,16 37,16 C24,16 17,32 17,56 C17,80 25,92 36,92 C48,92 55,82 55,70 '
       'C55,57 47,49 36,49 C27,49 20,55 17,62" transform="rotate(180 36 54)"/>',
}


def number(name, w, h, digit):
    if digit is None:
        inner = f'<path d="M27,54 H45" stroke="{DIGIT_INK}" stroke-opacity="0.22" stroke-width="8" ' \
                'stroke-linecap="round"/>'
        note = "blank digit place"
    else:
        inner = (f'<g filter="url(#shadow)" fill="none" stroke="{DIGIT_INK}" stroke-width="12" '
                 f'stroke-linecap="round" stroke-linejoin="round">{DIGITS[digit]}</g>')
        note = f"digit {digit}"
    return svg(name, w, h, inner, shadow_filter("shadow", blur=1.2, dy=2, opacity=0.18), note, view=(72, 108))


def num_sec():
    # Sits over the boundary of two digit places, level with the tops of the digits.
    body = (f'<path d="M34,53 L30,69 M45,53 L41,69" stroke="{DIGIT_INK}" stroke-width="6" '
            'stroke-linecap="round"/>')
    return svg("num_sec", 72, 72, body, note="mark between seconds and hundredths")


def bg_result_center():
    w, h = 880, 612
    d = shadow_filter("shadow", blur=6, dy=5, opacity=0.25) + linear("panel", [(0, WHITE), (1, "#f4f2ff")])
    petals = "".join(f'<path d="{petal_path(s, s * 0.62)}" transform="translate({x},{y}) rotate({a})" '
                     f'fill="{PINK}" opacity="0.35"/>'
                     for x, y, s, a in ((820, 540, 26, 130), (770, 566, 18, 200), (846, 486, 14, 70)))
    body = (f'<g filter="url(#shadow)">{rounded_rect(8, 6, w - 16, h - 22, 56, "url(#panel)")}</g>'
            + rounded_rect(20, 18, w - 40, h - 46, 46, "none",
                           ' stroke="#cbc5ee" stroke-opacity="0.7" stroke-width="3"') + petals)
    return svg("bg_result_center", w, h, body, d, "result panel behind the score, best record and rating")


def bg_result_share():
    w, h = 648, 324
    d = shadow_filter("shadow", blur=5, dy=4, opacity=0.25) + linear("panel", [(0, WHITE), (1, "#fbf8ff")])
    body = (f'<g filter="url(#shadow)">{rounded_rect(6, 4, w - 12, h - 16, 40, "url(#panel)")}</g>'
            + rounded_rect(16, 14, w - 32, h - 36, 32, "none",
                           f' stroke="{PINK}" stroke-opacity="0.55" stroke-width="3" stroke-dasharray="1 10" '
                           'stroke-linecap="round"'))
    return svg("bg_result_share", w, h, body, d, "share button: a light panel the message is written on")


def score_star_base():
    body = (rounded_rect(2, 4, 380, 56, 28, "#ebe8fb", ' stroke="#d5cff2" stroke-width="3"')
            + "".join(star(32 + 64 * i, 33, 21, "#d9d4f2", round_=0.2) for i in range(6)))
    return svg("score_star_base", 384, 64, body, note="bar with six empty star places")


def score_star_one():
    d = radial("gold", [(0, "#fff6b8"), (0.55, "#ffd04a"), (1, "#f5a623")], cx=0.4, cy=0.35, r=0.7)
    body = (star(32, 34, 26, "url(#gold)", round_=0.18, extra=' stroke-opacity="1"')
            + star(32, 34, 26, "none", round_=0.0,
                   extra=' stroke="#e0941b" stroke-width="2" stroke-linejoin="round"')
            + '<path d="M24,26 Q27,20 31,18" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round" '
              'opacity="0.9"/>')
    return svg("score_star_one", 64, 64, body, d, "one earned star")


# --- blossom ratings -----------------------------------------------------

def bud(x, y, size, rot=0, opening=0.0):
    """A closed bud on a short stalk; opening 0..1 shows pink petal tips parting."""
    s = size
    parts = [f'<g transform="translate({fmt(x)},{fmt(y)}) rotate({fmt(rot)})">',
             f'<path d="M0,{fmt(s * 0.5)} V{fmt(s * 1.1)}" stroke="#7a5236" stroke-width="{fmt(s * 0.12)}" '
             'stroke-linecap="round"/>']
    if opening > 0:
        for a in (-30 - 30 * opening, 0, 30 + 30 * opening):
            parts.append(f'<path d="{petal_path(s * (0.95 + 0.25 * opening), s * 0.5)}" '
                         f'transform="translate(0,{fmt(s * 0.2)}) rotate({fmt(a)})" fill="url(#petal)" '
                         f'stroke="{PINK_DEEP}" stroke-width="{fmt(s * 0.04)}" stroke-opacity="0.5"/>')
    else:
        parts.append(f'<path d="M0,{fmt(-s * 0.75)} C{fmt(s * 0.45)},{fmt(-s * 0.3)} {fmt(s * 0.42)},{fmt(s * 0.3)} '
                     f'0,{fmt(s * 0.35)} C{fmt(-s * 0.42)},{fmt(s * 0.3)} {fmt(-s * 0.45)},{fmt(-s * 0.3)} '
                     f'0,{fmt(-s * 0.75)} Z" fill="url(#budfill)" stroke="{PINK_DEEP}" '
                     f'stroke-width="{fmt(s * 0.05)}" stroke-opacity="0.6"/>')
    # The green cup of sepals the bud sits in.
    parts.append(f'<path d="M{fmt(-s * 0.32)},{fmt(s * 0.1)} Q0,{fmt(s * 0.75)} {fmt(s * 0.32)},{fmt(s * 0.1)} '
                 f'L{fmt(s * 0.16)},{fmt(s * 0.28)} L0,{fmt(s * 0.05)} L{fmt(-s * 0.16)},{fmt(s * 0.28)} Z" '
                 f'fill="#7cbf6a" stroke="#5a9c4b" stroke-width="{fmt(s * 0.04)}" stroke-linejoin="round"/>')
    parts.append("</g>")
    return "".join(parts)


def leaf(x, y, length, rot):
    L = length
    return (f'<g transform="translate({fmt(x)},{fmt(y)}) rotate({fmt(rot)})">'
            f'<path d="M0,0 C{fmt(L * 0.3)},{fmt(-L * 0.28)} {fmt(L * 0.75)},{fmt(-L * 0.25)} {fmt(L)},0 '
            f'C{fmt(L * 0.75)},{fmt(L * 0.25)} {fmt(L * 0.3)},{fmt(L * 0.28)} 0,0 Z" fill="#8ccf78" '
            f'stroke="#5a9c4b" stroke-width="{fmt(L * 0.04)}"/>'
            f'<path d="M{fmt(L * 0.08)},0 H{fmt(L * 0.85)}" stroke="#5a9c4b" stroke-width="{fmt(L * 0.03)}" '
            'stroke-linecap="round"/></g>')


def falling_petal(x, y, size, rot):
    return (f'<path d="{petal_path(size, size * 0.62)}" transform="translate({fmt(x)},{fmt(y)}) '
            f'rotate({fmt(rot)})" fill="{PINK}" opacity="0.85"/>')


BRANCH = ('<path d="M40,392 C120,330 170,300 230,260 S330,170 392,120" fill="none" stroke="#8a5a3c" '
          'stroke-width="16" stroke-linecap="round"/>')
TWIG = ('<path d="M178,296 C190,250 176,220 150,196" fill="none" stroke="#8a5a3c" stroke-width="10" '
        'stroke-linecap="round"/>')


def sakura(level):
    """Blossom rating 1 (a bud) to 6 (a full bloom); each level adds visibly to the one before."""
    halo = [0.0, 0.18, 0.26, 0.34, 0.42, 0.5][level - 1]
    halo_r = [120, 140, 155, 170, 185, 200][level - 1]
    parts = [f'<circle cx="210" cy="212" r="{halo_r}" fill="url(#halo)" opacity="{fmt(0.35 + halo)}"/>', BRANCH]
    if level > 1:
        parts.append(TWIG)
    if level == 1:
        parts += [leaf(236, 256, 66, -60), bud(212, 200, 70, 10)]
    elif level == 2:
        parts += [leaf(236, 256, 66, -60), leaf(150, 200, 50, -140),
                  bud(150, 160, 44, -20), bud(226, 196, 64, 12, opening=0.35)]
    elif level == 3:
        parts += [leaf(250, 250, 70, -55), leaf(150, 200, 54, -140),
                  bud(152, 160, 46, -20, opening=0.4),
                  blossom(250, 200, 74, rot=8), bud(340, 124, 40, 30)]
    elif level == 4:
        parts += [leaf(290, 210, 72, -70), leaf(150, 200, 58, -140), leaf(120, 330, 60, 150),
                  blossom(232, 214, 102, rot=12), bud(150, 160, 46, -20, opening=0.6),
                  bud(350, 118, 42, 30, opening=0.3)]
    elif level == 5:
        parts += [leaf(300, 214, 70, -60), leaf(116, 336, 60, 150), leaf(150, 190, 54, -150),
                  blossom(252, 206, 100, rot=12), blossom(142, 168, 70, rot=40),
                  blossom(352, 118, 52, rot=-10), bud(92, 350, 36, -60, opening=0.5),
                  falling_petal(100, 100, 26, 40)]
    else:
        parts += [leaf(318, 236, 68, -40), leaf(110, 338, 58, 150),
                  blossom(140, 164, 74, rot=40), blossom(352, 116, 58, rot=-10),
                  blossom(104, 322, 50, rot=20),
                  blossom(236, 214, 122, rot=0, center=False),
                  blossom(236, 214, 96, rot=36, petal_fill="url(#petal2)"),
                  falling_petal(70, 90, 28, 40), falling_petal(356, 304, 30, -30), falling_petal(300, 380, 24, 80),
                  falling_petal(40, 200, 22, 120),
                  sparkle(330, 40, 16, fill="#ffd36e"), sparkle(60, 40, 11, fill="#ffd36e"),
                  sparkle(390, 230, 12, fill="#ffd36e")]
    d = (petal_defs() + radial("petal2", [(0, WHITE), (0.45, "#ffd0df"), (1, PINK_DEEP)], cx=0.5, cy=1, r=1)
         + radial("budfill", [(0, "#ffd9e6"), (0.6, PINK), (1, PINK_DEEP)], cx=0.5, cy=0.2, r=0.9)
         + radial("halo", [(0, PINK_PALE), (0.7, PINK_PALE, 0.6), (1, PINK_PALE, 0)]))
    name = f"icon_center_mini_sakura{level:02d}"
    notes = ["a bud", "a bud opening", "a first flower", "one full blossom", "a branch in blossom",
             "a full bloom with falling petals"]
    return svg(name, 420, 420, "".join(parts), d, f"blossom rating {level}: {notes[level - 1]}")


# --- titles -------------------------------------------------------------

TITLES = {
    "en.lproj": ("Results", 128),
    "ja.lproj": ("結果", 150),
    "zh-Hans.lproj": ("结果", 150),
    "zh-Hant.lproj": ("結果", 150),
}


def result_title(lang):
    text, size = TITLES[lang]
    w, h = 756, 378
    ribbon = "M96,120 Q378,84 660,120 L660,268 Q378,232 96,268 Z"
    tails = ("M110,150 L28,160 L62,214 L28,270 L118,284 Z M646,150 L728,160 L694,214 L728,270 L638,284 Z")
    folds = "M96,268 L118,284 L118,252 Z M660,268 L638,284 L638,252 Z"
    d = (shadow_filter("shadow", blur=5, dy=5, opacity=0.3)
         + linear("ribbon", [(0, "#ff9fc0"), (1, "#ee6f9c")])
         + linear("tail", [(0, "#e7789f"), (1, "#c9527e")]) + petal_defs())
    body = (f'<g filter="url(#shadow)"><path d="{tails}" fill="url(#tail)"/>'
            f'<path d="{folds}" fill="#b4466f"/><path d="{ribbon}" fill="url(#ribbon)"/></g>'
            f'<path d="M110,134 Q378,100 646,134" fill="none" stroke="{WHITE}" stroke-opacity="0.6" '
            'stroke-width="4" stroke-dasharray="2 12" stroke-linecap="round"/>'
            f'<path d="M110,254 Q378,220 646,254" fill="none" stroke="{WHITE}" stroke-opacity="0.6" '
            'stroke-width="4" stroke-dasharray="2 12" stroke-linecap="round"/>'
            f'<text x="378" y="{fmt(176 + size * 0.36)}" text-anchor="middle" '
            f'font-family="WenQuanYi Micro Hei" font-size="{size}" fill="{WHITE}" stroke="#c9456f" '
            f'stroke-width="10" stroke-linejoin="round" paint-order="stroke">{text}</text>'
            + blossom(96, 96, 46, rot=10) + blossom(668, 300, 40, rot=-20)
            + sparkle(700, 70, 18, fill="#ffe38a") + sparkle(52, 310, 14, fill="#ffe38a")
            + sparkle(620, 52, 10, fill=WHITE))
    return svg("bg_result_title", w, h, body, d, f"result screen title, {lang[:-6]}: the word is part of the image")


def images():
    out = {}
    for digit in range(10):
        out[f"num_m_{digit}.svg"] = number(f"num_m_{digit}", 72, 108, digit)
        out[f"num_l_{digit}.svg"] = number(f"num_l_{digit}", 108, 162, digit)
    out["num_m_none.svg"] = number("num_m_none", 72, 108, None)
    out["num_l_none.svg"] = number("num_l_none", 108, 162, None)
    out["num_sec.svg"] = num_sec()
    for level in range(1, 7):
        out[f"icon_center_mini_sakura{level:02d}.svg"] = sakura(level)
    out["bg_result_center.svg"] = bg_result_center()
    out["bg_result_share.svg"] = bg_result_share()
    out["score_star_base.svg"] = score_star_base()
    out["score_star_one.svg"] = score_star_one()
    for lang in TITLES:
        out[f"{lang}/bg_result_title.svg"] = result_title(lang)
    return out
