// Shared-memory buffers on a Wayland window. libwayland-client is not
// linked: SDL has loaded it already when its Wayland driver runs, and the
// program started anywhere else never loads it. Its calls and interfaces
// are looked up in SDL's copy; the protocol's own inline wrappers would
// need them at link time, so the few requests made here are sent by hand.
#include "wayland_buffers.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_WAYLAND) && __has_include(<wayland-client-core.h>)
#include <dlfcn.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>
#define BRINDLE_WAYLAND_BUFFERS 1
#endif

namespace engine::backend {

#ifdef BRINDLE_WAYLAND_BUFFERS
namespace {

// libwayland-client's calls, from the copy SDL loaded.
struct Client {
    wl_event_queue* (*createQueue)(wl_display*);
    void (*destroyQueue)(wl_event_queue*);
    void* (*createWrapper)(void*);
    void (*destroyWrapper)(void*);
    void (*setQueue)(wl_proxy*, wl_event_queue*);
    wl_proxy* (*marshal)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t, ...);
    int (*addListener)(wl_proxy*, void (**)(void), void*);
    void (*destroyProxy)(wl_proxy*);
    uint32_t (*version)(wl_proxy*);
    int (*roundtrip)(wl_display*, wl_event_queue*);
    int (*dispatchPending)(wl_display*, wl_event_queue*);
    int (*prepareRead)(wl_display*, wl_event_queue*);
    int (*readEvents)(wl_display*);
    void (*cancelRead)(wl_display*);
    int (*fd)(wl_display*);
    int (*flush)(wl_display*);
    int (*error)(wl_display*);
    const wl_interface* registryInterface;
    const wl_interface* shmInterface;
    const wl_interface* poolInterface;
    const wl_interface* bufferInterface;
};

// Null when SDL has not loaded the library (so no Wayland window exists).
const Client* client() {
    static const Client* loaded = [] () -> const Client* {
        void* lib = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib) return nullptr;
        static Client c;
        bool all = true;
        auto get = [&](auto& to, const char* name) {
            void* f = dlsym(lib, name);
            all = all && f;
            to = reinterpret_cast<std::remove_reference_t<decltype(to)>>(f);
        };
        get(c.createQueue, "wl_display_create_queue");
        get(c.destroyQueue, "wl_event_queue_destroy");
        get(c.createWrapper, "wl_proxy_create_wrapper");
        get(c.destroyWrapper, "wl_proxy_wrapper_destroy");
        get(c.setQueue, "wl_proxy_set_queue");
        get(c.marshal, "wl_proxy_marshal_flags");
        get(c.addListener, "wl_proxy_add_listener");
        get(c.destroyProxy, "wl_proxy_destroy");
        get(c.version, "wl_proxy_get_version");
        get(c.roundtrip, "wl_display_roundtrip_queue");
        get(c.dispatchPending, "wl_display_dispatch_queue_pending");
        get(c.prepareRead, "wl_display_prepare_read_queue");
        get(c.readEvents, "wl_display_read_events");
        get(c.cancelRead, "wl_display_cancel_read");
        get(c.fd, "wl_display_get_fd");
        get(c.flush, "wl_display_flush");
        get(c.error, "wl_display_get_error");
        get(c.registryInterface, "wl_registry_interface");
        get(c.shmInterface, "wl_shm_interface");
        get(c.poolInterface, "wl_shm_pool_interface");
        get(c.bufferInterface, "wl_buffer_interface");
        // Still loaded after this: SDL holds it.
        dlclose(lib);
        return all ? &c : nullptr;
    }();
    return loaded;
}

wl_proxy* proxy(void* p) { return static_cast<wl_proxy*>(p); }

bool waylandOf(SDL_Window* window, wl_display*& display, wl_surface*& surface) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
    display = info.info.wl.display;
    surface = info.info.wl.surface;
    return display && surface;
}

}  // namespace

constexpr size_t kMostBehind = 256;

struct WaylandBuffers::Buffer {
    wl_buffer* buffer = nullptr;
    wl_shm_pool* pool = nullptr;
    void* pixels = MAP_FAILED;
    size_t bytes = 0;
    int fd = -1;
    SDL_Surface* surface = nullptr;
    bool busy = false;  // with the compositor, until it says it is done
    // What the other buffer was shown with since this one last was.
    std::vector<SDL_Rect> behind;
    bool wholeBehind = true;
};

struct WaylandBuffers::Wayland {
    const Client* c = nullptr;
    SDL_Window* window = nullptr;
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    wl_event_queue* queue = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    Buffer buffers[2];
    Buffer* drawing = nullptr;  // handed out by next()
    Buffer* shown = nullptr;    // last given to the compositor

