#pragma once
// Base of everything that can be destroyed and referred to weakly.
// A Ref<T> reads as empty once its object is gone; it is the only
// "does it still exist" test the game uses.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <unordered_map>

namespace eng {

class Object {
public:
    Object();
    // A copy is a new object: new id, its own lifetime.
    Object(const Object&);
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    int GetInstanceID() const { return id_; }
    const std::shared_ptr<char>& LifeToken() const { return life_; }

private:
    std::shared_ptr<char> life_;
    int id_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = static_cast<const Object*>(p)->LifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.ptr_), life_(o.life_) {}

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return !life_.expired() && ptr_ != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { ptr_ = nullptr; life_.reset(); }

    // The raw target even when destroyed; only for identity (remapping a copy).
    T* unsafe_ptr() const { return ptr_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    template <class U> friend class Ref;
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

// Template object -> its copy, used to re-point references inside a copy.
using RemapTable = std::unordered_map<const Object*, Object*>;

}  // namespace eng
