// Emits the quads sprites, labels and layers are drawn with.
#include "draw_util.h"

namespace engine::detail {

// Moves the four corners of a box to world space, gives each its colour and texture coordinate,
// and sends them as two triangles that share the diagonal from bottom-right to top-left.
void drawQuad(Renderer& renderer, const Texture* texture, const Affine& world, const Size& size,
              const float uv[4], const Color4 corners[4], float opacity) {
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    const Vec2 local[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    const float us[4] = {uv[0], uv[2], uv[0], uv[2]};
    // The bottom corners take v1 and the top ones v0, because v grows down the image while y grows
    // upwards.
    const float vs[4] = {uv[3], uv[3], uv[1], uv[1]};
    Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = world.apply(local[i]);
        vertices[i].x = p.x;
        vertices[i].y = p.y;
        setColor(vertices[i], corners[i], opacity);
        vertices[i].u = us[i];
        vertices[i].v = vs[i];
    }
    renderer.drawTriangles(texture, vertices, 4, indices, 6);
}

}  // namespace engine::detail
