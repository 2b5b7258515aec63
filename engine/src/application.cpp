// The surface format the application asked for before the view is made.
#include "engine/director.h"

namespace engine {
namespace {
Application::SurfaceFormat& format() {
    static Application::SurfaceFormat f{8, 8, 8, 8, 24, 8};
    return f;
}
}  // namespace

void Application::setSurfaceFormat(const SurfaceFormat& f) { format() = f; }
Application::SurfaceFormat Application::surfaceFormat() { return format(); }

}  // namespace engine
