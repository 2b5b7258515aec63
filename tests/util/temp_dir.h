// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes. (The browser build's getpid() is
// the same in every process, hence the random part.)
#pragma once

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("util_tests_" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}()) + "_" +
                 std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};
