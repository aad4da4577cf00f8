#pragma once
// A content file that holds one registered struct (a story, a creature type, a notification).
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/Files.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/ReadContext.h"

namespace Engine {

// Null when the file cannot be read or a field does not decode; `error` then names the file
// and every field at fault. A designer's "comment" is allowed, as on scene objects.
template <class S>
std::shared_ptr<S> ReadStructFile(const std::string& path, std::string_view what, std::string& error) {
    auto document = ReadAssetJson(path, what);
    if (!document) {
        error = document.Error();
        return nullptr;
    }
    Json json = std::move(document).Value();
    if (json.is_object()) json.erase("comment");
    auto data = std::make_shared<S>();
    PlainReadContext ctx;
    if (!FieldCodec<S>::Read(json, *data, ctx)) {
        error = "'" + path + "': ";
        for (size_t i = 0; i < ctx.errors.size(); ++i) error += (i ? "; " : "") + ctx.errors[i];
        return nullptr;
    }
    return data;
}

}  // namespace Engine
