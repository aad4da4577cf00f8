#pragma once
// The run-time tables of registered enums and plain structs (their members, fields and
// injected fields), which the field codecs, the dump tool and hand injection read. Types are
// registered with INKSTORY_ENUM and INKSTORY_STRUCT (FieldCodec.h).
#include <functional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Json.h"

#define INKSTORY_CONCAT_INNER(a, b) a##b
#define INKSTORY_CONCAT(a, b) INKSTORY_CONCAT_INNER(a, b)

namespace Engine {

class ReadContext;
class WriteContext;

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, long long>> members;
};
const EnumInfo* FindEnum(std::type_index type);
bool RegisterEnum(std::type_index type, EnumInfo info);

// A field that dependency injection fills with the service bound to `type`: of a component
// (before its Awake) or of a plain registered object (a clip behaviour, injected by hand).
struct InjectionInfo {
    std::string field;
    std::type_index type;  // the bound service type the field asks for
    std::string typeName;
    bool optional = false;
    // Stores a service. `object` points at the registered type's object (at its Component base
    // for components); `service` points at an object of exactly `type`.
    std::function<void(void* object, void* service)> assign;
};

struct StructFieldInfo {
    std::string name;
    std::string typeLabel;
    std::function<bool(void*, const Json&, ReadContext&)> read;
    std::function<Json(const void*, WriteContext&)> write;
};
struct StructInfo {
    std::string name;
    std::vector<StructFieldInfo> fields;
    std::vector<InjectionInfo> injections;
};
const StructInfo* FindStruct(std::type_index type);
bool RegisterStruct(std::type_index type, StructInfo info);

}  // namespace Engine
