// Measures the recipe export on a run's sorted files: reads every complete recipe of the sorted
// files in the current directory (a directory where recipesort has run), hands each to an export
// into DIR, and prints the recipes, the time and the peak resident memory of the whole. A
// measurement, not a test.
//
//   export_bench DIR      (DIR must be missing or empty)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "convert/line_rules.h"
#include "export/export_sink.h"

namespace {

struct SortedFileKind {
  const char* file;
  recipesort::RecipeKind kind;
  recipesort::LineKind (*classify)(std::string_view);
};

constexpr SortedFileKind kSortedFiles[] = {
    {"COMPCHEF", recipesort::RecipeKind::kCompChef, recipesort::ClassifyCompuChefLine},
    {"IMPORT.MMF", recipesort::RecipeKind::kMealMast, recipesort::ClassifyImportableMealMasterLine},
    {"MEALMAST", recipesort::RecipeKind::kMealMast, recipesort::ClassifyExtractedMealMasterLine},
    {"MRS-MAST", recipesort::RecipeKind::kMrsMast, recipesort::ClassifyMrsLine},
    {"OTHER", recipesort::RecipeKind::kOther, recipesort::ClassifyOtherLine},
    {"STEVENS", recipesort::RecipeKind::kStevens, recipesort::ClassifyStevensLine},
    {"VITTLES", recipesort::RecipeKind::kVittles, recipesort::ClassifyVittlesLine},
};

// Reads one sorted file a line at a time and hands each complete recipe on, so that the bench
// itself holds one recipe at a time.
bool ExportFile(const SortedFileKind& sorted, recipesort::ExportSink& sink) {
  std::ifstream file(sorted.file, std::ios::binary);
  recipesort::FinishedRecord record{sorted.kind, {}, {sorted.file, 0}};
  bool inside = false;
  std::int64_t line_number = 0;
  for (std::string line; std::getline(file, line);) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const recipesort::LineKind kind = sorted.classify(line);
    if (kind == recipesort::LineKind::kHeader && !inside) {
      inside = true;
      record.lines.clear();
      record.origin.header_line = line_number;
    }
    if (!inside) continue;
    record.lines.push_back(line);
    if (kind == recipesort::LineKind::kTerminator) {
      inside = false;
      if (!sink.Add(record)) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: export_bench DIR\n", stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::optional<recipesort::TextDecoder> decoder = recipesort::TextDecoder::Open();
  recipesort::ExportFailure failure;
  std::unique_ptr<recipesort::ExportSink> sink =
      decoder ? recipesort::ExportSink::Open(argv[1], std::move(*decoder), failure) : nullptr;
  bool exported = sink != nullptr;
  for (const SortedFileKind& sorted : kSortedFiles) {
    exported = exported && ExportFile(sorted, *sink);
  }
  exported = exported && sink->Finish();
  if (!exported) {
    if (sink) failure = sink->Failure();
    std::fprintf(stderr, "export_bench: error %d on %s\n", failure.error_number,
                 failure.file.c_str());
    return 1;
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const recipesort::ExportSummary& summary = sink->Summary();
  std::printf("recipes %lld  without ingredients %lld  unfit %lld  seconds %.3f  peak KiB %ld\n",
              static_cast<long long>(summary.recipes),
              static_cast<long long>(summary.without_ingredients),
              static_cast<long long>(summary.unfit), spent.count(), usage.ru_maxrss);
  return 0;
}
