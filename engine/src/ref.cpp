// Reference counting and the per-frame autorelease pool.
#include "engine/check.h"
#include "engine/ref.h"

#include <cassert>

namespace engine {

void Ref::release() {
    int before = count_.fetch_sub(1);
    ENGINE_CHECK(before > 0, "Ref::release on an object with no references: a retain is missing or release was called twice");
    if (before == 1) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::drain() {
    // A destructor may autorelease more objects; keep going until none are
    // left. A drain started from such a destructor leaves the work to the outer one.
    if (inDrain_) return;
    inDrain_ = true;
    while (!objects_.empty()) {
        draining_.swap(objects_);
        for (Ref* object : draining_) object->release();
        draining_.clear();
    }
    inDrain_ = false;
}

}  // namespace engine
