// libFuzzer entry: a whole two-pass run over an arbitrary capture and DELP.CFG; built as
// fuzz_keep_going (RECIPESORT_FUZZ_KEEP_GOING), the same run and then the run with --keep-going,
// held against each other. A run whose files could not all be checked within the line check's
// budget passes; such runs are counted and reported on stderr as they grow (at each power of two)
// and at the end.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/properties.h"

namespace {

#ifdef RECIPESORT_FUZZ_KEEP_GOING
constexpr auto kCheck = recipesort::fuzz::CheckRunWithKeepGoing;
#else
constexpr auto kCheck = recipesort::fuzz::CheckWholeRun;
#endif

void ReportUnchecked() {
  const recipesort::fuzz::WholeRunCounts& counts = recipesort::fuzz::CountsOfWholeRuns();
  std::fprintf(stderr, "whole run: %zu of %zu runs passed with files left unchecked (%zu files)\n",
               counts.runs_with_unchecked_files, counts.runs, counts.unchecked_files);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::atexit(ReportUnchecked);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const recipesort::fuzz::WholeRunCounts& counts = recipesort::fuzz::CountsOfWholeRuns();
  const std::size_t unchecked_before = counts.runs_with_unchecked_files;
  const int result = recipesort::fuzz::AbortOnViolation(kCheck(input));
  if (counts.runs_with_unchecked_files != unchecked_before &&
      std::has_single_bit(counts.runs_with_unchecked_files)) {
    ReportUnchecked();
  }
  return result;
}
