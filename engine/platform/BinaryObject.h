#pragma once
// The binary object form of saved records: CBOR (a standard, self-describing format that can
// only ever produce plain values, never instantiate a type) of an envelope
//   {"kind": "GameConfig", "version": 1, "data": <the record>}
// so a reader knows what a file holds and which build wrote it. A file of another kind, of a
// newer version than the reader knows, or not CBOR at all is refused with a line that says so.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Json.h"
#include "engine/platform/Files.h"

namespace Engine {

Bytes EncodeBinaryObject(std::string_view kind, int version, const Json& data);

// The record of `kind` in `bytes`, whose version must be 1 ... newestVersion. `source` names the
// file in the error ("'save.bin'"). Nesting deeper than 64 levels is refused.
FileResult<Json> DecodeBinaryObject(std::span<const std::uint8_t> bytes, std::string_view kind, int newestVersion,
                                    std::string_view source, int* version = nullptr);

}  // namespace Engine
