// The baseline for the idle figures: the least an SDL program does to keep
// one still picture on screen, presenting it once per frame at 60 frames a
// second (vsync asked for; a sleep where the driver does not wait). After
// the seconds given (default 5) it prints its CPU time and presents per
// wall second as the game's bench hook does, and exits. Like the hook, it
// prints "bench: measuring" when its span starts.
#include <SDL2/SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "minimal_idle: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "minimal_idle: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    const Uint64 hz = SDL_GetPerformanceFrequency(), frame = hz / 60;
    Uint64 next = SDL_GetPerformanceCounter();
    // The first second is left out, as the game's is.
    const Uint64 measureFrom = next + hz, end = measureFrom + Uint64(seconds * double(hz));
    double cpuFrom = 0;
    long presents = 0;
    for (bool open = true; open;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) open = false;
        SDL_SetRenderDrawColor(renderer, 30, 60, 90, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        Uint64 now = SDL_GetPerformanceCounter();
        if (now >= measureFrom) {
            if (presents++ == 0) {
                cpuFrom = cpuSeconds();
                std::printf("bench: measuring\n");
                std::fflush(stdout);
            }
            if (now >= end) break;
        }
        next += frame;
        now = SDL_GetPerformanceCounter();
        if (next > now) SDL_Delay(Uint32((next - now) * 1000 / hz));
        else next = now;
    }
    std::printf("bench: minimal cpu_per_s %.4f presents_per_s %.2f\n", (cpuSeconds() - cpuFrom) / seconds,
                double(presents - 1) / seconds);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
