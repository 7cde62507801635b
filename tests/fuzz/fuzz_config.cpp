// Fuzzes the reading of vorlane.yaml: the full configuration and the light
// readers that other commands use on the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/parse.h"
#include "config/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)vorlane::config::ParseConfig(text);
  (void)vorlane::config::ParseDirsFromContent(text);
  (void)vorlane::config::ParseRulesFromContent(text);
  return 0;
}
