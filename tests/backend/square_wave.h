// A sound the audio cases can measure: a mono 8-bit WAV of a square wave.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

inline void writeWav(const std::filesystem::path& path, int ms) {
    const uint32_t rate = 22050, samples = rate * uint32_t(ms) / 1000;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + samples);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(samples);
    for (uint32_t i = 0; i < samples; ++i) out.put(char((i / 25) % 2 ? 200 : 56));
}
