// A line the player must see though no screen asked for it (a save that
// did not land, a share that could not be written): shown over whatever
// scene runs, in a band near the bottom of the window, for a few seconds.
// It belongs to the window, as the focus ring does: a captured screenshot
// does not show it.
#pragma once

#include <mutex>
#include <string>

#include "engine/label.h"
#include "engine/ref.h"
#include "engine/renderer.h"

namespace engine {

class Notice {
public:
    static Notice& instance();
    static constexpr double kDefaultSeconds = 4.0;

    // The TrueType font the text is drawn in (through the search paths);
    // until one is set the text is kept and reported but not drawn.
    void setFont(const std::string& fontFile);
    // Shows text (already in the player's language) from the next step for
    // `seconds`, in place of any shown; the same text again while it shows
    // only keeps it up longer. Empty text takes the notice down. Any thread:
    // it wakes the frame loop.
    void show(std::string text, double seconds = kDefaultSeconds);
    // What is on screen now (or from the next step); "" when nothing.
    std::string text() const;
    // Takes the notice down and forgets the font (Director::reset).
    void clear();

    // ---- for the director ----
    void step(double dt);
    // 0 while a new text waits for a step; the time it has left otherwise;
    // infinity when nothing shows.
    double secondsUntilDue() const;
    void draw(Renderer& renderer, const Size& winSize);
    // The view (and its renderer) changed: the text's texture is remade.
    void dropTexture();

private:
    Notice() = default;
    mutable std::mutex mutex_;
    std::string font_, text_, next_;
    double left_ = 0, nextSeconds_ = 0;
    bool nextWaits_ = false;
    RefPtr<Label> label_;
    float labelFontSize_ = 0, labelWidth_ = 0;
};

}  // namespace engine
