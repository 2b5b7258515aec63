// What pauses the game on the page besides a hidden tab: a lost WebGL
// context. Both stop game time as the desktop's minimised window does; the
// game goes on only once the page is shown and its picture is back.
// Private to the engine library.
#pragma once

namespace engine::backend::web {

void setPictureLost(bool lost);

}  // namespace engine::backend::web
