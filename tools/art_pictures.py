"""The twelve Position card faces: simple pictures, each of its own shape and colour."""

from art_common import INK, fmt, linear, rounded_rect, shadow_filter, svg

CELL = 250

# Each picture is drawn in a 100 x 100 box; (name, halo colour, drawing).
PICTURES = [
    ("apple", "#ffd9d6",
     '<path d="M50,30 C40,22 17,24 17,50 C17,74 34,91 50,86 C66,91 83,74 83,50 C83,24 60,22 50,30 Z" '
     'fill="#e53935" stroke="#b71c1c" stroke-width="3"/>'
     '<path d="M50,31 Q50,20 55,12" fill="none" stroke="#7b4a24" stroke-width="5" stroke-linecap="round"/>'
     '<path d="M55,20 Q66,8 78,14 Q68,26 55,20 Z" fill="#5cb85c" stroke="#2e7d32" stroke-width="2"/>'
     '<ellipse cx="31" cy="48" rx="5" ry="10" fill="#fff" opacity="0.55" transform="rotate(15 31 48)"/>'),
    ("fish", "#d3f4f0",
     '<path d="M68,50 L90,32 Q84,50 90,68 Z" fill="#1fb5a8" stroke="#12867c" stroke-width="3" '
     'stroke-linejoin="round"/>'
     '<path d="M40,33 Q48,22 58,33 Z" fill="#1fb5a8" stroke="#12867c" stroke-width="3" stroke-linejoin="round"/>'
     '<ellipse cx="44" cy="50" rx="30" ry="19" fill="#1fb5a8" stroke="#12867c" stroke-width="3"/>'
     '<path d="M50,38 Q56,50 50,62 M60,40 Q65,50 60,60" fill="none" stroke="#8fe3da" stroke-width="3" '
     'stroke-linecap="round"/>'
     '<circle cx="29" cy="46" r="5.5" fill="#fff"/><circle cx="28" cy="46" r="3" fill="' + INK + '"/>'
     '<path d="M16,55 q4,3 8,1" fill="none" stroke="#12867c" stroke-width="2.5" stroke-linecap="round"/>'
     '<circle cx="18" cy="24" r="4" fill="none" stroke="#7fcfe8" stroke-width="2.5"/>'
     '<circle cx="26" cy="14" r="2.5" fill="none" stroke="#7fcfe8" stroke-width="2"/>'),
    ("bell", "#fff1c2",
     '<path d="M50,18 C32,18 28,36 28,52 C28,66 22,72 17,78 H83 C78,72 72,66 72,52 C72,36 68,18 50,18 Z" '
     'fill="#fbc02d" stroke="#d39200" stroke-width="3" stroke-linejoin="round"/>'
     '<rect x="14" y="76" width="72" height="9" rx="4.5" fill="#f3ad14" stroke="#d39200" stroke-width="3"/>'
     '<circle cx="50" cy="90" r="6" fill="#d39200"/>'
     '<circle cx="50" cy="14" r="5" fill="none" stroke="#d39200" stroke-width="3.5"/>'
     '<path d="M37,36 Q38,28 45,25" fill="none" stroke="#fff" stroke-width="4" stroke-linecap="round" '
     'opacity="0.8"/>'),
    ("leaf", "#daf2d6",
     '<path d="M18,82 C18,42 48,16 86,16 C86,54 60,82 18,82 Z" fill="#43a047" stroke="#2e7d32" '
     'stroke-width="3" stroke-linejoin="round"/>'
     '<path d="M12,88 L78,24" stroke="#2e7d32" stroke-width="3.5" stroke-linecap="round"/>'
     '<path d="M38,62 L36,44 M52,48 L52,32 M64,36 L66,24 M38,62 L56,64 M52,48 L70,50" fill="none" '
     'stroke="#a5dc9f" stroke-width="3" stroke-linecap="round"/>'),
    ("cat", "#e6e8ef",
     '<path d="M22,44 L25,14 L46,32 Z M78,44 L75,14 L54,32 Z" fill="#8a8fa3" stroke="#5f6478" '
     'stroke-width="3" stroke-linejoin="round"/>'
     '<path d="M27,36 L28,22 L39,31 Z M73,36 L72,22 L61,31 Z" fill="#f7b6c8"/>'
     '<ellipse cx="50" cy="56" rx="33" ry="27" fill="#8a8fa3" stroke="#5f6478" stroke-width="3"/>'
     '<ellipse cx="50" cy="66" rx="16" ry="11" fill="#e9eaf0"/>'
     '<ellipse cx="37" cy="52" rx="4.5" ry="6" fill="' + INK + '"/>'
     '<ellipse cx="63" cy="52" rx="4.5" ry="6" fill="' + INK + '"/>'
     '<circle cx="38.5" cy="50" r="1.8" fill="#fff"/><circle cx="64.5" cy="50" r="1.8" fill="#fff"/>'
     '<path d="M46,61 H54 L50,65 Z" fill="#f48aa8" stroke="#f48aa8" stroke-width="2" stroke-linejoin="round"/>'
     '<path d="M50,65 q-3,5 -7,2 M50,65 q3,5 7,2" fill="none" stroke="' + INK + '" stroke-width="2" '
     'stroke-linecap="round"/>'
     '<path d="M8,58 L28,61 M8,68 L28,65 M92,58 L72,61 M92,68 L72,65" stroke="#5f6478" stroke-width="2" '
     'stroke-linecap="round"/>'),
    ("umbrella", "#eadbfb",
     '<path d="M50,52 V82 Q50,90 42,90 Q35,90 35,83" fill="none" stroke="#6a2fb0" stroke-width="5" '
     'stroke-linecap="round"/>'
     '<path d="M12,54 A38,38 0 0 1 88,54 Q78.5,47 69,54 Q59.5,47 50,54 Q40.5,47 31,54 Q21.5,47 12,54 Z" '
     'fill="#8e44d8" stroke="#6a2fb0" stroke-width="3" stroke-linejoin="round"/>'
     '<path d="M50,17 Q38,32 31,54 M50,17 Q62,32 69,54" fill="none" stroke="#b98aeb" stroke-width="3"/>'
     '<path d="M50,17 V10" stroke="#6a2fb0" stroke-width="4" stroke-linecap="round"/>'),
    ("mushroom", "#f3e3d2",
     '<path d="M38,58 Q35,84 41,89 H59 Q65,84 62,58 Z" fill="#f8ecd4" stroke="#c2a27c" stroke-width="3" '
     'stroke-linejoin="round"/>'
     '<path d="M12,60 C12,30 32,16 50,16 C68,16 88,30 88,60 Q50,70 12,60 Z" fill="#a0622d" stroke="#774318" '
     'stroke-width="3" stroke-linejoin="round"/>'
     '<circle cx="34" cy="38" r="7" fill="#f8ecd4"/><circle cx="58" cy="29" r="5" fill="#f8ecd4"/>'
     '<circle cx="70" cy="47" r="6" fill="#f8ecd4"/><circle cx="48" cy="52" r="4" fill="#f8ecd4"/>'),
    ("boat", "#d9e1fb",
     '<path d="M50,14 V64" stroke="#6b4a2a" stroke-width="4" stroke-linecap="round"/>'
     '<path d="M54,20 L54,58 L82,58 Z" fill="#fff" stroke="#8fa0d8" stroke-width="3" stroke-linejoin="round"/>'
     '<path d="M46,28 L46,58 L24,58 Z" fill="#eef2ff" stroke="#8fa0d8" stroke-width="3" stroke-linejoin="round"/>'
     '<path d="M50,14 L64,19 L50,24 Z" fill="#e53935"/>'
     '<path d="M12,64 H88 L75,82 H25 Z" fill="#2f3f8f" stroke="#1f2b66" stroke-width="3" stroke-linejoin="round"/>'
     '<circle cx="40" cy="72" r="3" fill="#fff"/><circle cx="52" cy="72" r="3" fill="#fff"/>'
     '<circle cx="64" cy="72" r="3" fill="#fff"/>'
     '<path d="M10,90 q7,-6 14,0 t14,0 t14,0 t14,0 t14,0 t14,0" fill="none" stroke="#6fa8e8" stroke-width="3.5" '
     'stroke-linecap="round"/>'),
    ("carrot", "#ffe3c2",
     '<path d="M66,26 Q72,8 80,10 Q78,20 68,28 Z M70,30 Q88,20 92,28 Q84,36 72,34 Z M64,26 Q58,8 66,6 '
     'Q72,14 68,26 Z" fill="#5cb85c" stroke="#2e7d32" stroke-width="2.5" stroke-linejoin="round"/>'
     '<path d="M54,30 C64,22 80,34 72,46 L28,88 Q22,92 20,86 Z" fill="#fb8c00" stroke="#d86a00" '
     'stroke-width="3" stroke-linejoin="round"/>'
     '<path d="M48,44 L56,48 M40,56 L47,60 M34,68 L40,71 M56,36 L62,40" stroke="#d86a00" stroke-width="3" '
     'stroke-linecap="round"/>'),
    ("snowman", "#d9e8ff",
     '<circle cx="50" cy="68" r="23" fill="#fff" stroke="#9fb3d9" stroke-width="3"/>'
     '<circle cx="50" cy="37" r="16" fill="#fff" stroke="#9fb3d9" stroke-width="3"/>'
     '<path d="M34,24 H66" stroke="#3b3f5c" stroke-width="5" stroke-linecap="round"/>'
     '<rect x="39" y="8" width="22" height="16" rx="2" fill="#3b3f5c"/>'
     '<path d="M36,50 Q50,58 64,50 L66,56 Q50,64 34,56 Z" fill="#e53935"/>'
     '<path d="M58,56 L62,68 L67,66 L63,55 Z" fill="#e53935"/>'
     '<circle cx="44" cy="35" r="2.5" fill="' + INK + '"/><circle cx="56" cy="35" r="2.5" fill="' + INK + '"/>'
     '<path d="M50,39 L60,42 L50,43 Z" fill="#fb8c00"/>'
     '<circle cx="50" cy="66" r="2.5" fill="#3b3f5c"/><circle cx="50" cy="76" r="2.5" fill="#3b3f5c"/>'),
    ("butterfly", "#d6ebfd",
     '<path d="M50,46 C40,22 14,14 12,30 C10,44 26,52 48,52 Z M50,46 C60,22 86,14 88,30 C90,44 74,52 52,52 Z" '
     'fill="#42a5f5" stroke="#1e7fd6" stroke-width="3" stroke-linejoin="round"/>'
     '<path d="M48,54 C30,54 18,64 24,76 C30,86 44,76 49,60 Z M52,54 C70,54 82,64 76,76 C70,86 56,76 51,60 Z" '
     'fill="#7cc4fa" stroke="#1e7fd6" stroke-width="3" stroke-linejoin="round"/>'
     '<circle cx="28" cy="32" r="5" fill="#fff" opacity="0.85"/><circle cx="72" cy="32" r="5" fill="#fff" '
     'opacity="0.85"/>'
     '<path d="M50,36 V76" stroke="#3b3f5c" stroke-width="6" stroke-linecap="round"/>'
     '<path d="M49,36 Q44,22 38,18 M51,36 Q56,22 62,18" fill="none" stroke="#3b3f5c" stroke-width="2.5" '
     'stroke-linecap="round"/>'),
    ("balloon", "#ffdbe8",
     '<path d="M50,71 Q44,80 52,86 Q58,92 50,98" fill="none" stroke="#9a8fb8" stroke-width="2.5" '
     'stroke-linecap="round"/>'
     '<path d="M46,74 L54,74 L50,68 Z" fill="#c2185b" stroke="#c2185b" stroke-width="2" stroke-linejoin="round"/>'
     '<ellipse cx="50" cy="40" rx="26" ry="30" fill="#f06292" stroke="#c2185b" stroke-width="3"/>'
     '<ellipse cx="40" cy="28" rx="5" ry="9" fill="#fff" opacity="0.6" transform="rotate(25 40 28)"/>'),
]


