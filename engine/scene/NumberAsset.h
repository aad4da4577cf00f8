#pragma once
// Small assets that are a JSON object of named numbers of 0 or more, such as a surface's
// friction and bounciness: every member must be known and every value such a number.
#include <string>
#include <utility>
#include <vector>

namespace Engine {

bool ReadNumberAsset(const std::string& contentPath, const std::vector<std::pair<std::string, float*>>& members,
                     std::string& error);

}  // namespace Engine
