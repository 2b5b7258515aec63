// The end of a game whose display went away: the handler given to
// setDisplayLostHandler runs, then the program exits with status 1 without
// SDL's teardown, which would wait on the dead connection. Private to the
// engine.
#pragma once

namespace engine::backend {

[[noreturn]] void endForLostDisplay();

}  // namespace engine::backend
