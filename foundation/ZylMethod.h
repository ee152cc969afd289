#pragma once
// Method pointers that can be compared: an event handler is an object and one of its
// member functions, so the same handler can be found again in a list and removed.

#include <QByteArray>
#include <QList>

#include <QString>

#include <cxxabi.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <typeinfo>

template <class... Args>
class ZylMethod {
public:
    ZylMethod() = default;
    template <class T>
    ZylMethod(T* instance, void (T::*method)(Args...))
        : instance_(instance),
          owner_(&typeid(T)),
          type_(&typeid(method)),
          code_(reinterpret_cast<const char*>(&method), sizeof(method)),
          call_([instance, method](Args... args) { (instance->*method)(std::forward<Args>(args)...); }) {}

    void operator()(Args... args) const { call_(std::forward<Args>(args)...); }
    explicit operator bool() const { return bool(call_); }

    // The class whose member the handler is, for diagnostics.
    QString ownerName() const {
        if (!owner_)
            return {};
        int status = 0;
        char* name = abi::__cxa_demangle(owner_->name(), nullptr, nullptr, &status);
        const QString result = QString::fromLatin1(status == 0 ? name : owner_->name());
        std::free(name);
        return result;
    }

    friend bool operator==(const ZylMethod& a, const ZylMethod& b) {
        return a.instance_ == b.instance_ && (a.type_ == b.type_ || (a.type_ && b.type_ && *a.type_ == *b.type_))
               && a.code_ == b.code_;
    }

private:
    const void* instance_ = nullptr;
    const std::type_info* owner_ = nullptr;
    const std::type_info* type_ = nullptr;
    QByteArray code_;   // the member pointer's bytes
    std::function<void(Args...)> call_;
};

// Handlers in order of registration, each at most once.
template <class... Args>
class ZylMethodList {
public:
    using Method = ZylMethod<Args...>;

    // Appends the handler unless it is already there.
    void add(const Method& method) {
        if (!entries_.contains(method))
            entries_.append(method);
    }
    // Removes every entry equal to the handler.
    void remove(const Method& method) {
        for (qsizetype i = entries_.size() - 1; i >= 0; --i)
            if (entries_[i] == method)
                entries_.removeAt(i);
    }
    // Calls every handler in list order; handlers may add or remove handlers meanwhile.
    void notify(Args... args) const {
        const QList<Method> current = entries_;
        for (const Method& method : current)
            method(args...);
    }
    qsizetype count() const { return entries_.size(); }
    const QList<Method>& entries() const { return entries_; }

private:
    QList<Method> entries_;
};
