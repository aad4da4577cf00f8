/*
 * Reads plain values from simdjson elements and supplies the memory that holds them. The readers
 * test an element's type before taking its value, since value_unsafe does no check of its own.
 * ReadPlainTape picks a reader by the member's type, fills a local value with it and moves that
 * into a ValueArena, whose blocks come from Allocate.
 */
#include "engine/scene/PlainValue.h"

#include <simdjson.h>

#include <algorithm>

#include "engine/scene/FieldCodec.h"
#include "engine/scene/TypeTables.h"

namespace Engine::detail {
namespace {

using Type = simdjson::dom::element_type;

// A number as the codecs' Json holds it (a whole number without a sign is unsigned there)
// and converts it, so a value read here is the one the codec would have read.
template <class T>
bool Number(const TapeValue& v, T& out) {
    switch (v.type()) {
        case Type::INT64: {
            int64_t x = v.get_int64().value_unsafe();
            out = x >= 0 ? static_cast<T>(static_cast<uint64_t>(x)) : static_cast<T>(x);
            return true;
        }
        case Type::UINT64: out = static_cast<T>(v.get_uint64().value_unsafe()); return true;
        case Type::DOUBLE: out = static_cast<T>(v.get_double().value_unsafe()); return true;
        default: return false;
    }
}

}  // namespace

void* ValueArena::Allocate(size_t size, size_t align) {
    constexpr size_t BLOCK = 16384;
    // Rounds up to the next multiple of align: with used_ 5 and align 4, (5 + 3) / 4 * 4 is 8.
    size_t start = (used_ + align - 1) / align * align;
    // A value that does not fit starts a new block and the tail of the last one stays unused.
    // Older blocks are kept, so pointers into them stay valid. A value over 16384 bytes gets a
    // block of its own size.
    if (blocks_.empty() || start + size > capacity_) {
        size_t bytes = std::max(BLOCK, size);
        blocks_.push_back(std::make_unique<std::max_align_t[]>((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)));
        capacity_ = bytes;
        start = 0;
    }
    used_ = start + size;
    return reinterpret_cast<std::byte*>(blocks_.back().get()) + start;
}

bool TapeBool(const TapeValue& v, bool& out) {
    if (v.type() != Type::BOOL) return false;
    out = v.get_bool().value_unsafe();
    return true;
}

bool TapeSigned(const TapeValue& v, long long min, long long max, long long& out) {
    if (v.type() == Type::INT64) {
        int64_t x = v.get_int64().value_unsafe();
        if (x < min || x > max) return false;
        out = x;
        return true;
    }
    if (v.type() == Type::UINT64) {
        uint64_t x = v.get_uint64().value_unsafe();
        // A negative max has to be refused before the cast, which would turn -1 into the largest
        // unsigned number.
        if (max < 0 || x > static_cast<unsigned long long>(max)) return false;
        out = static_cast<long long>(x);
        return true;
    }
    return false;
}

bool TapeUnsigned(const TapeValue& v, unsigned long long max, unsigned long long& out) {
    if (v.type() == Type::INT64) {
        int64_t x = v.get_int64().value_unsafe();
        if (x < 0 || static_cast<unsigned long long>(x) > max) return false;
        out = static_cast<unsigned long long>(x);
        return true;
    }
    if (v.type() == Type::UINT64) {
        uint64_t x = v.get_uint64().value_unsafe();
        if (x > max) return false;
        out = x;
        return true;
    }
    return false;
}

bool TapeFloat(const TapeValue& v, float& out) { return Number(v, out); }
bool TapeDouble(const TapeValue& v, double& out) { return Number(v, out); }

bool TapeString(const TapeValue& v, std::string& out) {
    if (v.type() != Type::STRING) return false;
    out = v.get_string().value_unsafe();
    return true;
}

bool TapeEnum(const TapeValue& v, std::type_index type, long long& out) {
    if (v.type() != Type::STRING) return false;
    const EnumInfo* e = FindEnum(type);
    if (!e) return false;
    std::string_view name = v.get_string().value_unsafe();
    for (const auto& [member, value] : e->members) {
        if (member == name) {
            out = value;
            return true;
        }
    }
    return false;
}

bool TapeFloats(const TapeValue& v, float* out, size_t minCount, size_t maxCount, size_t& count) {
    if (v.type() != Type::ARRAY) return false;
    float read[4];
    size_t n = 0;
    simdjson::dom::array items = v.get_array().value_unsafe();
    for (TapeValue item : items) {
        // The test against 4 guards the local array whatever maxCount is; one item too many
        // refuses the whole list.
        if (n >= maxCount || n >= 4 || !Number(item, read[n])) return false;
        ++n;
    }
    if (n < minCount) return false;
    // Copied only once the whole list has passed. With 2 to 3 numbers allowed, [1, 2] sets out[0]
    // and out[1], while out[2] keeps the caller's default, such as 0 for the z of a Vec3.
    std::copy(read, read + n, out);
    count = n;
    return true;
}

bool TapeColor(const TapeValue& v, Color& out) {
    if (v.type() == Type::STRING) return ParseHexColor(v.get_string().value_unsafe(), out);
    // Alpha starts at 1, so [0.5, 0, 0] gives {0.5, 0, 0, 1}.
    float f[4] = {1, 1, 1, 1};
    size_t n = 0;
    if (!TapeFloats(v, f, 3, 4, n)) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool TapeEach(const TapeValue& v, void* state, bool (*each)(void* state, const TapeValue& item)) {
    if (v.type() != Type::ARRAY) return false;
    simdjson::dom::array items = v.get_array().value_unsafe();
    for (TapeValue item : items) {
        // Items before a refused one have already reached `state`, which is why the vector reader
        // collects into a local list and moves it out only on true.
        if (!each(state, item)) return false;
    }
    return true;
}

}  // namespace Engine::detail
