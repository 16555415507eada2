// libFuzzer entry: ReadSettings over arbitrary DELP.CFG bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/properties.h"

// Passes the fuzzer's bytes, uncopied, to the settings check and turns a described violation into
// an abort.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The explicit size matters: the bytes may contain NUL and carry no terminator.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  return recipesort::fuzz::AbortOnViolation(recipesort::fuzz::CheckSettingsReader(input));
}
