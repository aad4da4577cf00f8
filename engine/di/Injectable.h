#pragma once
// Injected fields of plain objects (not components), for objects that code creates and injects
// by hand, such as timeline clip behaviours served by the static container:
//
//   INKSTORY_INJECTABLE(DialogueBehaviour, "DialogueBehaviour") {
//       type.Inject("localizationManager", &DialogueBehaviour::localizationManager);
//   }
//   StaticContext::Container().Inject(behaviour);
//
// Components declare their injected fields in the component registry instead.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/TypeName.h"
#include "engine/scene/FieldCodec.h"  // INKSTORY_CONCAT

namespace Engine {

struct PlainInjection {
    std::string field;
    std::type_index type;  // the bound service type the field asks for
    std::string typeName;
    bool optional = false;
    // Stores a service into the object; `service` points at an object of exactly `type`.
    std::function<void(void* object, void* service)> assign;
};

struct InjectableType {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<PlainInjection> injections;
};

template <class T>
class InjectableBuilder {
public:
    explicit InjectableBuilder(InjectableType& type) : type_(type) {}
    template <class S>
    InjectableBuilder& Inject(std::string field, S* T::*member, bool optional = false) {
        type_.injections.push_back({std::move(field), typeid(S), TypeName<S>(), optional,
                                    [member](void* o, void* s) { static_cast<T*>(o)->*member = static_cast<S*>(s); }});
        return *this;
    }
    template <class S>
    InjectableBuilder& InjectOptional(std::string field, S* T::*member) { return Inject(std::move(field), member, true); }

private:
    InjectableType& type_;
};

class InjectableRegistry {
public:
    static InjectableRegistry& Instance();

    template <class T>
    bool Register(std::string name, void (*describe)(InjectableBuilder<T>&)) {
        auto type = std::make_unique<InjectableType>();
        type->name = std::move(name);
        type->type = typeid(T);
        InjectableBuilder<T> builder(*type);
        describe(builder);
        types_.push_back(std::move(type));
        return true;
    }
    // The table registered for exactly this type, or nullptr.
    const InjectableType* Find(std::type_index type) const;

private:
    std::vector<std::unique_ptr<InjectableType>> types_;
};

}  // namespace Engine

// Registers the injected fields of a plain type; the block that follows describes them through `type`.
#define INKSTORY_INJECTABLE(Type, Name)                                                             \
    static void INKSTORY_CONCAT(InkstoryInjectable_, __LINE__)(::Engine::InjectableBuilder<Type> & type); \
    [[maybe_unused]] static const bool INKSTORY_CONCAT(inkstoryInjectableRegistered_, __LINE__) =      \
        ::Engine::InjectableRegistry::Instance().Register<Type>(                                     \
            Name, &INKSTORY_CONCAT(InkstoryInjectable_, __LINE__));                                  \
    static void INKSTORY_CONCAT(InkstoryInjectable_, __LINE__)([[maybe_unused]] ::Engine::InjectableBuilder<Type> & type)
