// The names of the menu's draws that seeded runs keep apart from the rest
// (engine::RandomStream): the star field, which draws in real time for as
// long as the menu is up, and the game buttons' hops, whose number grows
// with the modes. Each game mode names its own stream in the registry.
#pragma once

constexpr const char* kStarFieldStream = "star-field";
constexpr const char* kMenuHopStream = "menu-hops";
