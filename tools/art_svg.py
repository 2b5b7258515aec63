"""Writes the SVG sources of every game image into assets/src/ (run by render_art.sh)."""

import os
import sys

import art_boards
import art_menu
import art_option
import art_pictures
import art_result

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "src")


def main():
    images = {}
    for module in (art_menu, art_boards, art_pictures, art_result, art_option):
        for name, text in module.images().items():
            if name in images:
                sys.exit(f"{name} is drawn twice")
            images[name] = text
    for name, text in sorted(images.items()):
        path = os.path.join(ROOT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    print(f"{len(images)} SVG files in assets/src")


if __name__ == "__main__":
    main()
