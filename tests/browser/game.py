"""The game as a browser test sees it: the state the page reports, and taps
at game coordinates (canvas points, origin bottom-left) through the
canvas's bounding box, as a player's finger or mouse would land."""
import json
import time

CANVAS_POINTS = (1080.0, 1920.0)


class Game:
    def __init__(self, browser):
        self.b = browser

    def state(self):
        return json.loads(self.b.js("Module.ccall('brindle_probe', 'string', [], [])"))

    def wait_ready(self, timeout=60):
        self.b.wait_for("window.brindleFirstFrameMs !== undefined", timeout)

    def wait_until(self, predicate, timeout=30, what="the game"):
        end = time.time() + timeout
        while True:
            s = self.state()
            if predicate(s):
                return s
            if time.time() > end:
                raise TimeoutError(f"waited {timeout}s for {what}; last state: {json.dumps(s)[:400]}")
            self.b.pump(0.05)

    def canvas_box(self):
        return self.b.js("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                         " return [r.left, r.top, r.width, r.height]; })()")

    def to_css(self, point):
        left, top, width, height = self.canvas_box()
        x, y = point
        return (left + x / CANVAS_POINTS[0] * width, top + (CANVAS_POINTS[1] - y) / CANVAS_POINTS[1] * height)

    def tap_point(self, point):
        self.b.tap(*self.to_css(point))

    def button(self, state, control):
        """A shown button by its name (a mode's menu button is "mode:<id>") or its image."""
        for b in state["buttons"]:
            if b.get("name") == control or b["image"] == control:
                return b
        return None

    def tap_button(self, image, timeout=30):
        """Waits until the button is shown and its menu fully faded in, then taps it."""
        s = self.wait_until(lambda s: (b := self.button(s, image)) and b["opacity"] == 255 and not s["transitioning"],
                            timeout, f"button {image}")
        self.tap_point(self.button(s, image)["at"])

    def open_screen(self, image, screen, timeout=30):
        self.tap_button(image, timeout)
        return self.wait_until(lambda s: s["screen"] == screen and not s["transitioning"], timeout, screen)
