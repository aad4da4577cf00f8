#pragma once
// Internal to engine/scene. Field values of plain types (true/false, numbers, text, enums,
// vectors, rotations, colours and lists of them) are kept in a compiled plan as the member's
// own type, read once off the fast parser's tape: a load then copies them in, and neither the
// compile nor the load builds or reads a Json for them. Only the common written form is read
// here; anything else goes to the field's codec, which reads the rest and words the faults.
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace simdjson::dom {
class element;
}

namespace Engine {

template <class M>
struct IsPlainValue
    : std::bool_constant<std::is_integral_v<M> || std::is_same_v<M, float> || std::is_same_v<M, double> ||
                         std::is_enum_v<M> || std::is_same_v<M, std::string> ||
                         std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3> || std::is_same_v<M, Vec4> ||
                         std::is_same_v<M, Quat> || std::is_same_v<M, Color>> {};
template <class T>
struct IsPlainValue<std::vector<T>> : std::bool_constant<IsPlainValue<T>::value && !std::is_same_v<T, bool>> {};

namespace detail {

// Values of any type, placed one after another in blocks that are never moved, so a plan can
// point at them; destroyed with the arena.
class ValueArena {
public:
    ValueArena() = default;
    ValueArena(const ValueArena&) = delete;
    ValueArena& operator=(const ValueArena&) = delete;
    ~ValueArena() {
        for (size_t i = destructors_.size(); i-- > 0;) destructors_[i].destroy(destructors_[i].value);
    }

    template <class M>
    const M* Make(M&& value) {
        static_assert(alignof(M) <= alignof(std::max_align_t));
        M* made = new (Allocate(sizeof(M), alignof(M))) M(std::move(value));
        if constexpr (!std::is_trivially_destructible_v<M>) {
            destructors_.push_back({made, [](void* p) { static_cast<M*>(p)->~M(); }});
        }
        return made;
    }

private:
    void* Allocate(size_t size, size_t align);
    struct Destructor {
        void* value;
        void (*destroy)(void*);
    };
    std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
    size_t used_ = 0, capacity_ = 0;
    std::vector<Destructor> destructors_;
};

using TapeValue = simdjson::dom::element;

// Each gives false for any form but the common one, leaving `out` as it was.
bool TapeBool(const TapeValue& v, bool& out);
bool TapeSigned(const TapeValue& v, long long min, long long max, long long& out);
bool TapeUnsigned(const TapeValue& v, unsigned long long max, unsigned long long& out);
bool TapeFloat(const TapeValue& v, float& out);
bool TapeDouble(const TapeValue& v, double& out);
bool TapeString(const TapeValue& v, std::string& out);
// A member of a registered enum by name.
bool TapeEnum(const TapeValue& v, std::type_index type, long long& out);
// A list of minCount to maxCount numbers.
bool TapeFloats(const TapeValue& v, float* out, size_t minCount, size_t maxCount, size_t& count);
bool TapeColor(const TapeValue& v, Color& out);
// Calls each(state, item) for every item of a list, while it gives true.
bool TapeEach(const TapeValue& v, void* state, bool (*each)(void* state, const TapeValue& item));

template <class M, class Enable = void>
struct PlainTape;

template <>
struct PlainTape<bool> {
    static bool Read(const TapeValue& v, bool& out) { return TapeBool(v, out); }
};

template <class T>
struct PlainTape<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const TapeValue& v, T& out) {
        using Limits = std::numeric_limits<T>;
        if constexpr (std::is_signed_v<T>) {
            long long x = 0;
            if (!TapeSigned(v, Limits::min(), Limits::max(), x)) return false;
            out = static_cast<T>(x);
        } else {
            unsigned long long x = 0;
            if (!TapeUnsigned(v, Limits::max(), x)) return false;
            out = static_cast<T>(x);
        }
        return true;
    }
};

template <>
struct PlainTape<float> {
    static bool Read(const TapeValue& v, float& out) { return TapeFloat(v, out); }
};
template <>
struct PlainTape<double> {
    static bool Read(const TapeValue& v, double& out) { return TapeDouble(v, out); }
};
template <>
struct PlainTape<std::string> {
    static bool Read(const TapeValue& v, std::string& out) { return TapeString(v, out); }
};

template <class E>
struct PlainTape<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const TapeValue& v, E& out) {
        long long x = 0;
        if (!TapeEnum(v, typeid(E), x)) return false;
        out = static_cast<E>(x);
        return true;
    }
};

template <>
struct PlainTape<Vec2> {
    static bool Read(const TapeValue& v, Vec2& out) {
        float f[2] = {0, 0};
        size_t n = 0;
        if (!TapeFloats(v, f, 2, 2, n)) return false;
        out = {f[0], f[1]};
        return true;
    }
};
template <>
struct PlainTape<Vec3> {
    static bool Read(const TapeValue& v, Vec3& out) {
        float f[3] = {0, 0, 0};
        size_t n = 0;
        if (!TapeFloats(v, f, 2, 3, n)) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }
};
template <>
struct PlainTape<Vec4> {
    static bool Read(const TapeValue& v, Vec4& out) {
        float f[4] = {0, 0, 0, 0};
        size_t n = 0;
        if (!TapeFloats(v, f, 4, 4, n)) return false;
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
};
template <>
struct PlainTape<Quat> {
    static bool Read(const TapeValue& v, Quat& out) {
        float f[4] = {0, 0, 0, 1};
        size_t n = 0;
        if (!TapeFloats(v, f, 3, 4, n)) return false;
        out = n == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.Normalized();
        return true;
    }
};
template <>
struct PlainTape<Color> {
    static bool Read(const TapeValue& v, Color& out) { return TapeColor(v, out); }
};

template <class T>
struct PlainTape<std::vector<T>> {
    static bool Read(const TapeValue& v, std::vector<T>& out) {
        std::vector<T> items;
        bool ok = TapeEach(v, &items, [](void* state, const TapeValue& item) {
            T value{};
            if (!PlainTape<T>::Read(item, value)) return false;
            static_cast<std::vector<T>*>(state)->push_back(std::move(value));
            return true;
        });
        if (ok) out = std::move(items);
        return ok;
    }
};

// The value read into `arena`, or null when it is not in the common form.
template <class M>
const void* ReadPlainTape(const TapeValue& v, ValueArena& arena) {
    M value{};
    if (!PlainTape<M>::Read(v, value)) return nullptr;
    return arena.Make(std::move(value));
}

}  // namespace detail
}  // namespace Engine
