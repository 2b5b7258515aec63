// The names of the draws that seeded runs keep apart (engine::RandomStream):
// each game's rule draws, and the menu's star field, which draws in real
// time for as long as the menu is up.
#pragma once

constexpr const char* kStarFieldStream = "star-field";
constexpr const char* kOrderStream = "order";
constexpr const char* kPositionStream = "position";
constexpr const char* kMatrixStream = "matrix";
