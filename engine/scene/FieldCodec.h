/*
 * Maps C++ field types to JSON and back by choosing a FieldCodec specialisation at compile time,
 * each with a Label, a Read and a Write. Codecs for lists and registered structs call the codecs
 * of their elements and fields, so nested values are handled by recursion. StructBuilder wraps a
 * member's codec in closures over void pointers, which lets the struct tables hold fields of
 * different types side by side; DescribeStruct fills such a table and registers it. The primary
 * template later finds that table by type, so a struct must be registered before it is read or
 * written.
 */
#pragma once
// Reading field values from scene JSON and writing them back. Every codec reports what it
// expected through the ReadContext, which adds where (file, object, component, field).
//
// Value forms: bool, numbers, strings; enums by member name (or number); Vec2/Vec3 as [x, y(, z)];
// Quat as Euler degrees [x, y, z] or [x, y, z, w]; Color as [r, g, b(, a)] or "#rrggbb(aa)";
// lists as arrays; registered plain structs as objects; references as null or
// {"ref": "<object id>"} with an optional "component": "<type name>"; action lists as arrays of
// {"target": <reference>, "component": "<type>", "operation": "<name>", "argument": <value>};
// assets (std::shared_ptr<A> of a registered asset type) as a path in the content folder.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/ActionList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"
#include "engine/scene/ActionBinding.h"
#include "engine/scene/AssetLibrary.h"
#include "engine/scene/ReadContext.h"
#include "engine/scene/TypeTables.h"

namespace Engine {

// ---- codecs ---------------------------------------------------------------------------------

template <class T, class Enable = void>
struct FieldCodec {
    // Plain structs registered with INKSTORY_STRUCT.
    static std::string Label() {
        const StructInfo* s = FindStruct(typeid(T));
        return s ? s->name : TypeName<T>();
    }
    // Fields are read straight into `out`. Keys absent from the JSON leave their members as they
    // were, and after a failure the fields that did read keep their new values.
    static bool Read(const Json& v, T& out, ReadContext& ctx) {
        const StructInfo* s = FindStruct(typeid(T));
        if (!s) {
            ctx.Error("type " + TypeName<T>() + " has no registered fields");
            return false;
        }
        if (!v.is_object()) {
            ctx.Error("expected an object of " + s->name + " fields, got " + Describe(v));
            return false;
        }
        bool ok = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            const StructFieldInfo* f = nullptr;
            for (const auto& candidate : s->fields) {
                // There is no break, so of two fields registered under one name the later is
                // taken.
                if (candidate.name == it.key()) f = &candidate;
            }
            if (!f) {
                std::string names;
                for (const auto& candidate : s->fields) names += (names.empty() ? "" : ", ") + candidate.name;
                ctx.Error(s->name + " has no field '" + it.key() + "' (its fields: " + names + ")");
                ok = false;
                continue;
            }
            ReadContext::Nested nested(ctx, f->name);
            // The read comes before `&& ok` so that it still runs after an earlier failure, and
            // the remaining fields report their errors too.
            ok = f->read(&out, it.value(), ctx) && ok;
        }
        return ok;
    }
    static Json Write(const T& value, WriteContext& ctx) {
        Json out = Json::object();
        // An unregistered type is written as an empty object, with no error, whereas Read refuses
        // it.
        if (const StructInfo* s = FindStruct(typeid(T))) {
            for (const auto& f : s->fields) out[f.name] = f.write(&value, ctx);
        }
        return out;
    }
};

