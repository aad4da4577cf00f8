#pragma once
// The component registry: every component type is declared once, with its fields (under the
// names scene files use, with the defaults its constructor sets), the operations scene files
// and action lists may call (zero or one argument) and the fields dependency injection fills.
// The scene loader, action lists, the injector and the dump tool all read this table.
//
//   INKSTORY_COMPONENT(InGame::HUB::HUBManager, "HUBManager") {
//       type.Field("levelManagers", &HUBManager::levelManagers)
//           .Inject("progressionManager", &HUBManager::progressionManager)
//           .Operation("StartCurrentLevel", &HUBManager::StartCurrentLevel);
//   }
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Json.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/PlainValue.h"

namespace Engine {

template <class T>
class TypeBuilder;

template <class M>
struct IsReference : std::false_type {};
template <class T>
struct IsReference<Ref<T>> : std::true_type {};

struct FieldInfo {
    std::string name;
    std::string typeLabel;  // "float", "list of Ref<GameObject>", ... for messages and the dump
    std::function<bool(Component&, const Json&, ReadContext&)> read;
    std::function<Json(const Component&, WriteContext&)> write;
    // For animation: the member's C++ type, its address in a component, and a decoder from
    // scene JSON to a value `assign` stores (the value is a std::any of exactly valueType).
    std::type_index valueType = typeid(void);
    std::function<void*(Component&)> address;
    std::function<bool(const Json&, std::any&, ReadContext&)> decode;
    std::function<void(Component&, const std::any&)> assign;
    std::function<std::any(const Component&)> capture;  // the current value, for `assign` later
    // Plain values (no references, assets or actions) skip the Json: `readTape` reads the
    // common written form off the parser's tape into a plan (null for any other form, which
    // `read` then reads and reports), and `setPlain` copies a value of the member's type in.
    const void* (*readTape)(const detail::TapeValue&, detail::ValueArena&) = nullptr;
    std::function<void(Component&, const void*)> setPlain;
    // Single references: what the member names now, and setting it to an object already found
    // (as `read` does after looking the reference up; null empties it).
    std::function<const Object*(const Component&)> referenced;
    std::function<bool(Component&, Object*, ReadContext&)> bindReference;
};

struct OperationInfo {
    std::string name;
    bool takesArgument = false;
    std::string argumentLabel;
    // Throws FieldError when the argument does not decode.
    std::function<void(Component&, const Json& argument, ReadContext&)> invoke;
    // Calls with a value handed over at run time (an action list's payload): the argument's
    // own type, or a Json that decodes to it. Throws FieldError otherwise.
    std::function<void(Component&, const std::any& argument)> invokeValue;
    // Decodes a fixed argument written in a scene file into a value invokeValue takes, so a
    // wrong argument is reported when the scene loads. Empty for operations without one.
    std::function<bool(const Json& argument, std::any& value, ReadContext&)> decodeArgument;
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<std::type_index> bases;  // registered base types whose members are inherited
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::function<bool(const Component&)> isInstance;

    // Own and inherited members (bases first), filled when the registry is first queried.
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<InjectionInfo> injections;

    const FieldInfo* FindField(std::string_view field) const;
    const OperationInfo* FindOperation(std::string_view operation) const;

private:
    friend class ComponentRegistry;
    template <class T>
    friend class TypeBuilder;
    std::vector<FieldInfo> ownFields;
    std::vector<OperationInfo> ownOperations;
    std::vector<InjectionInfo> ownInjections;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    template <class T>
    bool Register(std::string name, void (*describe)(TypeBuilder<T>&));

    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;
    // The most derived registered type the component is an instance of.
    const ComponentType* TypeOf(const Component& component) const;
    std::vector<const ComponentType*> All() const;

private:
    void Finalize() const;
    mutable std::vector<std::unique_ptr<ComponentType>> types_;
    mutable bool finalized_ = false;
    // Loads look types up per component; the game registers hundreds. The first of a name wins.
    mutable std::unordered_map<std::string_view, const ComponentType*> byName_;
    mutable std::unordered_map<std::type_index, const ComponentType*> byType_;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    // Inherit the fields, operations and injections of a registered base.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        type_.bases.push_back(typeid(B));
        return *this;
    }

