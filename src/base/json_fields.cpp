/*
 * Reads typed members out of decoded JSON objects, reporting mismatches with texts in the "json:
 * cannot unmarshal" form. Member is the shared lookup: a non-object, a missing key and a null
 * member all give nullptr, which every Get* treats as success and leaves `out` untouched. A member
 * of any other type goes through TypeError, whose kind word comes from KindOf.
 */
#include "base/json_fields.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace vorlane::json {

namespace {

std::string KindOf(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::object:
      return "object";
    case nlohmann::json::value_t::array:
      return "array";
    case nlohmann::json::value_t::string:
      return "string";
    case nlohmann::json::value_t::boolean:
      return "bool";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return "number";
    // Null and any other type outside the cases above are all reported as "null".
    default:
      return "null";
  }
}

const nlohmann::json* Member(const nlohmann::json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(std::string(key));
  if (it == obj.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace

Error TypeError(std::string_view field, std::string_view want, const nlohmann::json& v) {
  // For example, a string under "count" gives "json: cannot unmarshal string into field count of
  // type int".
  const std::string into = field.empty() ? "value" : "field " + std::string(field);
  return MakeError("json: cannot unmarshal " + KindOf(v) + " into " + into + " of type " +
                   std::string(want));
}

Status ExpectObject(const nlohmann::json& v, std::string_view what) {
  // Null counts as an object here, matching the rule that absent or null values keep their zero
  // value.
  if (v.is_object() || v.is_null()) return Status::Ok();
  return TypeError(what, "object", v);
}

Status GetString(const nlohmann::json& obj, std::string_view key, std::string& out) {
  const nlohmann::json* m = Member(obj, key);
  if (m == nullptr) return Status::Ok();
  if (!m->is_string()) return TypeError(key, "string", *m);
  out = m->get<std::string>();
  return Status::Ok();
}

Status GetInt(const nlohmann::json& obj, std::string_view key, int64_t& out) {
  const nlohmann::json* m = Member(obj, key);
  if (m == nullptr) return Status::Ok();
  // is_number_integer is true for unsigned values as well, so the signed case has to exclude them
  // explicitly.
  if (m->is_number_integer() && !m->is_number_unsigned()) {
    out = m->get<int64_t>();
    return Status::Ok();
  }
  // Unsigned values up to 9223372036854775807 are accepted; 9223372036854775808 and any float,
  // even 2.0, are type errors.
  if (m->is_number_unsigned() &&
      m->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    out = static_cast<int64_t>(m->get<uint64_t>());
    return Status::Ok();
  }
  return TypeError(key, "int", *m);
}

Status GetBool(const nlohmann::json& obj, std::string_view key, bool& out) {
  const nlohmann::json* m = Member(obj, key);
  if (m == nullptr) return Status::Ok();
  if (!m->is_boolean()) return TypeError(key, "bool", *m);
  out = m->get<bool>();
  return Status::Ok();
}

}  // namespace vorlane::json
