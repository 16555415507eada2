// A finished recipe as the export takes it in: its kind, its lines as the conversion pass reads
// them from its sorted file (from the header line to the terminator line), and where it came from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace recipesort {

// The seven kinds of recipe that the sorting pass tells apart. Both Meal-Master forms share one
// layout and so one kind.
enum class RecordKind { kOther, kPlattero, kCompuChef, kMealMaster, kMrs, kStevens, kVittles };

// Where a recipe came from: the capture's name and the input line number of its header.
struct RecordOrigin {
  std::string capture_name;
  std::int64_t header_line = 0;
};

struct FinishedRecord {
  RecordKind kind = RecordKind::kOther;
  std::vector<std::string>
      lines;  // bytes as read, without line ends; header first, terminator last
  RecordOrigin origin;
};

}  // namespace recipesort
