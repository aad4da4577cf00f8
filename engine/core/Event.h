#pragma once
// Multicast callback lists. Adding appends (duplicates allowed); removing takes out the last
// equal entry; a raise calls the entries in order on the list as it was when the raise began,
// so callbacks may add or remove entries (even themselves) safely. Two callbacks are equal
// when their receiver and operation are equal.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Identity of a callback: who receives it and which operation runs.
struct CallbackKey {
    const void* receiver = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> operation{};
    bool operator==(const CallbackKey&) const = default;

    template <class Op>
    static CallbackKey Of(const void* receiver, Op op) {
        static_assert(sizeof(Op) <= sizeof(std::array<unsigned char, 2 * sizeof(void*)>));
        CallbackKey k;
        k.receiver = receiver;
        std::memcpy(k.operation.data(), &op, sizeof(Op));
        return k;
    }
    // For operations known by name (designer-wired actions): equal names compare equal.
    static CallbackKey Named(const void* receiver, std::string_view name) {
        CallbackKey k;
        k.receiver = receiver;
        size_t h = std::hash<std::string_view>{}(name);
        std::memcpy(k.operation.data(), &h, sizeof(h));
        k.operation.back() = 0xA5;  // never equal to a function pointer's bytes by accident
        return k;
    }
};

template <class... Args>
class Event {
public:
    using Function = std::function<void(Args...)>;

    template <class R>
    void Add(R* receiver, void (R::*op)(Args...)) {
        Append({CallbackKey::Of(receiver, op), [receiver, op](Args... a) { (receiver->*op)(a...); }});
    }
    void Add(void (*fn)(Args...)) { Append({CallbackKey::Of(nullptr, fn), fn}); }
    // A callable identified by receiver and a name; Remove with the same pair.
    void Add(const void* receiver, std::string_view name, Function fn) {
        Append({CallbackKey::Named(receiver, name), std::move(fn)});
    }

    template <class R>
    bool Remove(R* receiver, void (R::*op)(Args...)) {
        return RemoveKey(CallbackKey::Of(receiver, op));
    }
    bool Remove(void (*fn)(Args...)) { return RemoveKey(CallbackKey::Of(nullptr, fn)); }
    bool Remove(const void* receiver, std::string_view name) {
        return RemoveKey(CallbackKey::Named(receiver, name));
    }
    // Drops every entry of this receiver (used when a receiver goes away).
    void RemoveReceiver(const void* receiver) {
        if (!entries_) return;
        auto next = std::make_shared<List>(*entries_);
        std::erase_if(*next, [&](const Entry& e) { return e.key.receiver == receiver; });
        entries_ = std::move(next);
    }
    void Clear() { entries_.reset(); }

    void Raise(Args... args) const {
        // Holding the snapshot keeps it alive even if a callback replaces the list.
        std::shared_ptr<const List> snapshot = entries_;
        if (!snapshot) return;
        for (const Entry& e : *snapshot) e.fn(args...);
    }
    void operator()(Args... args) const { Raise(args...); }

    size_t Count() const { return entries_ ? entries_->size() : 0; }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        CallbackKey key;
        Function fn;
    };
    using List = std::vector<Entry>;

    // Copy-on-write: a raise in progress keeps iterating the list it started with.
    void Append(Entry e) {
        auto next = entries_ ? std::make_shared<List>(*entries_) : std::make_shared<List>();
        next->push_back(std::move(e));
        entries_ = std::move(next);
    }
    bool RemoveKey(const CallbackKey& key) {
        if (!entries_) return false;
        for (size_t i = entries_->size(); i-- > 0;) {
            if ((*entries_)[i].key == key) {
                auto next = std::make_shared<List>(*entries_);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                entries_ = next->empty() ? nullptr : std::move(next);
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<const List> entries_;
};

}  // namespace Engine
