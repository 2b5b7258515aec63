// The soak's child: the real game, headless, writing records, switches and
// reminder commits through the game's own paths until it is killed. It
// prints "begin NAME I" before each write and "done NAME I" once it returned.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "child_boot.h"
#include "scenes/NotificationOption.h"
#include "soak_writes.h"
#include "util/SaveData.h"

namespace {

void say(const char* what, const char* name, long i) {
    std::printf("%s %s %ld\n", what, name, i);
    std::fflush(stdout);
}

int intAt(const char* key, long i) { return std::atoi(soak::valueAt(key, i).c_str()); }

void writeAll(long i) {
    say("begin", "order", i);
    SaveData::saveInt(kKeyOBestLevel, intAt(kKeyOBestLevel, i));
    say("done", "order", i);
    say("begin", "position", i);
    SaveData::saveInt(kKeyPBestTime, intAt(kKeyPBestTime, i));
    say("done", "position", i);
    say("begin", "matrix", i);
    SaveData::saveInt(kKeyMBestScore, intAt(kKeyMBestScore, i));
    say("done", "matrix", i);
    say("begin", "bgm", i);
    SaveData::saveBool(kKeyPlayBgm, soak::valueAt(kKeyPlayBgm, i) == "1");
    say("done", "bgm", i);
    say("begin", "se", i);
    SaveData::saveBool(kKeyPlaySe, soak::valueAt(kKeyPlaySe, i) == "1");
    say("done", "se", i);
    say("begin", "commit", i);
    NotificationOption::startCommitWorker(soak::weekFlags(i), intAt(kKeyNotificationHour, i),
                                          intAt(kKeyNotificationMinute, i));
    NotificationOption::waitForCommitWorkers();
    say("done", "commit", i);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: soak_child DATA_DIR FIRST_ITERATION ITERATIONS\n");
        return 2;
    }
    const long first = std::atol(argv[2]);
    const long count = std::atol(argv[3]);
    if (!childboot::boot(argv[1])) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (long i = first; i < first + count; ++i) {
        writeAll(i);
        childboot::frame();
    }
    childboot::shutdown();
    return 0;
}
