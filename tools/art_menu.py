"""Main menu art: the three game buttons, the round option buttons, the hint plate and the star."""

import math

from art_common import (BLUE, LAVENDER, NG_RED, PALE_BLUE, PINK, PINK_DEEP, SUN, WHITE, crescent, fmt, linear,
                        moon_defs, radial, rounded_rect, shadow_filter, sparkle, star, sun_defs, sun_face, svg)
import art_boards
import art_pictures

BIG = 540
SMALL = 160


# --- the three game buttons ---------------------------------------------

def game_button(name, inner, colors, defs="", note=""):
    """A big round button: a tinted disc with a white rim, a gloss and the game's picture."""
    c, r = BIG / 2, 236
    d = (shadow_filter("shadow", blur=9, dy=8, opacity=0.35)
         + radial("disc", [(0, colors[0]), (0.7, colors[1]), (1, colors[2])], cx=0.4, cy=0.3, r=0.8)
         + linear("gloss", [(0, WHITE, 0.35), (1, WHITE, 0)])
         + f'<clipPath id="inside"><circle cx="{c}" cy="{c - 8}" r="{r - 10}"/></clipPath>'
         + defs)
    body = (f'<g filter="url(#shadow)"><circle cx="{c}" cy="{c - 8}" r="{r}" fill="{WHITE}"/></g>'
            f'<circle cx="{c}" cy="{c - 8}" r="{r - 10}" fill="url(#disc)"/>'
            f'<g clip-path="url(#inside)">{inner}'
            f'<ellipse cx="{c}" cy="{c - 150}" rx="170" ry="80" fill="url(#gloss)"/></g>'
            f'<circle cx="{c}" cy="{c - 8}" r="{r - 10}" fill="none" stroke="{WHITE}" stroke-opacity="0.5" '
            f'stroke-width="3"/>')
    return svg(name, BIG, BIG, body, d, note)


def btn_order():
    # A path of stepping lights from a sleepy moon up to a smiling sun.
    steps = [(194, 316), (236, 276), (284, 260), (318, 236)]
    trail = f'<path d="M176,340 C200,300 250,270 300,258 S360,200 372,170" fill="none" stroke="{WHITE}" ' \
            f'stroke-opacity="0.55" stroke-width="7" stroke-dasharray="2 18" stroke-linecap="round"/>'
    glow = "".join(
        f'<circle cx="{x}" cy="{y}" r="24" fill="url(#steplight{i})"/>'
        f'<circle cx="{x}" cy="{y}" r="11" fill="{col}"/>'
        for i, ((x, y), col) in enumerate(zip(steps, ["#f3efd6", "#fbe7a6", "#ffd774", "#ffc24a"])))
    lights = "".join(radial(f"steplight{i}", [(0, c, 0.9), (1, c, 0)])
                     for i, c in enumerate(["#f3efd6", "#fbe7a6", "#ffd774", "#ffc24a"]))
    stars = (sparkle(120, 200, 16, opacity=0.9) + sparkle(420, 330, 12, opacity=0.7)
             + sparkle(200, 130, 9, opacity=0.8) + sparkle(330, 410, 10, opacity=0.6)
             + f'<circle cx="150" cy="260" r="4" fill="{WHITE}" opacity="0.8"/>'
             f'<circle cx="430" cy="250" r="3" fill="{WHITE}" opacity="0.7"/>'
             f'<circle cx="270" cy="440" r="3" fill="{WHITE}" opacity="0.6"/>')
    hills = (f'<path d="M20,440 Q150,380 280,430 T560,420 V560 H20 Z" fill="#3b4a8f" opacity="0.7"/>'
             f'<path d="M20,470 Q200,430 330,470 T560,460 V560 H20 Z" fill="#334184" opacity="0.8"/>')
    inner = (stars + hills + trail + glow
             + crescent(176, 352, 66, tilt=-25) + sun_face(378, 166, 54))
    return game_button("btn_order", inner, ["#7a7fd0", "#4d5cb0", "#3a4796"],
                       lights + moon_defs() + sun_defs(),
                       "Order game button: a trail of lights from the moon to the sun")


