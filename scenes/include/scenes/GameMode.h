// The registry of game modes: everything the rest of the program asks of a
// game (the menu's button and hint, its random stream, its record, how its
// result reads, how to open it, and how a scripted player plays it). The
// menu, the first-launch defaults, the probe, the demo and the bench loop
// over it; nothing outside a mode's own files and this registry names a game.
//
// A mode is its rules (scenes/rules/), its screen (a GameScreen) and one
// registration: a file scenes/modes/<id>.cpp defining its GameMode, listed
// once in GameModes.cpp. Tests may add modes of their own with addGameMode.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "util/SaveData.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine
class GameScreen;

// How a mode's score reads: a count that is better higher (levels,
// rabbits), or a time in hundredths of a second that is better lower.
enum class ResultKind { Count, Time };

// Where a mode's button sits on the menu, in the menu's own terms: x is
// `x` button sides from the left edge (or from the right one), y is `y`
// screen heights above the visible origin. The buttons are round: the
// registry's suite checks that no two circles overlap. Three full-size
// buttons fill the menu, so a further mode takes a smaller `size` (its side
// as a share of the game-button side) where there is room.
struct MenuSpot {
    bool fromRight = false;
    float x = 0.5f;
    float y = 0.5f;
    float size = 1.0f;
};

// What a scripted player drives: the demo writes pictures, the suites
// only play. Every call steps virtual time, never the wall clock.
class ModePlayer {
public:
    virtual ~ModePlayer() = default;
    virtual void advance(double seconds) = 0;
    virtual bool advanceUntil(const std::function<bool()>& cond, double maxSeconds) = 0;
    // Taps the node's centre, then lets 0.1 s pass.
    virtual void tap(engine::Node* node) = 0;
    // A moment worth a picture; `name` is short and unique within the mode.
    virtual void shot(const std::string& name) = 0;
    virtual void fail(const std::string& what) = 0;
};

// What the probe and the browser suite read of a running game: named lists
// of numbers, named flags, and the board's cells (centres, in cell order).
struct ProbeState {
    std::vector<std::pair<std::string, std::vector<int>>> lists;
    std::vector<std::pair<std::string, bool>> flags;
    std::vector<std::pair<std::string, int>> numbers;
    std::vector<const engine::Node*> cells;
};

struct GameMode {
    // Lower-case, unique: names the mode's registration file, its menu
    // button (btn_<id>.png) and its pictures in the demo.
    std::string id;
    // The screen's class name, as the probe reports it.
    std::string screenName;
    std::string buttonImage;
    std::string hintKey;
    MenuSpot spot;
    // The draws of its rules, kept apart from every other stream.
    std::string stream;
    // Where the best result is stored (an int: a count, or hundredths),
    // and what a first launch writes there.
    std::string recordKey;
    int firstRecord = 0;
    ResultKind result = ResultKind::Count;
    // A new scene holding a new screen of this mode.
    engine::Scene* (*createScene)() = nullptr;
    // Plays one short run on a freshly opened screen until the run is over
    // (the result screen then plays on its own), calling player.shot at
    // moments worth a picture. The same script serves the demo and the suites.
    void (*autoplay)(ModePlayer& player, GameScreen& screen) = nullptr;
    // The control whose tap ends the run at once, or null when no tap does
    // right now (the board is not waiting, or the mode cannot be lost).
    engine::Node* (*losingTap)(GameScreen& screen) = nullptr;
    // What the probe reports of the running screen.
    ProbeState (*probe)(const GameScreen& screen) = nullptr;
};

// Every mode, in menu order (the first one's button takes the focus first).
// Entries stay where they are while modes are added.
const std::deque<GameMode>& gameModes();
// The mode with this id, or null.
const GameMode* findGameMode(const std::string& id);
// Registers another mode after the built-in ones (tests); a mode whose id is
// taken, or that lacks its screen or script, stops the program with the reason.
void addGameMode(GameMode mode);
// Each mode's record key with what a first launch stores there, in menu order.
std::vector<SaveData::Record> firstLaunchRecords();
