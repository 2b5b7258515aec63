// The one list of the game's modes, and the checks every registration passes.
#include <cstdio>
#include <cstdlib>

#include "scenes/GameMode.h"

// Each defined in its mode's registration file, scenes/modes/<id>.cpp.
GameMode orderMode();
GameMode positionMode();
GameMode matrixMode();

namespace {

[[noreturn]] void refuse(const GameMode& mode, const char* why) {
    std::fprintf(stderr, "game mode \"%s\": %s\n", mode.id.c_str(), why);
    std::abort();
}

// Must run before the mode joins the list, or it would meet its own id and be refused. A null
// losingTap passes, as the Position mode needs.
void check(const std::deque<GameMode>& modes, const GameMode& mode) {
    if (mode.id.empty()) refuse(mode, "give it an id");
    for (const GameMode& other : modes)
        if (other.id == mode.id) refuse(mode, "this id is taken by another mode");
    if (!mode.createScene) refuse(mode, "set createScene");
    if (!mode.autoplay) refuse(mode, "set autoplay: the demo and the suites play every mode");
    if (mode.buttonImage.empty()) refuse(mode, "set buttonImage");
    if (mode.recordKey.empty()) refuse(mode, "set recordKey");
    if (mode.stream.empty()) refuse(mode, "set stream");
}

std::deque<GameMode>& registry() {
    // Built on the first call, whoever makes it. The checks inside are given the local list,
    // because calling registry() again during this initialisation would be undefined behaviour.
    static std::deque<GameMode> modes = [] {
        std::deque<GameMode> list;
        // Taken by value because the elements of a braced list are const and could not be moved
        // from.
        for (GameMode m : {orderMode(), positionMode(), matrixMode()}) {
            check(list, m);
            list.push_back(std::move(m));
        }
        return list;
    }();
    return modes;
}

}  // namespace

const std::deque<GameMode>& gameModes() { return registry(); }

const GameMode* findGameMode(const std::string& id) {
    for (const GameMode& mode : registry())
        if (mode.id == id) return &mode;
    return nullptr;
}

void addGameMode(GameMode mode) {
    check(registry(), mode);
    registry().push_back(std::move(mode));
}

std::vector<SaveData::Record> firstLaunchRecords() {
    std::vector<SaveData::Record> records;
    // Covers the modes registered at the time of the call, so one added afterwards is absent from
    // a list already returned.
    for (const GameMode& mode : registry()) records.push_back({mode.recordKey, mode.firstRecord});
    return records;
}