def btn_position():
    # Two face-down cards fanned behind one turned over to show its picture.
    back = art_boards.card_back_group(140, 180)
    face = art_pictures.card_face_group(0, 140, 180)
    inner = (f'<g transform="translate(168,280) rotate(-16)"><g transform="translate(-70,-90)">{back}</g></g>'
             f'<g transform="translate(268,250) rotate(-2)"><g transform="translate(-70,-90)">{back}</g></g>'
             f'<g transform="translate(372,286) rotate(14)"><g transform="translate(-70,-90)">{face}</g></g>'
             + sparkle(430, 160, 14, opacity=0.85) + sparkle(120, 150, 10, opacity=0.7)
             + sparkle(300, 420, 9, opacity=0.6))
    defs = (art_boards.card_back_defs() + art_pictures.card_face_defs()
            + shadow_filter("cardshadow", blur=5, dy=5, opacity=0.3))
    return game_button("btn_position", inner, ["#6fc3d6", "#3f93b8", "#2f6f9e"], defs,
                       "Position game button: face-down cards and one turned over")


def btn_matrix():
    # A three-by-three patch of burrows with rabbits peeking from some of them.
    cell, gap = 96, 12
    x0 = BIG / 2 - (3 * cell + 2 * gap) / 2
    y0 = BIG / 2 - 8 - (3 * cell + 2 * gap) / 2 + 6
    rabbits = {(0, 0), (1, 2), (2, 1)}
    parts = []
    for row in range(3):
        for col in range(3):
            x, y = x0 + col * (cell + gap), y0 + row * (cell + gap)
            parts.append(f'<g transform="translate({fmt(x)},{fmt(y)}) scale({fmt(cell / 210)})">'
                         f'{art_boards.matrix_cell_body((row, col) in rabbits, f"above{row}{col}")}</g>')
    inner = "".join(parts) + sparkle(420, 130, 12, opacity=0.8) + sparkle(112, 410, 10, opacity=0.7)
    return game_button("btn_matrix", inner, ["#c99be0", "#9a6cc8", "#7150a8"], art_boards.matrix_cell_defs(shadow=False),
                       "Matrix game button: a grid of burrows with rabbits peeking out")


# --- round option buttons ------------------------------------------------

def round_button(name, icon, note, defs=""):
    """A small white round button with a blue icon, shared by the menu, game and result screens."""
    c = SMALL / 2
    d = (shadow_filter("shadow", blur=4, dy=4, opacity=0.35)
         + radial("face", [(0, WHITE), (0.75, "#f4f6ff"), (1, PALE_BLUE)], cx=0.45, cy=0.35, r=0.7) + defs)
    body = (f'<g filter="url(#shadow)"><circle cx="{c}" cy="{c - 4}" r="66" fill="url(#face)"/></g>'
            f'<circle cx="{c}" cy="{c - 4}" r="62" fill="none" stroke="{LAVENDER}" stroke-opacity="0.45" '
            f'stroke-width="3"/>{icon}')
    return svg(name, SMALL, SMALL, body, d, note)


def music_note(color):
    return (f'<g fill="{color}" stroke="{color}" stroke-linejoin="round">'
            f'<path d="M66,46 L112,36 L112,46 L66,56 Z" stroke-width="6"/>'
            f'<rect x="62" y="46" width="7" height="50" stroke-width="0"/>'
            f'<rect x="108" y="36" width="7" height="50" stroke-width="0"/>'
            f'<ellipse cx="56" cy="98" rx="14" ry="11" transform="rotate(-20 56 98)" stroke-width="0"/>'
            f'<ellipse cx="102" cy="88" rx="14" ry="11" transform="rotate(-20 102 88)" stroke-width="0"/></g>')


