#pragma once
// Multicast callback lists. Adding appends (duplicates allowed); removing takes out the last
// equal entry; a raise calls the entries in order on the list as it was when the raise began,
// so callbacks may add or remove entries (even themselves) safely. Two callbacks are equal
// when their receiver and operation are equal. A receiver that is an engine Object is held by
// its generational id as well: once it has been destroyed its entries are skipped, never
// called, and dropped from the list, so a subscriber that forgot to unsubscribe cannot dangle.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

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
        Append({CallbackKey::Of(receiver, op), LifetimeOf(receiver), [receiver, op](Args... a) { (receiver->*op)(a...); }});
    }
    void Add(void (*fn)(Args...)) { Append({CallbackKey::Of(nullptr, fn), {}, fn}); }
    // A callable identified by receiver and a name; Remove with the same pair. When the
    // receiver is an Object, the callable is dropped with it.
    template <class R>
    void Add(const R* receiver, std::string_view name, Function fn) {
        Append({CallbackKey::Named(receiver, name), LifetimeOf(receiver), std::move(fn)});
    }
    void Add(const void* receiver, std::string_view name, Function fn) {
        Append({CallbackKey::Named(receiver, name), {}, std::move(fn)});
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
        std::erase_if(next->items, [&](const Entry& e) { return e.key.receiver == receiver; });
        next->hasDead = false;
        entries_ = next->items.empty() ? nullptr : std::move(next);
    }
    void Clear() { entries_.reset(); }

    void Raise(Args... args) const {
        if (entries_ && entries_->hasDead) DropDead();
        // Holding the snapshot keeps it alive even if a callback replaces the list; nothing
        // after the loop touches this event, which a callback may have destroyed.
        std::shared_ptr<const List> snapshot = entries_;
        if (!snapshot) return;
        for (const Entry& e : snapshot->items) {
            if (e.Dead()) {
                snapshot->hasDead = true;  // dropped at the next raise
                continue;
            }
            e.fn(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

    // Entries whose receiver still exists.
    size_t Count() const {
        if (!entries_) return 0;
        size_t n = 0;
        for (const Entry& e : entries_->items) n += e.Dead() ? 0 : 1;
        return n;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        CallbackKey key;
        ObjectId lifetime;  // the receiver's id when it is an Object, else null (never dies)
        Function fn;
        bool Dead() const { return !lifetime.isNull() && !Object::IsAlive(lifetime); }
    };
    struct List {
        std::vector<Entry> items;
        mutable bool hasDead = false;  // a raise met a destroyed receiver
    };

    template <class R>
    static ObjectId LifetimeOf(const R* receiver) {
        if constexpr (std::is_base_of_v<Object, R>) {
            return receiver ? static_cast<const Object*>(receiver)->Id() : ObjectId{};
        } else {
            return {};
        }
    }

    // Copy-on-write: a raise in progress keeps iterating the list it started with.
    void Append(Entry e) {
        auto next = entries_ ? std::make_shared<List>(*entries_) : std::make_shared<List>();
        next->items.push_back(std::move(e));
        entries_ = std::move(next);
    }
    bool RemoveKey(const CallbackKey& key) {
        if (!entries_) return false;
        const auto& items = entries_->items;
        for (size_t i = items.size(); i-- > 0;) {
            // A destroyed receiver's address may belong to a new one now: its entries are not equal.
            if (items[i].key == key && !items[i].Dead()) {
                auto next = std::make_shared<List>(*entries_);
                next->items.erase(next->items.begin() + static_cast<std::ptrdiff_t>(i));
                entries_ = next->items.empty() ? nullptr : std::move(next);
                return true;
            }
        }
        return false;
    }
    void DropDead() const {
        auto next = std::make_shared<List>();
        for (const Entry& e : entries_->items) {
            if (!e.Dead()) next->items.push_back(e);
        }
        entries_ = next->items.empty() ? nullptr : std::move(next);
    }

    // Mutable so that a raise can drop the entries of destroyed receivers.
    mutable std::shared_ptr<const List> entries_;
};

}  // namespace Engine