def card_face_defs():
    return linear("cardface", [(0, "#fffdf8"), (1, "#f6efe4")])


def card_face_group(index, w, h):
    """Face-up card number index, w x h at the origin: the picture on a cream card."""
    _, halo, drawing = PICTURES[index]
    r = min(w, h) * 0.14
    s = min(w, h) * 0.72 / 100
    return (f'<g filter="url(#cardshadow)">{rounded_rect(0, 0, w, h, r, "url(#cardface)")}</g>'
            + rounded_rect(w * 0.06, w * 0.06, w - w * 0.12, h - w * 0.12, r * 0.7, "none",
                           f' stroke="#e9dcc8" stroke-width="{fmt(w * 0.02)}"')
            + f'<circle cx="{fmt(w / 2)}" cy="{fmt(h / 2)}" r="{fmt(min(w, h) * 0.38)}" fill="{halo}"/>'
            + f'<g transform="translate({fmt(w / 2 - 50 * s)},{fmt(h / 2 - 50 * s)}) scale({fmt(s)})">'
              f"{drawing}</g>")


def icon_position(index):
    m = CELL * 0.04
    d = shadow_filter("cardshadow", blur=4, dy=4, opacity=0.35) + card_face_defs()
    body = f'<g transform="translate({fmt(m)},{fmt(m * 0.8)})">{card_face_group(index, CELL - 2 * m, CELL - 2 * m)}</g>'
    name = f"icon_position_{index:02d}"
    return svg(name, CELL, CELL, body, d, f"Position card face: {PICTURES[index][0]}")


def images():
    return {f"icon_position_{i:02d}.svg": icon_position(i) for i in range(len(PICTURES))}
