#pragma once
// Where a field value is read from and written to: a ReadContext resolves references and
// reports faults with the place (file, object, component, field, and the path inside the
// value); a WriteContext turns references back into their written form.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Object.h"

namespace Engine {

class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReadContext {
public:
    virtual ~ReadContext() = default;
    // The GameObject or Component a reference names; nullptr after reporting why.
    virtual Object* ResolveReference(const Json& reference) = 0;
    virtual void Error(const std::string& message) = 0;

    // Where inside the value being read the codec is (list items, struct fields), so a message
    // can say "positions[3].x". Codecs push a part for the duration of a nested read.
    struct PathPart {
        std::string_view name;  // a struct field, or empty for a list item
        size_t index = 0;
    };
    class Nested {
    public:
        Nested(ReadContext& ctx, size_t index) : ctx_(ctx) { ctx.valuePath_.push_back({{}, index}); }
        Nested(ReadContext& ctx, std::string_view name) : ctx_(ctx) { ctx.valuePath_.push_back({name, 0}); }
        ~Nested() { ctx_.valuePath_.pop_back(); }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        ReadContext& ctx_;
    };
    // "[3].x" for the parts pushed now; empty at the top of a value.
    std::string ValuePath() const;

private:
    std::vector<PathPart> valuePath_;
};

class WriteContext {
public:
    virtual ~WriteContext() = default;
    virtual Json ReferenceTo(const Object* target) = 0;
};

// A context for values that contain no references (operation arguments at run time, tests).
class PlainReadContext : public ReadContext {
public:
    Object* ResolveReference(const Json&) override;
    void Error(const std::string& message) override {
        std::string where = ValuePath();
        errors.push_back(where.empty() ? message : where + ": " + message);
    }
    std::vector<std::string> errors;
};
class PlainWriteContext : public WriteContext {
public:
    Json ReferenceTo(const Object* target) override;
};

// The one component of `object` that `isInstance` accepts, for a reference or an action that
// names an object where a component is meant. None, or more than one, is reported through
// `ctx` (`who` names the object, `use` says what to do with an id) and gives nullptr.
Component* SingleComponent(const GameObject& object, std::string_view typeName,
                           const std::function<bool(const Component&)>& isInstance, const std::string& who,
                           std::string_view use, ReadContext& ctx);

}  // namespace Engine
