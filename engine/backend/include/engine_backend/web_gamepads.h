// The page's gamepads (the Gamepad API) as the keys engine/gamepad.h makes
// of a controller. No emscripten type here.
#pragma once

namespace engine::backend::web {

// From now on, pads with the standard mapping play the game: polled on the
// page's loop (engine_backend/web.h) only while one is connected, so an
// idle page with none, or with one nobody touches, still sleeps between
// polls. Call once, after the loop runs.
void listenForGamepads();

}  // namespace engine::backend::web
