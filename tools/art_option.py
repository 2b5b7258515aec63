"""Reminder settings art (day and time buttons, slider, speech bubble) and the promotion button art."""

from art_common import (LAVENDER, OK_GREEN, PINK, PINK_DEEP, SUN, WHITE, crescent, fmt, linear, moon_defs,
                        radial, rounded_rect, shadow_filter, star, svg)


def light_face(gid="face"):
    return radial(gid, [(0, WHITE), (0.8, "#f6f7ff"), (1, "#e6eafb")], cx=0.45, cy=0.35, r=0.75)


def option_week():
    d = shadow_filter("shadow", blur=3, dy=3, opacity=0.3) + light_face()
    body = (f'<g filter="url(#shadow)"><circle cx="75" cy="73" r="69" fill="url(#face)"/></g>'
            f'<circle cx="75" cy="73" r="65" fill="none" stroke="{LAVENDER}" stroke-opacity="0.5" '
            'stroke-width="3"/>')
    return svg("option_week", 150, 150, body, d, "weekday button; the day's name is written over it")


def bg_option_ok():
    # A ring round the day button and a tick badge low at its right, clear of the day's name.
    body = (f'<circle cx="75" cy="73" r="67" fill="none" stroke="{OK_GREEN}" stroke-width="6"/>'
            f'<circle cx="124" cy="122" r="19" fill="{OK_GREEN}" stroke="{WHITE}" stroke-width="4"/>'
            f'<path d="M115,122 L122,129 L133,115" fill="none" stroke="{WHITE}" stroke-width="5" '
            'stroke-linecap="round" stroke-linejoin="round"/>')
    return svg("bg_option_ok", 150, 150, body, note="tick over a chosen weekday button")


def option_time():
    d = shadow_filter("shadow", blur=3, dy=3, opacity=0.3) + light_face()
    body = (f'<g filter="url(#shadow)">{rounded_rect(6, 8, 288, 128, 64, "url(#face)")}</g>'
            + rounded_rect(10, 12, 280, 120, 60, "none",
                           f' stroke="{LAVENDER}" stroke-opacity="0.5" stroke-width="3"'))
    return svg("option_time", 300, 150, body, d, "time button; hour and minute are written over it")


def slider_back():
    d = linear("track", [(0, "#9aa6d6"), (1, "#b9c3ea")])
    body = (rounded_rect(0, 3, 900, 26, 13, "url(#track)")
            + '<path d="M14,8 H886" stroke="#7f8cc4" stroke-opacity="0.5" stroke-width="3" stroke-linecap="round"/>')
    return svg("slider_back", 900, 32, body, d, "slider track")


def slider_pressbar():
    d = (linear("fill", [(0, PINK), (1, SUN)], x2=1, y2=0)
         + linear("shine", [(0, WHITE, 0.55), (1, WHITE, 0)]))
    body = rounded_rect(0, 3, 900, 26, 13, "url(#fill)") + rounded_rect(6, 6, 888, 10, 5, "url(#shine)")
    return svg("slider_pressbar", 900, 32, body, d, "filled part of the slider track")


def slider_node(name, fill, ring, r, note):
    d = shadow_filter("shadow", blur=2.5, dy=2, opacity=0.35)
    body = (f'<g filter="url(#shadow)"><circle cx="36" cy="35" r="{r}" fill="{fill}" stroke="{ring}" '
            f'stroke-width="5"/></g><circle cx="36" cy="35" r="{fmt(r * 0.3)}" fill="{ring}"/>')
    return svg(name, 72, 72, body, d, note)


def btn_main_rate():
    # The message is written from the image's top-left corner, so the bubble fills
    # that corner; its tail points down and right, at the rabbit button beside it.
    bubble = "M10,0 H418 Q444,0 444,26 V232 L476,338 L388,318 H26 Q0,318 0,292 V10 Q0,0 10,0 Z"
    d = (shadow_filter("shadow", blur=3, dy=3, opacity=0.25)
         + linear("bubble", [(0, WHITE), (1, "#f5f3ff")]))
    body = f'<g filter="url(#shadow)"><path d="{bubble}" fill="url(#bubble)"/></g>'
    return svg("btn_main_rate", 480, 360, body, d, "speech bubble of the rabbit's reminder preview")


def btn_app2app():
    d = shadow_filter("shadow", blur=2.5, dy=2, opacity=0.3)
    body = (f'<g filter="url(#shadow)">{rounded_rect(4, 3, 136, 136, 30, WHITE)}</g>'
            + rounded_rect(6, 5, 132, 132, 28, "#f3f3fa", ' stroke="#d6d2f2" stroke-width="3"'))
    return svg("btn_app2app", 144, 144, body, d, "frame a promoted app's icon is shown in")


def btn_app2devloper():
    d = moon_defs()
    tiles = [(14, 14, "#ffcf5a", star(36, 37, 14, WHITE, round_=0.2)),
             (62, 14, PINK_DEEP, '<path d="M84,48 C76,42 70,38 70,32 C70,28 73,25 77,25 C80,25 82,27 84,30 '
                                 'C86,27 88,25 91,25 C95,25 98,28 98,32 C98,38 92,42 84,48 Z" fill="#fff"/>'),
             (14, 62, "#4352a4", crescent(34, 84, 13, fill="#fff3c4", face=False, tilt=-30)),
             (62, 62, "#3fb8a8", '<circle cx="84" cy="84" r="11" fill="none" stroke="#fff" stroke-width="5"/>')]
    body = "".join(rounded_rect(x, y, 44, 44, 12, c) + glyph for x, y, c, glyph in tiles)
    return svg("btn_app2devloper", 120, 120, body, d, "more-games emblem: four little app tiles")


def badge():
    d = radial("red", [(0, "#ff8a8a"), (1, "#e53935")], cx=0.4, cy=0.35, r=0.7)
    body = f'<circle cx="32" cy="32" r="27" fill="url(#red)" stroke="{WHITE}" stroke-width="4"/>'
    return svg("badge", 64, 64, body, d, "round badge a number is written on")


def images():
    return {
        "option_week.svg": option_week(),
        "bg_option_ok.svg": bg_option_ok(),
        "option_time.svg": option_time(),
        "slider_back.svg": slider_back(),
        "slider_pressbar.svg": slider_pressbar(),
        "slidernode_normal.svg": slider_node("slidernode_normal", WHITE, PINK_DEEP, 26, "slider thumb"),
        "slidernode_press.svg": slider_node("slidernode_press", "#ffe3ec", "#d4507f", 29, "slider thumb, pressed"),
        "slidernode_disable.svg": slider_node("slidernode_disable", "#e6e7ee", "#b5b8c8", 26,
                                              "slider thumb, disabled"),
        "btn_main_rate.svg": btn_main_rate(),
        "btn_app2app.svg": btn_app2app(),
        "btn_app2devloper.svg": btn_app2devloper(),
        "badge.svg": badge(),
    }
