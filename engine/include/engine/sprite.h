// Sprites (a texture stretched over the content box, or a solid colour when
// there is none), the texture cache, layers, scenes and the dot node.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"

namespace engine {

// Textures by file name, loaded through the search paths and the checked
// image decoder. A file that cannot be loaded gives null (and is retried
// on the next request).
class TextureCache {
public:
    static TextureCache& instance();
    Texture* addImage(const std::string& file);
    // Makes a texture from an image that did not come from a file.
    Texture* addImage(const Image& image, const std::string& key);
    void removeAll();
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, RefPtr<Texture>> textures_;
};

class Sprite : public Node {
public:
    // From an image file; when the file cannot be loaded the sprite exists
    // but draws nothing (its content size is 0 x 0).
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    // No texture: draws a solid rectangle of its colour over its content box.
    static Sprite* create();
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture* texture);

    // Swaps the texture and resets the content size to the texture's.
    void setTexture(Texture* texture);
    void setTexture(const std::string& file);
    Texture* getTexture() const { return texture_.get(); }
    // The file of the current texture ("" for none): what tests look at.
    std::string textureFile() const;
    // For a sprite without a texture this sets its solid area. For a
    // textured one it picks the part of the texture shown (in points) and
    // sets the content size to it.
    void setTextureRect(const Rect& r);
    const Rect& getTextureRect() const { return rect_; }
    void draw(Renderer& renderer, const Affine& world, float opacity) override;

protected:
    Sprite();
    RefPtr<Texture> texture_;
    bool solid_ = false;
    Rect rect_;  // shown part of the texture in points, or the solid area
};

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;  // content size = the director's window size
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;  // full-screen, anchor (0, 0)
};

// Two colours along a direction: start at the end the direction points away
// from. Direction (0, -1) puts start at the top and end at the bottom.
class LayerGradient : public Layer {
public:
    static LayerGradient* create(const Color4& start, const Color4& end, const Vec2& direction);
    void draw(Renderer& renderer, const Affine& world, float opacity) override;
    const Color4& startColor() const { return start_; }
    const Color4& endColor() const { return end_; }

private:
    Color4 start_, end_;
    Vec2 direction_{0, -1};
};

// Vector drawing: filled dots.
class DrawNode : public Node {
public:
    static DrawNode* create(float lineWidth = 1);
    struct Dot { Vec2 center; float radius; Color4 color; };
    void drawDot(const Vec2& center, float radius, const Color4& color);
    void clear() { dots_.clear(); }
    const std::vector<Dot>& dots() const { return dots_; }
    void draw(Renderer& renderer, const Affine& world, float opacity) override;

    float lineWidth() const { return lineWidth_; }

private:
    std::vector<Dot> dots_;
    float lineWidth_ = 1;
    std::vector<Vertex> vertices_;  // reused every frame
    std::vector<int> indices_;
};

}  // namespace engine