    ~Wayland() {
        for (Buffer& b : buffers) drop(b);
        if (shm) c->destroyProxy(proxy(shm));
        if (registry) c->destroyProxy(proxy(registry));
        if (display) c->flush(display);
        if (queue) c->destroyQueue(queue);
    }

    void drop(Buffer& b) {
        if (b.surface) SDL_FreeSurface(b.surface);
        if (b.buffer) c->marshal(proxy(b.buffer), WL_BUFFER_DESTROY, nullptr, c->version(proxy(b.buffer)), WL_MARSHAL_FLAG_DESTROY);
        if (b.pool) c->marshal(proxy(b.pool), WL_SHM_POOL_DESTROY, nullptr, c->version(proxy(b.pool)), WL_MARSHAL_FLAG_DESTROY);
        if (b.pixels != MAP_FAILED) munmap(b.pixels, b.bytes);
        if (b.fd >= 0) close(b.fd);
        b = Buffer{};
    }

    static void onRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

    // A buffer of w x h pixels in memory the compositor maps too.
    bool make(Buffer& b, int w, int h) {
        drop(b);
        const int stride = w * 4;
        b.bytes = size_t(stride) * size_t(h);
        b.fd = memfd_create("brindlecap-window", MFD_CLOEXEC);
        if (b.fd < 0 || ftruncate(b.fd, off_t(b.bytes)) != 0) return false;
        b.pixels = mmap(nullptr, b.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, b.fd, 0);
        if (b.pixels == MAP_FAILED) return false;
        b.pool = reinterpret_cast<wl_shm_pool*>(c->marshal(proxy(shm), WL_SHM_CREATE_POOL, c->poolInterface,
                                                           c->version(proxy(shm)), 0, nullptr, b.fd, int32_t(b.bytes)));
        if (!b.pool) return false;
        b.buffer = reinterpret_cast<wl_buffer*>(c->marshal(proxy(b.pool), WL_SHM_POOL_CREATE_BUFFER, c->bufferInterface,
                                                           c->version(proxy(b.pool)), 0, nullptr, 0, w, h, stride,
                                                           uint32_t(WL_SHM_FORMAT_XRGB8888)));
        if (!b.buffer) return false;
        static const wl_buffer_listener listener{onRelease};
        c->addListener(proxy(b.buffer), reinterpret_cast<void (**)(void)>(const_cast<wl_buffer_listener*>(&listener)), &b);
        // XRGB8888 is SDL's RGB888: the window's pixels as they lie in memory.
        b.surface = SDL_CreateRGBSurfaceWithFormatFrom(b.pixels, w, h, 32, stride, SDL_PIXELFORMAT_RGB888);
        return b.surface != nullptr;
    }

    // Releases already on the socket are read, then handed to their buffers.
    void settle() {
        if (c->prepareRead(display, queue) == 0) {
            pollfd p{c->fd(display), POLLIN, 0};
            if (poll(&p, 1, 0) == 1) c->readEvents(display);
            else c->cancelRead(display);
        }
        c->dispatchPending(display, queue);
    }
};

namespace {

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* wl = static_cast<WaylandBuffers::Wayland*>(data);
    if (wl->shm || std::strcmp(interface, "wl_shm") != 0) return;
    wl->shm = reinterpret_cast<wl_shm*>(wl->c->marshal(proxy(registry), WL_REGISTRY_BIND, wl->c->shmInterface, 1u, 0,
                                                       name, wl->c->shmInterface->name, 1u, nullptr));
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

}  // namespace

std::unique_ptr<WaylandBuffers> WaylandBuffers::create(SDL_Window* window) {
    auto wl = std::make_unique<Wayland>();
    wl->window = window;
    if (!waylandOf(window, wl->display, wl->surface) || !(wl->c = client())) return nullptr;
    const Client* c = wl->c;
    // Damage in buffer pixels, whatever the scale; a compositor too old
    // for that keeps SDL's own way.
    if (c->version(proxy(wl->surface)) < WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) return nullptr;
    // A queue of its own: SDL dispatches its queue with handlers that do
    // not know these objects.
    wl->queue = c->createQueue(wl->display);
    if (!wl->queue) return nullptr;
    void* display = c->createWrapper(wl->display);
    if (!display) return nullptr;
    c->setQueue(proxy(display), wl->queue);
    wl->registry = reinterpret_cast<wl_registry*>(c->marshal(proxy(display), WL_DISPLAY_GET_REGISTRY, c->registryInterface,
                                                             c->version(proxy(display)), 0, nullptr));
    c->destroyWrapper(display);
    if (!wl->registry) return nullptr;
    static const wl_registry_listener listener{onGlobal, onGlobalRemove};
    c->addListener(proxy(wl->registry), reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&listener)),
                   wl.get());
    if (c->roundtrip(wl->display, wl->queue) < 0 || !wl->shm) return nullptr;
    return std::unique_ptr<WaylandBuffers>(new WaylandBuffers(std::move(wl)));
}

