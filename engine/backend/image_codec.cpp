// PNG and JPEG decoding and writing with SDL_image. Sizes are checked from
// the file's own header before the decoder sees it, and files are encoded
// in memory first so a failed write is never reported as success.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/services.h"
#include "image_file.h"

namespace engine {

namespace {

using backend::ImageFormat;

void initImageLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// An SDL_RWops that appends everything written to a byte vector.
SDL_RWops* openVectorWriter(std::vector<uint8_t>* out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = out;
    rw->size = [](SDL_RWops* c) -> Sint64 { return Sint64(static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1)->size()); };
    rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return SDL_SetError("not seekable"); };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t num) -> size_t {
        auto* v = static_cast<std::vector<uint8_t>*>(c->hidden.unknown.data1);
        auto* bytes = static_cast<const uint8_t*>(p);
        v->insert(v->end(), bytes, bytes + size * num);
        return num;
    };
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

// SDL_image hands a grey PNG with a transparent level over as grey-alpha
// byte pairs but labels the surface as a 16-bit RGB format, so converting it
// would scramble the picture. The pairs are read as what they are.
bool looksLikeGreyAlphaPairs(const SDL_Surface* s) {
    return s->format->BytesPerPixel == 2 && !s->format->palette && s->format->Amask == 0;
}

std::optional<Image> greyAlphaPixels(SDL_Surface* s, const backend::ImageHeader& header) {
    if (s->w != header.width || s->h != header.height || SDL_LockSurface(s) != 0) return std::nullopt;
    Image image;
    image.width = s->w;
    image.height = s->h;
    image.rgba.resize(size_t(s->w) * size_t(s->h) * 4);
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(s->pitch) * size_t(y);
        uint8_t* out = image.rgba.data() + size_t(y) * size_t(s->w) * 4;
        for (int x = 0; x < s->w; ++x) {
            out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = row[2 * x];
            out[4 * x + 3] = row[2 * x + 1];
        }
    }
    SDL_UnlockSurface(s);
    return image;
}

}  // namespace

std::optional<Image> decodeImage(const uint8_t* bytes, size_t size) {
    auto header = backend::readImageHeader(bytes, size);
    if (!header) return std::nullopt;
    if (!backend::decodableSize(*header)) return std::nullopt;
    if (size > size_t(INT32_MAX)) return std::nullopt;

    initImageLibrary();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
    if (!rw) return std::nullopt;
    SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, header->format == ImageFormat::Png ? "PNG" : "JPG");
    if (!decoded) return std::nullopt;
    if (header->greyWithKey && looksLikeGreyAlphaPairs(decoded)) {
        auto image = greyAlphaPixels(decoded, *header);
        SDL_FreeSurface(decoded);
        return image;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return std::nullopt;

    std::optional<Image> result;
    if (rgba->w == header->width && rgba->h == header->height && SDL_LockSurface(rgba) == 0) {
        Image image;
        image.width = rgba->w;
        image.height = rgba->h;
        size_t row = size_t(rgba->w) * 4;
        image.rgba.resize(row * size_t(rgba->h));
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(image.rgba.data() + row * size_t(y), static_cast<const uint8_t*>(rgba->pixels) + size_t(rgba->pitch) * size_t(y), row);
        SDL_UnlockSurface(rgba);
        result = std::move(image);
    }
    SDL_FreeSurface(rgba);
    return result;
}

bool writeImageFile(const Image& image, const std::string& path) {
    const auto format = backend::writableFormat(image, path);
    if (format == backend::ImageFileFormat::None) return false;
    const bool png = format == backend::ImageFileFormat::Png;

    initImageLibrary();
    // The surface only borrows the pixels; the savers do not modify them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                              image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    std::vector<uint8_t> encoded;
    SDL_RWops* out = openVectorWriter(&encoded);
    int rc = -1;
    if (out) rc = png ? IMG_SavePNG_RW(surface, out, 1) : IMG_SaveJPG_RW(surface, out, 1, 90);
    SDL_FreeSurface(surface);
    if (rc != 0 || encoded.empty()) return false;
    return backend::writeWholeFile(path, encoded);
}

}  // namespace engine
