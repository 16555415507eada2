// The small text rules that every kind's layout uses.
#include "export/recipe_fields.h"

#include <array>

#include "common/text.h"

namespace recipesort {
namespace {

// The two-word category names kept whole when categories are split at blanks.
constexpr std::array<std::string_view, 4> kTwoWordCategories = {"main dish", "side dish",
                                                                "meat loaf", "ground beef"};

// The labels that begin a note, source or author's line rather than a direction.
constexpr std::array<std::string_view, 20> kNoteLabels = {
    "from:",        "from the ",    "posted by",  "source:",        "typed by",
    "typed in by",  "recipe by",    "shared by",  "contributed by", "formatted by",
    "converted by", "submitted by", "entered by", "courtesy of",    "note:",
    "notes:",       "origin:",      "date:",      "per:",           "recipe from"};

// A yield of this many servings says no more than its number.
constexpr std::string_view kServingsWord = " servings";

// The most a yield's number may be: a whole number that any importer reads.
constexpr int kLargestYield = 1000000;

// Changes A to Z only, whatever the locale; the bytes of multi-byte UTF-8 characters pass through
// unchanged.
char LowerAscii(char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// Only `text` is folded: a capital in `lower_literal` would never match.
bool BeginsWithFolded(std::string_view text, std::string_view lower_literal) {
  if (text.size() < lower_literal.size()) return false;
  for (std::size_t at = 0; at < lower_literal.size(); ++at) {
    if (LowerAscii(text[at]) != lower_literal[at]) return false;
  }
  return true;
}

bool IsDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

// Empty pieces are dropped: "Soups, , Main  dish" gives "Soups" and "Main dish". Without a further
// comma, find gives npos and substr takes the whole rest.
std::vector<std::string> SplitAtCommas(std::string_view text) {
  std::vector<std::string> categories;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string category = CollapseBlanks(text.substr(0, comma));
    if (!category.empty()) categories.push_back(category);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return categories;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  const std::string collapsed = CollapseBlanks(text);
  // `rest` is a view into `collapsed`, which must outlive the loop. Single blanks between words
  // mean that no empty word arises.
  std::string_view rest = collapsed;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    words.emplace_back(rest.substr(0, blank));
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  return words;
}

bool IsTwoWordCategory(const std::string& first, const std::string& second) {
  const std::string pair = first + " " + second;
  for (const std::string_view name : kTwoWordCategories) {
    // Equal length plus a matching start makes this a whole comparison without regard to case.
    if (pair.size() == name.size() && BeginsWithFolded(pair, name)) return true;
  }
  return false;
}

// "Main dish Cakes & Pies" gives "Main dish" and "Cakes & Pies": the first two words match a known
// pair, "Cakes" stands alone, then "&" joins "Pies" to it. Each extra ++at skips the word just
// taken in. An "&" at the start or end has nothing to join and stays a category of its own.
std::vector<std::string> SplitAtBlanks(std::string_view text) {
  const std::vector<std::string> words = Words(text);
  std::vector<std::string> categories;
  for (std::size_t at = 0; at < words.size(); ++at) {
    if (at + 1 < words.size() && IsTwoWordCategory(words[at], words[at + 1])) {
      categories.push_back(words[at] + " " + words[at + 1]);
      ++at;
    } else if (words[at] == "&" && !categories.empty() && at + 1 < words.size()) {
      categories.back() += " & " + words[at + 1];
      ++at;
    } else {
      categories.push_back(words[at]);
    }
  }
  return categories;
}

}  // namespace

// One comma anywhere makes commas the only separators, so "Quick breads, Soups" keeps "Quick
// breads" whole, while "Quick breads" alone becomes two categories.
std::vector<std::string> SplitCategories(std::string_view text) {
  return text.find(',') != std::string_view::npos ? SplitAtCommas(text) : SplitAtBlanks(text);
}

// Takes the first run of digits: "4-6 servings" gives 4 and "Makes 24" gives 24. No digits, or a
// number of 0, gives 1, so the result lies between 1 and kLargestYield.
int YieldNumber(std::string_view yield) {
  const std::size_t first = yield.find_first_of("0123456789");
  if (first == std::string_view::npos) return 1;
  long long number = 0;
  for (std::size_t at = first; at < yield.size() && IsDigit(yield[at]); ++at) {
    number = number * 10 + (yield[at] - '0');
    // Checked after each digit, so `number` stays below about ten million and a long run of digits
    // cannot overflow it.
    if (number > kLargestYield) return kLargestYield;
  }
  return number == 0 ? 1 : static_cast<int>(number);
}

// "6 servings" loses its suffix and leaves "6", so false; "4-6 servings" leaves "4-6" and "2
// loaves" keeps its word, so both are true. An empty yield is false, which keeps an empty yield
// line out of the description.
bool YieldSaysMore(std::string_view yield) {
  std::string_view text = TrimBlanks(yield);
  if (text.size() > kServingsWord.size() &&
      BeginsWithFolded(text.substr(text.size() - kServingsWord.size()), kServingsWord)) {
    text.remove_suffix(kServingsWord.size());
  }
  for (const char byte : text) {
    if (!IsDigit(byte)) return true;
  }
  return false;
}

std::string CollapseBlanks(std::string_view text) {
  std::string collapsed;
  collapsed.reserve(text.size());
  for (const char byte : TrimBlanks(text)) {
    // Only the space character is collapsed; a tab inside the text is kept.
    if (byte == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
    collapsed += byte;
  }
  return collapsed;
}

// The label must open the line, after leading blanks and in any case: "  SOURCE: a newspaper" is a
// note, "See source: above" is not.
bool IsNoteLine(std::string_view line) {
  const std::string_view text = TrimLeadingBlanks(line);
  for (const std::string_view label : kNoteLabels) {
    if (BeginsWithFolded(text, label)) return true;
  }
  return false;
}

// An empty line counts as blank, as does one of spaces and tabs only.
bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::vector<std::string> Paragraphs(std::span<const std::string> lines) {
  std::vector<std::string> paragraphs;
  std::string paragraph;
  const auto end_paragraph = [&] {
    if (!paragraph.empty()) paragraphs.push_back(std::move(paragraph));
    // A moved-from string has an unspecified value, so it is cleared before the next paragraph is
    // built in it.
    paragraph.clear();
  };
  for (const std::string& line : lines) {
    if (IsBlankLine(line)) {
      end_paragraph();
      continue;
    }
    if (!paragraph.empty()) paragraph += ' ';
    paragraph += CollapseBlanks(line);
  }
  // The last paragraph may have no blank line after it to end it.
  end_paragraph();
  return paragraphs;
}

// Blank lines cut the text into blocks, and a block's first line decides for all of it: one that
// opens with "Source:" goes to the notes with every line below it. Steps and notes each keep their
// order, and entries already in them stay in front.
void AddDirectionsAndNotes(std::span<const std::string> lines, std::vector<std::string>& steps,
                           std::vector<std::string>& notes) {
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = start;
    while (end < lines.size() && !IsBlankLine(lines[end])) ++end;
    if (end > start) {
      std::vector<std::string>& place = IsNoteLine(lines[start]) ? notes : steps;
      // The block holds no blank line, so Paragraphs joins it into a single entry.
      for (std::string& paragraph : Paragraphs(lines.subspan(start, end - start))) {
        place.push_back(std::move(paragraph));
      }
    }
    // Steps over the blank line that ended the block. After the last block this may be one past
    // lines.size(), which the loop's "<" allows for.
    start = end + 1;
  }
}

}  // namespace recipesort
