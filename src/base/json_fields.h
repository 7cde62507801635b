#pragma once
// Field readers for the state files' JSON records. A member that is absent
// or null keeps its zero value; a member of another type is a decoding
// error; unknown members are ignored.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vorlane::json {

/// "json: cannot unmarshal <kind of v> into field <field> of type <want>";
/// "into value" instead of "into field <field>" when `field` is empty (the
/// document itself).
Error TypeError(std::string_view field, std::string_view want, const nlohmann::json& v);

/// Ok when `v` is an object or null; the type error naming `what` otherwise.
Status ExpectObject(const nlohmann::json& v, std::string_view what);

/// Reads the string member `key` of the object `obj` into `out`.
Status GetString(const nlohmann::json& obj, std::string_view key, std::string& out);

/// Reads the integer member `key` of the object `obj` into `out`.
Status GetInt(const nlohmann::json& obj, std::string_view key, int64_t& out);

/// Reads the boolean member `key` of the object `obj` into `out`.
Status GetBool(const nlohmann::json& obj, std::string_view key, bool& out);

}  // namespace vorlane::json
