// Intrusive reference counting for engine objects, a smart pointer over it,
// and the autorelease pool the director drains after every frame.
//
// Convention: T::create(...) returns a raw pointer that is already in the
// autorelease pool (count 1, released at the end of the frame unless
// something retained it). Adding a node to a parent retains it.
#pragma once

#include <atomic>
#include <new>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++count_; }
    // Deletes the object when the count reaches zero.
    void release();
    // Hands one reference to the current autorelease pool.
    Ref* autorelease();
    int referenceCount() const { return count_.load(); }

private:
    // Atomic so an HTTP worker may hold a request's target safely.
    std::atomic<int> count_{1};
};

class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void add(Ref* object);
    // Releases every object added since the last drain.
    void drain();
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;  // kept to reuse its storage every frame
    bool inDrain_ = false;
};

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) { std::swap(p_, o.p_); return *this; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// Runs init(args...) on a freshly allocated object and returns it
// autoreleased; deletes it and returns nullptr when allocation or init()
// failed. Classes with protected constructors allocate inside their own
// create() and hand the object here.
template <class T, class... Args>
T* initAutoreleased(T* object, Args&&... args) {
    if (!object) return nullptr;
    if (!object->init(std::forward<Args>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// Allocates a T, runs its init(args...) and returns it autoreleased,
// or nullptr when init() fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    return initAutoreleased(new (std::nothrow) T(), std::forward<Args>(args)...);
}

}  // namespace engine
