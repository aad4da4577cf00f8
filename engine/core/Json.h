#pragma once
// The engine's one JSON type: members keep the order they were written in, so dumps and
// saved records read the way their authors wrote them.
#include <nlohmann/json.hpp>

namespace Engine {
using Json = nlohmann::ordered_json;
}