template <>
struct FieldCodec<bool> {
    static std::string Label() { return "bool"; }
    static bool Read(const Json& v, bool& out, ReadContext& ctx) {
        // Strict: 0, 1 and "true" are refused.
        if (!v.is_boolean()) {
            ctx.Error("expected true or false, got " + Describe(v));
            return false;
        }
        out = v.get<bool>();
        return true;
    }
    static Json Write(bool v, WriteContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string Label() { return "integer"; }
    // Takes whole numbers in any JSON notation and sets `out` only if the value fits T. For an
    // 8-bit unsigned field, 300 is integral but above 255, so it gets the out-of-range message;
    // 2.5 gets the "expected an integer" one.
    static bool Read(const Json& v, T& out, ReadContext& ctx) {
        using Limits = std::numeric_limits<T>;
        bool integral = false, inRange = false;
        // Tested first because is_number_integer is also true for unsigned values, and reading one
        // above the long long maximum as long long would turn it negative.
        if (v.is_number_unsigned()) {
            integral = true;
            inRange = v.get<unsigned long long>() <= static_cast<unsigned long long>(Limits::max());
            if (inRange) out = static_cast<T>(v.get<unsigned long long>());
        } else if (v.is_number_integer()) {
            integral = true;
            inRange = Fits(v.get<long long>());
            if (inRange) out = static_cast<T>(v.get<long long>());
        } else if (v.is_number_float()) {
            // 2.0 reads as 2. The range is checked before the cast: a cast out of range is undefined.
            double d = v.get<double>();
            integral = std::trunc(d) == d;
            // 9.0e18 lies just below 2^63 (about 9.22e18), so the cast to long long is defined. A
            // larger whole number stays integral but not in range, and so gets the range message.
            if (integral && std::fabs(d) < 9.0e18) {
                inRange = Fits(static_cast<long long>(d));
                if (inRange) out = static_cast<T>(d);
            }
        }
        if (inRange) return true;
        ctx.Error(integral ? "the integer " + Describe(v) + " is out of range (" + std::to_string(Limits::min()) +
                                 " to " + std::to_string(Limits::max()) + ")"
                           : "expected an integer, got " + Describe(v));
        return false;
    }
    // Signed and unsigned types are split so that no negative number is compared as unsigned.
    // Without the x >= 0 test, -1 would become 18446744073709551615 and pass for a 64-bit unsigned
    // field.
    static bool Fits(long long x) {
        using Limits = std::numeric_limits<T>;
        if constexpr (std::is_signed_v<T>) {
            return x >= static_cast<long long>(Limits::min()) && x <= static_cast<long long>(Limits::max());
        } else {
            return x >= 0 && static_cast<unsigned long long>(x) <= static_cast<unsigned long long>(Limits::max());
        }
    }
    static Json Write(T v, WriteContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string Label() { return "number"; }
    static bool Read(const Json& v, T& out, ReadContext& ctx) {
        // Whole numbers are accepted as well: 2 reads as 2.0.
        if (!v.is_number()) {
            ctx.Error("expected a number, got " + Describe(v));
            return false;
        }
        out = v.get<T>();
        return true;
    }
    static Json Write(T v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static std::string Label() { return "string"; }
    static bool Read(const Json& v, std::string& out, ReadContext& ctx) {
        if (!v.is_string()) {
            ctx.Error("expected a string, got " + Describe(v));
            return false;
        }
        out = v.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v, WriteContext&) { return v; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Label() {
        const EnumInfo* e = FindEnum(typeid(E));
        return e ? e->name : TypeName<E>();
    }
    // Accepts a number or, for a registered enum, a member name with exact case. A number that
    // matches no member falls through to the error at the end, which lists the names.
    static bool Read(const Json& v, E& out, ReadContext& ctx) {
        const EnumInfo* e = FindEnum(typeid(E));
        // Unsigned values above the long long maximum are kept out, as they would wrap to a
        // negative number and might then match a member.
        if (v.is_number_integer() && (!v.is_number_unsigned() ||
                                      v.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))) {
            // A number names a member by value; an unregistered enum takes any value of its type.
            long long x = v.get<long long>();
            bool known = false;
            if (e) {
                for (const auto& member : e->members) known = known || member.second == x;
            } else {
                using U = std::underlying_type_t<E>;
                // The lower bound is checked first: for an unsigned underlying type it is 0, so a
                // negative x is refused before the cast to unsigned could make it large.
                known = x >= static_cast<long long>(std::numeric_limits<U>::min()) &&
                        (std::is_unsigned_v<U> ? static_cast<unsigned long long>(x) <= static_cast<unsigned long long>(std::numeric_limits<U>::max())
                                               : x <= static_cast<long long>(std::numeric_limits<U>::max()));
            }
            if (known) {
                out = static_cast<E>(x);
                return true;
            }
        }
        if (e && v.is_string()) {
            for (const auto& [name, value] : e->members) {
                if (name == v.get<std::string>()) {
                    out = static_cast<E>(value);
                    return true;
                }
            }
        }
        std::string names;
        if (e) {
            for (const auto& m : e->members) names += (names.empty() ? "" : ", ") + m.first;
        }
        // An unregistered enum has no names to list, so its type label stands in for them.
        ctx.Error("expected one of " + (names.empty() ? Label() : names) + ", got " + Describe(v));
        return false;
    }
    static Json Write(E value, WriteContext&) {
        // If several names share a value, the first registered one is written, so an alias read
        // from a scene may come back under another name. A value without a name is written as a
        // number.
        if (const EnumInfo* e = FindEnum(typeid(E))) {
            for (const auto& [name, v] : e->members) {
                if (v == static_cast<long long>(value)) return name;
            }
        }
        return static_cast<long long>(value);
    }
};

bool ReadFloats(const Json& v, float* out, size_t minCount, size_t maxCount, ReadContext& ctx,
                const char* what);

template <>
struct FieldCodec<Vec2> {
    static std::string Label() { return "Vec2"; }
    static bool Read(const Json& v, Vec2& out, ReadContext& ctx) {
        float f[2] = {0, 0};
        // Read into a local array first, so a bad second element cannot leave `out` half changed.
        // The other vector codecs, the rotation and the colour do the same.
        if (!ReadFloats(v, f, 2, 2, ctx, "[x, y]")) return false;
        out = {f[0], f[1]};
        return true;
    }
    static Json Write(Vec2 v, WriteContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
    static std::string Label() { return "Vec3"; }
    static bool Read(const Json& v, Vec3& out, ReadContext& ctx) {
        float f[3] = {0, 0, 0};
        // Two numbers are enough: [3, 4] reads as (3, 4, 0), with z from the default above.
        if (!ReadFloats(v, f, 2, 3, ctx, "[x, y, z]")) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }
    static Json Write(Vec3 v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Vec4> {
    static std::string Label() { return "Vec4"; }
    static bool Read(const Json& v, Vec4& out, ReadContext& ctx) {
        float f[4] = {0, 0, 0, 0};
        // Unlike Vec3, no element may be left out.
        if (!ReadFloats(v, f, 4, 4, ctx, "[x, y, z, w]")) return false;
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
    static Json Write(Vec4 v, WriteContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};

template <>
struct FieldCodec<Quat> {
    static std::string Label() { return "rotation"; }
    static bool Read(const Json& v, Quat& out, ReadContext& ctx) {
        float f[4] = {0, 0, 0, 1};
        if (!ReadFloats(v, f, 3, 4, ctx, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]")) return false;
        // The element count picks the form: [0, 90, 0] is Euler angles, [0, 0, 0, 2] a quaternion.
        // The latter is normalised, since hand-written components need not have unit length; here
        // it becomes [0, 0, 0, 1].
        out = v.size() == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.Normalized();
        return true;
    }
    static Json Write(Quat q, WriteContext&) {
        // The Euler form is written whichever form was read, so a rotation given as four numbers
        // comes back as three.
        Vec3 e = q.EulerAngles();
        return Json::array({e.x, e.y, e.z});
    }
};

// "#rrggbb" or "#rrggbbaa"; false for anything else.
bool ParseHexColor(std::string_view text, Color& out);

template <>
struct FieldCodec<Color> {
    static std::string Label() { return "Color"; }
    static bool Read(const Json& v, Color& out, ReadContext& ctx);
    // Writes four numbers whichever form was read, so "#ff8000" does not come back as hex text.
    static Json Write(Color c, WriteContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string Label() { return "list of " + FieldCodec<T>::Label(); }
    static bool Read(const Json& v, std::vector<T>& out, ReadContext& ctx) {
        if (!v.is_array()) {
            ctx.Error("expected a list, got " + Describe(v));
            return false;
        }
        // Built aside at full size, which needs T to be default-constructible; `out` is replaced
        // only when all elements have read. An empty array gives an empty list.
        std::vector<T> items(v.size());
        bool ok = true;
        for (size_t i = 0; i < v.size(); ++i) {
            ReadContext::Nested nested(ctx, i);
            // Reads before testing `ok`, so each bad element is reported in one load.
            ok = FieldCodec<T>::Read(v[i], items[i], ctx) && ok;
        }
        if (ok) out = std::move(items);
        return ok;
    }
    static Json Write(const std::vector<T>& items, WriteContext& ctx) {
        Json out = Json::array();
        for (const auto& item : items) out.push_back(FieldCodec<T>::Write(item, ctx));
        return out;
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static std::string Label() { return "reference to " + TypeName<T>(); }
    static bool Read(const Json& v, Ref<T>& out, ReadContext& ctx) {
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        Object* o = ctx.ResolveReference(v);
        // A null result here means that a non-null reference did not resolve, which is a failure.
        // It must not reach Bind, which takes null as a request to empty the field and succeeds.
        return o && Bind(o, out, ctx);
    }
    // What a resolved reference sets: the object itself, or the one component of the field's
    // type on a referenced object (or a component's object); null empties the field.
    static bool Bind(Object* o, Ref<T>& out, ReadContext& ctx) {
        // Tries the object as T first and falls back on the link between a component and its
        // object: an object stands for its one component of type T, and a component for its object
        // when T is GameObject. If none fits, `out` keeps its old value.
        if (!o) {
            out = nullptr;
            return true;
        }
        T* target = dynamic_cast<T*>(o);
        if (!target) {
            if constexpr (std::is_base_of_v<Component, T>) {
                // A reference to an object picks its one component of the field's type.
                if (auto* g = dynamic_cast<GameObject*>(o)) {
                    Component* one = SingleComponent(
                        *g, TypeName<T>(),
                        [](const Component& c) {
                            // Any component is a Component; the cast would compare a reference with null.
                            if constexpr (std::is_same_v<T, Component>) return true;
                            else return dynamic_cast<const T*>(&c) != nullptr;
                        },
                        "the referenced object '" + g->name + "'", "reference that id", ctx);
                    if (!one) return false;
                    // The predicate has already accepted this component as a T, so the static cast
                    // holds.
                    target = static_cast<T*>(one);
                }
            } else if constexpr (std::is_same_v<T, GameObject>) {
                // The reverse case: a GameObject field given a component's id takes the object
                // that owns it.
                if (auto* c = dynamic_cast<Component*>(o)) target = &c->gameObject();
            }
        }
        if (!target) {
            // Only for the wording: the message depends on whether the reference led to a
            // component or to an object.
            auto* g = dynamic_cast<GameObject*>(o);
            auto* c = dynamic_cast<Component*>(o);
            ctx.Error(c ? "the referenced component is a " + c->TypeName() + ", not a " + TypeName<T>()
                        : "the referenced object '" + (g ? g->name : std::string("?")) + "' has no " + TypeName<T>());
            return false;
        }
        out = target;
        return true;
    }
    static Json Write(const Ref<T>& r, WriteContext& ctx) {
        T* t = r.Get();
        // An empty or expired reference becomes null, which Read takes back as an empty field.
        return t ? ctx.ReferenceTo(t) : Json(nullptr);
    }
};

template <class... Args>
struct FieldCodec<ActionList<Args...>> {
    static std::string Label() { return "action list"; }
    static bool Read(const Json& v, ActionList<Args...>& out, ReadContext& ctx) {
        // The list's own parameters decide whether an argument may be missing: ActionList<> passes
        // nothing, so an operation that takes an argument needs a fixed one, while
        // ActionList<bool> can supply it at each call.
        return ReadActionEntries(v, out.entries, ctx, sizeof...(Args) > 0);
    }
    static Json Write(const ActionList<Args...>& list, WriteContext& ctx) {
        return WriteActionEntries(list.entries, ctx);
    }
};

template <class A>
struct FieldCodec<std::shared_ptr<A>> {
    static std::string Label() { return "asset " + TypeName<A>(); }
    static bool Read(const Json& v, std::shared_ptr<A>& out, ReadContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return true;
        }
        if (!v.is_string()) {
            ctx.Error("expected the content path of " + TypeName<A>() + ", got " + Describe(v));
            return false;
        }
        std::string error;
        // The library caches by type and path, so two fields naming the same path in one World
        // share one object, and a change made through one shows in the other.
        auto asset = AssetLibrary::Instance().Load(typeid(A), v.get<std::string>(), error);
        if (!asset) {
            ctx.Error(error);
            return false;
        }
        // The library hands back a shared_ptr<void>, so this cast relies on the loader registered
        // under typeid(A) really producing an A; RegisterAssetLoader ensures that by its
        // signature.
        out = std::static_pointer_cast<A>(asset);
        return true;
    }
    static Json Write(const std::shared_ptr<A>& a, WriteContext&) {
        if (!a) return nullptr;
        // Found by address in the current World's cache, so the World that loaded the asset must
        // be current when writing. An asset that is not in that cache gives an empty string, not
        // null.
        return AssetLibrary::Instance().PathOf(a.get());
    }
};

// ---- registration helpers for structs and enums --------------------------------------

template <class S>
class StructBuilder {
public:
    // Keeps a reference, so the StructInfo must outlive the builder.
    explicit StructBuilder(StructInfo& info) : info_(info) {}
    template <class M>
    StructBuilder& Field(std::string name, M S::*member) {
        // The label is worked out once, at registration. If M is a struct or enum registered
        // later, the label is its plain type name; reading and writing look M up at each call and
        // are not affected by that order.
        info_.fields.push_back(
            {std::move(name), FieldCodec<M>::Label(),
             [member](void* o, const Json& v, ReadContext& ctx) {
                 // `o` must point to an S itself, since nothing checks the type behind the void
                 // pointer.
                 return FieldCodec<M>::Read(v, static_cast<S*>(o)->*member, ctx);
             },
             [member](const void* o, WriteContext& ctx) {
                 return FieldCodec<M>::Write(static_cast<const S*>(o)->*member, ctx);
             }});
        return *this;
    }

    // A field the injector fills by hand (DiContainer::Inject) with the service bound to V.
    template <class V>
    StructBuilder& Inject(std::string field, V* S::*member, bool optional = false) {
        // The closure casts the service straight back from void* to V*, so the pointer handed in
        // must have been converted from a V*. One converted from a derived class could have
        // another address under multiple inheritance.
        info_.injections.push_back({std::move(field), typeid(V), TypeName<V>(), optional,
                                    [member](void* o, void* v) { static_cast<S*>(o)->*member = static_cast<V*>(v); }});
        return *this;
    }
    template <class V>
    StructBuilder& InjectOptional(std::string field, V* S::*member) { return Inject(std::move(field), member, true); }

private:
    // Not owned: the info lives in DescribeStruct.
    StructInfo& info_;
};

// Runs `describe` at once to fill a local info and moves it into the registry only when that is
// done. The bool result lets INKSTORY_STRUCT call this from a static initialiser, so registration
// happens without an explicit call.
template <class S>
bool DescribeStruct(std::string name, void (*describe)(StructBuilder<S>&)) {
    StructInfo info{std::move(name), {}, {}};
    StructBuilder<S> builder(info);
    describe(builder);
    return RegisterStruct(typeid(S), std::move(info));
}

}  // namespace Engine


// Registers the fields of a plain struct; the block that follows describes it through `s`.
#define INKSTORY_STRUCT(Type, Name)                                                               \
    static void INKSTORY_CONCAT(InkstoryStruct_, __LINE__)(::Engine::StructBuilder<Type> & s);     \
    [[maybe_unused]] static const bool INKSTORY_CONCAT(inkstoryStructRegistered_, __LINE__) =    \
        ::Engine::DescribeStruct<Type>(Name, &INKSTORY_CONCAT(InkstoryStruct_, __LINE__));         \
    static void INKSTORY_CONCAT(InkstoryStruct_, __LINE__)([[maybe_unused]] ::Engine::StructBuilder<Type> & s)

// Registers the member names of an enumeration: INKSTORY_ENUM(StageType, "StageType",
//     {"intro", StageType::intro}, {"minigame", StageType::minigame});
#define INKSTORY_ENUM(Type, Name, ...)                                                            \
    [[maybe_unused]] static const bool INKSTORY_CONCAT(inkstoryEnumRegistered_, __LINE__) =      \
        ::Engine::RegisterEnum(typeid(Type), [] {                                                 \
            ::Engine::EnumInfo info{Name, {}};                                                     \
            for (auto [n, v] : std::initializer_list<std::pair<const char*, Type>>{__VA_ARGS__}) \
                info.members.emplace_back(n, static_cast<long long>(v));                          \
            return info;                                                                           \
        }())
