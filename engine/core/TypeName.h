#pragma once
// The unqualified C++ type name of T ("HUBManager" for InGame::HUB::HUBManager), for messages.
#include <string>
#include <string_view>

namespace Engine {

template <class T>
std::string_view RawTypeName() {
    std::string_view p = __PRETTY_FUNCTION__;
    // "... RawTypeName() [with T = Ns::Name; ...]" (gcc) or "... [T = Ns::Name]" (clang)
    auto start = p.find("T = ");
    if (start == std::string_view::npos) return p;
    start += 4;
    auto end = p.find_first_of(";]", start);
    return p.substr(start, end - start);
}

template <class T>
std::string TypeName() {
    std::string_view full = RawTypeName<T>();
    // Drop namespaces but keep template arguments intact.
    auto angle = full.find('<');
    auto head = full.substr(0, angle);
    auto colon = head.rfind("::");
    if (colon != std::string_view::npos) full.remove_prefix(colon + 2);
    return std::string(full);
}

}  // namespace Engine
