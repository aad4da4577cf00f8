/*
 * Keeps two program-wide tables, one of enums and one of structs, keyed by std::type_index: the
 * Register functions fill them and the Find functions look them up.
 */
#include "engine/scene/TypeTables.h"

#include <unordered_map>

namespace Engine {

namespace {
// Created on first use, so a registration running during static initialization of another source
// file does not meet an unbuilt map.
std::unordered_map<std::type_index, EnumInfo>& Enums() {
    static std::unordered_map<std::type_index, EnumInfo> enums;
    return enums;
}
std::unordered_map<std::type_index, StructInfo>& Structs() {
    static std::unordered_map<std::type_index, StructInfo> structs;
    return structs;
}
}  // namespace

const EnumInfo* FindEnum(std::type_index type) {
    auto it = Enums().find(type);
    return it == Enums().end() ? nullptr : &it->second;
}

bool RegisterEnum(std::type_index type, EnumInfo info) {
    Enums()[type] = std::move(info);
    return true;
}

const StructInfo* FindStruct(std::type_index type) {
    auto it = Structs().find(type);
    return it == Structs().end() ? nullptr : &it->second;
}

bool RegisterStruct(std::type_index type, StructInfo info) {
    Structs()[type] = std::move(info);
    return true;
}

}  // namespace Engine