def speaker(color):
    return (f'<path d="M40,62 H56 L80,42 V114 L56,94 H40 Z" fill="{color}" stroke="{color}" '
            f'stroke-width="6" stroke-linejoin="round"/>')


def slash():
    return (f'<line x1="40" y1="118" x2="120" y2="38" stroke="{WHITE}" stroke-width="16" stroke-linecap="round"/>'
            f'<line x1="40" y1="118" x2="120" y2="38" stroke="{NG_RED}" stroke-width="9" stroke-linecap="round"/>')


def btn_bgm(on):
    color = BLUE if on else "#aab0cc"
    icon = music_note(color) + ("" if on else slash())
    state = "on" if on else "off"
    return round_button(f"btn_bgm_{state}", icon, f"music switch, {state}")


def btn_se(on):
    if on:
        icon = speaker(BLUE) + (f'<g fill="none" stroke="{BLUE}" stroke-width="7" stroke-linecap="round">'
                                '<path d="M94,62 Q104,78 94,94"/><path d="M106,50 Q124,78 106,106"/></g>')
    else:
        icon = speaker("#aab0cc") + (f'<g stroke="{NG_RED}" stroke-width="8" stroke-linecap="round">'
                                     '<line x1="96" y1="64" x2="120" y2="92"/>'
                                     '<line x1="120" y1="64" x2="96" y2="92"/></g>')
    state = "on" if on else "off"
    return round_button(f"btn_se_{state}", icon, f"sound effects switch, {state}")


def btn_notification():
    icon = (f'<g transform="rotate(-10 80 76)">'
            f'<path d="M80,36 C58,36 52,54 52,72 C52,90 46,98 40,106 H120 C114,98 108,90 108,72 '
            f'C108,54 102,36 80,36 Z" fill="{SUN}" stroke="#e6a42e" stroke-width="4" stroke-linejoin="round"/>'
            f'<circle cx="80" cy="34" r="6" fill="#e6a42e"/>'
            f'<path d="M68,108 A12,12 0 0 0 92,108" fill="#e6a42e"/>'
            f'<path d="M62,60 Q64,48 74,44" fill="none" stroke="{WHITE}" stroke-width="5" '
            f'stroke-linecap="round" opacity="0.8"/></g>'
            f'<path d="M116,42 q8,8 8,20 M124,32 q12,12 12,30" fill="none" stroke="{BLUE}" stroke-width="5" '
            f'stroke-linecap="round" opacity="0.7"/>')
    return round_button("btn_notification", icon, "reminder settings button: a bell")


def btn_progress():
    icon = (f'<path d="M42,112 H120" stroke="{LAVENDER}" stroke-width="5" stroke-linecap="round"/>'
            f'<path d="M42,112 V40" stroke="{LAVENDER}" stroke-width="5" stroke-linecap="round"/>'
            f'<path d="M50,100 L72,82 L92,90 L116,50" fill="none" stroke="{BLUE}" stroke-width="8" '
            f'stroke-linecap="round" stroke-linejoin="round"/>'
            f'<circle cx="72" cy="82" r="7" fill="{PINK_DEEP}"/><circle cx="92" cy="90" r="7" fill="{PINK_DEEP}"/>'
            f'<circle cx="116" cy="50" r="9" fill="{SUN}" stroke="#e6a42e" stroke-width="3"/>')
    return round_button("btn_progress", icon, "progress button: a rising line of runs")


def btn_back():
    icon = (f'<path d="M92,46 L58,78 L92,110" fill="none" stroke="{BLUE}" stroke-width="16" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')
    return round_button("btn_back", icon, "back button: an arrow pointing left")


