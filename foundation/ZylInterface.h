#pragma once
// The one interface mechanism of the program: every interface has a GUID constant
// (`IID`), every object answers `queryInterface`, and every counted reference is a
// `zyl::Ref`. Objects owned by a parent (components, frames, data modules) derive
// from `zyl::OwnedInterfacedObject` and are not freed by their references.

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace zyl {

struct Guid {
    uint32_t d1 = 0;
    uint16_t d2 = 0, d3 = 0;
    uint8_t d4[8] = {};

    // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" at compile time.
    static consteval Guid parse(const char* s) {
        Guid g;
        int i = (s[0] == '{') ? 1 : 0;
        auto hex = [](char c) -> unsigned {
            if (c >= '0' && c <= '9') return unsigned(c - '0');
            if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
            if (c >= 'A' && c <= 'F') return unsigned(c - 'A' + 10);
            throw "not a hex digit in GUID";
        };
        auto read = [&](int digits) -> uint64_t {
            uint64_t v = 0;
            for (int k = 0; k < digits; ++k) v = (v << 4) | hex(s[i++]);
            return v;
        };
        auto dash = [&]() { if (s[i++] != '-') throw "GUID without dash"; };
        g.d1 = uint32_t(read(8)); dash();
        g.d2 = uint16_t(read(4)); dash();
        g.d3 = uint16_t(read(4)); dash();
        g.d4[0] = uint8_t(read(2)); g.d4[1] = uint8_t(read(2)); dash();
        for (int k = 2; k < 8; ++k) g.d4[k] = uint8_t(read(2));
        return g;
    }

    friend constexpr bool operator==(const Guid& a, const Guid& b) {
        if (a.d1 != b.d1 || a.d2 != b.d2 || a.d3 != b.d3) return false;
        for (int k = 0; k < 8; ++k)
            if (a.d4[k] != b.d4[k]) return false;
        return true;
    }
};

// Declares the GUID of an interface inside its class body.
#define ZYL_INTERFACE_ID(text) static constexpr ::zyl::Guid IID = ::zyl::Guid::parse(text);

class IUnknown {
public:
    ZYL_INTERFACE_ID("{00000000-0000-0000-C000-000000000046}")
    // Sets *out to the interface asked for (counted) and answers true, or answers false.
    virtual bool queryInterface(const Guid& iid, void** out) = 0;
    virtual int addRef() = 0;
    virtual int release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// The one smart pointer for interface references.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) { if (p_) p_->addRef(); }
    Ref(const Ref& o) : p_(o.p_) { if (p_) p_->addRef(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : p_(o.get()) { if (p_) p_->addRef(); }
    ~Ref() { if (p_) p_->release(); }

    Ref& operator=(Ref o) noexcept { std::swap(p_, o.p_); return *this; }

    // Takes over a reference that is already counted (as queryInterface hands out).
    static Ref adopt(T* p) { Ref r; r.p_ = p; return r; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { Ref().swap(*this); }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }
    friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// Asks an object for an interface; empty when it has none.
template <class T, class From>
Ref<T> queryInterface(From* obj) {
    if (!obj) return {};
    void* out = nullptr;
    if (!obj->queryInterface(T::IID, &out)) return {};
    return Ref<T>::adopt(static_cast<T*>(out));
}
template <class T, class From>
Ref<T> queryInterface(const Ref<From>& obj) { return queryInterface<T>(obj.get()); }

// Whether an object has an interface.
template <class T, class From>
bool supports(From* obj) { return bool(queryInterface<T>(obj)); }

// For use inside queryInterface: answers for each listed interface (and the base
// interfaces they derive from, when listed as well). Every interface derives
// `public virtual zyl::IUnknown`, so an object has one count whatever it implements.
template <class... Is, class Self>
bool answerInterfaces(Self* self, const Guid& iid, void** out) {
    bool found = false;
    ((!found && iid == Is::IID ? (*out = static_cast<Is*>(self), found = true) : false), ...);
    if (found) self->addRef();
    return found;
}

// Base of counted objects: freed when the last reference goes.
class InterfacedObject : public virtual IUnknown {
public:
    int addRef() override { return ++refs_; }
    int release() override {
        const int n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    bool queryInterface(const Guid& iid, void** out) override {
        if (iid == IUnknown::IID) { *out = static_cast<IUnknown*>(this); addRef(); return true; }
        return false;
    }
    int refCount() const { return refs_; }

protected:
    InterfacedObject() = default;
    ~InterfacedObject() override = default;

private:
    std::atomic<int> refs_{0};
};

// Base of objects whose owner frees them: references never free them.
class OwnedInterfacedObject : public virtual IUnknown {
public:
    int addRef() override { return -1; }
    int release() override { return -1; }
    bool queryInterface(const Guid& iid, void** out) override {
        if (iid == IUnknown::IID) { *out = static_cast<IUnknown*>(this); return true; }
        return false;
    }

protected:
    OwnedInterfacedObject() = default;
    ~OwnedInterfacedObject() override = default;
};

} // namespace zyl