    // Members may be declared in a base class of T.
    template <class M, class C>
    TypeBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.typeLabel = FieldCodec<M>::Label();
        f.read = [member](Component& c, const Json& value, ReadContext& ctx) {
            return FieldCodec<M>::Read(value, static_cast<T&>(c).*member, ctx);
        };
        f.write = [member](const Component& c, WriteContext& ctx) {
            return FieldCodec<M>::Write(static_cast<const T&>(c).*member, ctx);
        };
        f.valueType = typeid(M);
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        if constexpr (std::is_copy_constructible_v<M> && std::is_copy_assignable_v<M>) {
            f.decode = [](const Json& value, std::any& out, ReadContext& ctx) {
                M decoded{};
                if (!FieldCodec<M>::Read(value, decoded, ctx)) return false;
                out = std::move(decoded);
                return true;
            };
            f.assign = [member](Component& c, const std::any& value) {
                if (const M* v = std::any_cast<M>(&value)) static_cast<T&>(c).*member = *v;
            };
            f.capture = [member](const Component& c) { return std::any(static_cast<const T&>(c).*member); };
        }
        if constexpr (IsPlainValue<M>::value) {
            f.readTape = &detail::ReadPlainTape<M>;
            f.setPlain = [member](Component& c, const void* value) {
                static_cast<T&>(c).*member = *static_cast<const M*>(value);
            };
        }
        if constexpr (IsReference<M>::value) {
            f.referenced = [member](const Component& c) -> const Object* { return (static_cast<const T&>(c).*member).Get(); };
            f.bindReference = [member](Component& c, Object* target, ReadContext& ctx) {
                return FieldCodec<M>::Bind(target, static_cast<T&>(c).*member, ctx);
            };
        }
        type_.ownFields.push_back(std::move(f));
        return *this;
    }

    template <class C>
    TypeBuilder& Operation(std::string name, void (C::*op)()) {
        static_assert(std::is_base_of_v<C, T>);
        OperationInfo o;
        o.name = std::move(name);
        o.invoke = [op](Component& c, const Json&, ReadContext&) { (static_cast<T&>(c).*op)(); };
        o.invokeValue = [op](Component& c, const std::any&) { (static_cast<T&>(c).*op)(); };
        type_.ownOperations.push_back(std::move(o));
        return *this;
    }

    template <class A, class C>
    TypeBuilder& Operation(std::string name, void (C::*op)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        using Arg = std::remove_cvref_t<A>;
        OperationInfo o;
        o.name = std::move(name);
        o.takesArgument = true;
        o.argumentLabel = FieldCodec<Arg>::Label();
        o.invoke = [op, n = o.name](Component& c, const Json& value, ReadContext& ctx) {
            Arg arg{};
            if (!FieldCodec<Arg>::Read(value, arg, ctx)) {
                throw FieldError("operation '" + n + "' expects " + FieldCodec<Arg>::Label());
            }
            (static_cast<T&>(c).*op)(arg);
        };
        o.invokeValue = [op, n = o.name](Component& c, const std::any& value) {
            if (const Arg* direct = std::any_cast<Arg>(&value)) {
                (static_cast<T&>(c).*op)(*direct);
                return;
            }
            Arg arg{};
            PlainReadContext ctx;
            const Json* json = std::any_cast<Json>(&value);
            if (!json || !FieldCodec<Arg>::Read(*json, arg, ctx)) {
                throw FieldError("operation '" + n + "' expects " + FieldCodec<Arg>::Label());
            }
            (static_cast<T&>(c).*op)(arg);
        };
        o.decodeArgument = [](const Json& value, std::any& out, ReadContext& ctx) {
            Arg arg{};
            if (!FieldCodec<Arg>::Read(value, arg, ctx)) return false;
            out = std::move(arg);
            return true;
        };
        type_.ownOperations.push_back(std::move(o));
        return *this;
    }

    // A field the injector fills with the service bound to S (a raw S* member: services live
    // at least as long as the scenes they serve, and the injector never hands out dead ones).
    template <class S, class C>
    TypeBuilder& Inject(std::string field, S* C::*member, bool optional = false) {
        static_assert(std::is_base_of_v<C, T>);
        InjectionInfo i{std::move(field), typeid(S), TypeName<S>(), optional, [member](void* c, void* s) {
                            static_cast<T&>(*static_cast<Component*>(c)).*member = static_cast<S*>(s);
                        }};
        type_.ownInjections.push_back(std::move(i));
        return *this;
    }
    template <class S, class C>
    TypeBuilder& InjectOptional(std::string field, S* C::*member) { return Inject(std::move(field), member, true); }

private:
    ComponentType& type_;
};

template <class T>
bool ComponentRegistry::Register(std::string name, void (*describe)(TypeBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>);
    auto type = std::make_unique<ComponentType>();
    type->name = std::move(name);
    type->type = typeid(T);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        type->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    type->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    NameComponentType(typeid(T), type->name);
    TypeBuilder<T> builder(*type);
    describe(builder);
    types_.push_back(std::move(type));
    finalized_ = false;
    return true;
}

}  // namespace Engine

// Registers a component type; the block that follows describes it through `type`.
#define INKSTORY_COMPONENT(Type, Name)                                                           \
    static void INKSTORY_CONCAT(InkstoryDescribe_, __LINE__)(::Engine::TypeBuilder<Type> & type); \
    [[maybe_unused]] static const bool INKSTORY_CONCAT(inkstoryRegistered_, __LINE__) =         \
        ::Engine::ComponentRegistry::Instance().Register<Type>(                                  \
            Name, &INKSTORY_CONCAT(InkstoryDescribe_, __LINE__));                                \
    static void INKSTORY_CONCAT(InkstoryDescribe_, __LINE__)([[maybe_unused]] ::Engine::TypeBuilder<Type> & type)
