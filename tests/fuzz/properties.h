// The properties that the fuzz targets check, one function per target. Each takes the fuzzer's
// bytes and returns an empty text when every property holds, else a description of the first
// one that fails. The fuzz entry points abort on a description; regression tests expect none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace recipesort::fuzz {

// The bytes are a file read as the passes read: line by line with the end test after each line,
// through read buffers of 1 to 16 bytes or 64 KiB (chosen by the first byte), held against the
// byte-at-a-time model and against the input itself.
std::string CheckLineReader(std::string_view input);

// The bytes are DELP.CFG, read by ReadSettings through read buffers of 1 byte and 64 KiB.
std::string CheckSettingsReader(std::string_view input);

// A whole run of the program, over files held in memory, on a capture and a DELP.CFG taken from
// the bytes (see WholeRunInput).
std::string CheckWholeRun(std::string_view input);
// The same, and then the same run with --keep-going, held against the run without it.
std::string CheckRunWithKeepGoing(std::string_view input);

// The line check of a written file gives up when its budget of work runs out; such a file passes
// unchecked. These count the runs checked so far in this process and what went unchecked, so
// that the fuzz target can report it and the regression tests can demand that nothing did.
struct WholeRunCounts {
  std::size_t runs = 0;
  std::size_t runs_with_unchecked_files = 0;
  std::size_t unchecked_files = 0;
};
const WholeRunCounts& CountsOfWholeRuns();

// The bytes of a whole-run input: one byte holding the length of the DELP.CFG bytes (255: there
// is no DELP.CFG), those bytes, then the capture. A first byte beyond the input's length takes
// what there is.
inline constexpr unsigned char kNoSettingsFile = 255;
std::string WholeRunInput(std::string_view settings, std::string_view capture);
std::string WholeRunInputWithoutSettings(std::string_view capture);

}  // namespace recipesort::fuzz