def btn_play():
    # An arrow going once round clockwise: play again.
    cx, cy, r = 80, 76, 30
    a0, a1 = math.radians(-40), math.radians(250)
    x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    tx, ty = -math.sin(a1), math.cos(a1)      # direction of travel at the arc's end
    nx, ny = math.cos(a1), math.sin(a1)       # outward from the centre
    tip = (x1 + tx * 20, y1 + ty * 20)
    c1 = (x1 + nx * 15 - tx * 2, y1 + ny * 15 - ty * 2)
    c2 = (x1 - nx * 15 - tx * 2, y1 - ny * 15 - ty * 2)
    head = " ".join(f"{fmt(x)},{fmt(y)}" for x, y in (tip, c1, c2))
    icon = (f'<path d="M{fmt(x0)},{fmt(y0)} A{r},{r} 0 1 1 {fmt(x1)},{fmt(y1)}" fill="none" stroke="{BLUE}" '
            f'stroke-width="12" stroke-linecap="round"/>'
            f'<polygon points="{head}" fill="{BLUE}" stroke="{BLUE}" stroke-width="5" stroke-linejoin="round"/>')
    return round_button("btn_play", icon, "replay button: a round arrow")


def btn_rate():
    heart = ("M80,116 C60,100 40,88 40,66 C40,52 50,42 62,42 C70,42 76,46 80,54 "
             "C84,46 90,42 98,42 C110,42 120,52 120,66 C120,88 100,100 80,116 Z")
    icon = (f'<path d="{heart}" fill="url(#heart)" stroke="{PINK_DEEP}" stroke-width="4" stroke-linejoin="round"/>'
            f'<path d="M52,62 Q54,52 62,50" fill="none" stroke="{WHITE}" stroke-width="5" stroke-linecap="round" '
            f'opacity="0.8"/>')
    return round_button("btn_rate", icon, "rate button: a heart",
                        radial("heart", [(0, "#ffb3c9"), (1, "#f0628f")], cx=0.4, cy=0.3, r=0.8))


# --- hint plate and background star --------------------------------------

def bg_menu_hint_base():
    # Two lines of hint text fill nearly the whole height, so the plate has no tail.
    w, h = 324, 162
    d = (shadow_filter("shadow", blur=2.5, dy=2, opacity=0.25)
         + linear("plate", [(0, WHITE), (1, "#f2f0ff")]))
    plate = rounded_rect(4, 3, w - 8, h - 9, 52, "url(#plate)")
    stitch = rounded_rect(11, 10, w - 22, h - 23, 45, "none",
                          f' stroke="{PINK}" stroke-opacity="0.6" stroke-width="3" '
                          'stroke-dasharray="1 9" stroke-linecap="round"')
    body = f'<g filter="url(#shadow)">{plate}</g>{stitch}'
    return svg("bg_menu_hint_base", w, h, body, d, "plate under a menu hint; the text is drawn over it")


def icon_background_star():
    d = radial("starfill", [(0, WHITE), (0.7, "#f7f8ff"), (1, "#e6e9f7")], cx=0.45, cy=0.4, r=0.6)
    body = star(50, 53, 40, "url(#starfill)", inner_ratio=0.5, round_=0.22)
    return svg("icon_background_star", 100, 100, body, d, "background star, white so a tint colours it")


def images():
    return {
        "btn_order.svg": btn_order(),
        "btn_position.svg": btn_position(),
        "btn_matrix.svg": btn_matrix(),
        "btn_bgm_on.svg": btn_bgm(True),
        "btn_bgm_off.svg": btn_bgm(False),
        "btn_se_on.svg": btn_se(True),
        "btn_se_off.svg": btn_se(False),
        "btn_notification.svg": btn_notification(),
        "btn_progress.svg": btn_progress(),
        "btn_back.svg": btn_back(),
        "btn_play.svg": btn_play(),
        "btn_rate.svg": btn_rate(),
        "bg_menu_hint_base.svg": bg_menu_hint_base(),
        "icon_background_star.svg": icon_background_star(),
    }
