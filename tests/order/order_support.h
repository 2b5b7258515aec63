// What the Order and result tests share: a game started on a fresh
// install, a scripted player who watches the demonstration and taps the
// cells back, and readers for the result panel's digit rows.
#pragma once

#include <string>
#include <vector>

#include "engine/services.h"
#include "engine/sprite.h"
#include "harness.h"
#include "scenes/PlayOrder.h"

namespace ordertest {

// A smaller window than a phone's keeps the many frames quick.
using harness::smallScreen;

// Writes the first-launch settings and an installed version name.
using harness::freshInstall;

// Replaces whatever runs with a new Order game; with fade, through the
// 0.25 s white fade the menu uses (the game starts when it ends).
PlayOrder* startOrder(harness::Harness& h, bool fade = false);
PlayOrder* runningOrder(const harness::Harness& h);

// The board cell a sprite stands on (moon, mark), or -1.
int cellAt(PlayOrder* game, const engine::Node* node);
// The cells currently showing the sun or a mark.
std::vector<int> cellsShowing(harness::Harness& h, PlayOrder* game, const std::string& file);

// Steps frame by frame until taps are accepted, noting after every
// "se_kick.mp3" the one cell that shows the sun. Empty on a timeout.
std::vector<int> watchDemonstration(harness::Harness& h, PlayOrder* game);
// Taps the cell as a player would: on the moon the player sees.
void tapCell(harness::Harness& h, PlayOrder* game, int cell);
// Watches and taps back one level; returns the cells of its path.
std::vector<int> clearLevel(harness::Harness& h, PlayOrder* game);
// Watches one level and taps a cell other than the first one shown.
// Returns the wrongly tapped cell (the first shown is the expected one).
int failLevel(harness::Harness& h, PlayOrder* game, std::vector<int>* shown = nullptr);
// Steps until the result buttons have appeared.
bool waitForResultButtons(harness::Harness& h, double maxSeconds = 20);

// The four places of a digit row as shown, leftmost first; a blank place
// reads ' '. The score row is the upper one.
std::string readDigitRow(const harness::Harness& h, bool scoreRow);
std::string trimmed(const std::string& row);

}  // namespace ordertest
