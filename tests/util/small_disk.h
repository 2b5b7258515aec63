// A real, tiny tmpfs for the cases a full disk decides. Mounting needs root
// and a kernel that lets this process mount; without them whyNot() says so
// (for GTEST_SKIP). fill() takes every byte that is left.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

class SmallDisk {
public:
    explicit SmallDisk(const char* size = "64k") {
        std::string pattern = (std::filesystem::temp_directory_path() / "brindle-disk-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            why_ = "cannot make a mount point";
            return;
        }
        path_ = pattern;
#ifdef __EMSCRIPTEN__
        // The browser build's libc has no mount(); its files are in memory.
        why_ = "the browser build cannot mount a tmpfs";
        return;
#else
        if (::geteuid() != 0) {
            why_ = "mounting a small tmpfs needs root";
            return;
        }
        const std::string options = std::string("size=") + size + ",mode=0755";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
#endif
    }
    ~SmallDisk() {
#ifndef __EMSCRIPTEN__
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
#endif
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::string& whyNot() const { return why_; }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Fills the disk to its last byte with a file of its own.
    void fill() {
        const int fd = ::open(file("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        static const char block[4096] = {};
        for (size_t chunk : {sizeof block, size_t{1}})
            while (::write(fd, block, chunk) == ssize_t(chunk)) {
            }
        ::close(fd);
    }
    void makeRoom() { ::unlink(file("filler").c_str()); }

private:
    std::string path_, why_;
    bool mounted_ = false;
};