WaylandBuffers::WaylandBuffers(std::unique_ptr<Wayland> wayland) : wl_(std::move(wayland)) {}

WaylandBuffers::~WaylandBuffers() = default;

SDL_Surface* WaylandBuffers::next() {
    Wayland& wl = *wl_;
    wl.settle();
    Buffer* b = nullptr;
    for (Buffer& candidate : wl.buffers)
        if (!candidate.busy && &candidate != wl.shown) b = &candidate;
    // The one shown last may be drawn on again once it is back.
    if (!b && wl.shown && !wl.shown->busy) b = wl.shown;
    if (!b) return nullptr;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(wl.window, &w, &h);
    if (w <= 0 || h <= 0) return nullptr;
    if (!b->surface || b->surface->w != w || b->surface->h != h) {
        if (!wl.make(*b, w, h)) {
            wl.drop(*b);
            return nullptr;
        }
    }
    // Brought up to the picture shown last; a picture of another size is
    // drawn whole anyway.
    const Buffer* from = wl.shown;
    if (from && from != b && from->surface->w == w && from->surface->h == h) {
        if (b->wholeBehind) {
            std::memcpy(b->pixels, from->pixels, b->bytes);
        } else {
            for (const SDL_Rect& r : b->behind) {
                SDL_Rect in = r;
                SDL_BlitSurface(from->surface, &in, b->surface, &in);
            }
        }
    }
    b->behind.clear();
    b->wholeBehind = false;
    wl.drawing = b;
    return b->surface;
}

void WaylandBuffers::show(const SDL_Rect* rects, int count) {
    Wayland& wl = *wl_;
    Buffer* b = wl.drawing;
    if (!b) return;
    wl.drawing = nullptr;
    const Client* c = wl.c;
    wl_proxy* surface = proxy(wl.surface);
    const uint32_t version = c->version(surface);
    c->marshal(surface, WL_SURFACE_ATTACH, nullptr, version, 0, b->buffer, 0, 0);
    const SDL_Rect whole{0, 0, b->surface->w, b->surface->h};
    if (count <= 0) {
        rects = &whole;
        count = 1;
    }
    for (Buffer& other : wl.buffers) {
        if (&other == b) continue;
        if (count == 1 && rects[0].w == whole.w && rects[0].h == whole.h) other.wholeBehind = true;
        else if (!other.wholeBehind) other.behind.insert(other.behind.end(), rects, rects + count);
        // Long unused, it is brought up whole.
        if (other.behind.size() > kMostBehind) other.wholeBehind = true;
    }
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        c->marshal(surface, WL_SURFACE_DAMAGE_BUFFER, nullptr, version, 0, r.x, r.y, r.w, r.h);
    }
    c->marshal(surface, WL_SURFACE_COMMIT, nullptr, version, 0);
    b->busy = true;
    wl.shown = b;
    c->flush(wl.display);
}

void WaylandBuffers::settle() { wl_->settle(); }

void WaylandBuffers::giveBackGl() {
    // SDL keeps a count of its loads: this undoes only the window's own.
    if ((SDL_GetWindowFlags(wl_->window) & SDL_WINDOW_OPENGL) && !SDL_GL_GetCurrentContext()) SDL_GL_UnloadLibrary();
}

bool waylandConnectionBroken(SDL_Window* window) {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    const Client* c = client();
    return c && waylandOf(window, display, surface) && c->error(display) != 0;
}

#else

struct WaylandBuffers::Wayland {};
std::unique_ptr<WaylandBuffers> WaylandBuffers::create(SDL_Window*) { return nullptr; }
WaylandBuffers::WaylandBuffers(std::unique_ptr<Wayland> wayland) : wl_(std::move(wayland)) {}
WaylandBuffers::~WaylandBuffers() = default;
SDL_Surface* WaylandBuffers::next() { return nullptr; }
void WaylandBuffers::show(const SDL_Rect*, int) {}
void WaylandBuffers::settle() {}
void WaylandBuffers::giveBackGl() {}
bool waylandConnectionBroken(SDL_Window*) { return false; }

#endif

}  // namespace engine::backend
