// The small text rules that every kind's layout uses: categories split as the recipe names them,
// the number in a yield, blanks made one, note paragraphs told from directions, and paragraphs
// made of lines.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recipesort {

// Categories as a recipe names them: split at commas where the text has commas; otherwise at
// blanks, keeping whole the two-word names "main dish", "side dish", "meat loaf" and
// "ground beef", and joining a lone "&" to the words on both sides ("Cookies & Squares").
std::vector<std::string> SplitCategories(std::string_view text);

// The first whole number in a yield ("2 loaves" gives 2, "1 1/2 dozen" gives 1); 1 when it holds
// none, or only 0.
int YieldNumber(std::string_view yield);

// True when the yield says more than its number ("2 loaves", not "6" or "6 servings").
bool YieldSaysMore(std::string_view yield);

// The text with blanks trimmed at both ends and each run of blanks inside made one.
std::string CollapseBlanks(std::string_view text);

// True when the line begins (after blanks, in any letter case) with a label of a note, a source
// or an author's line: "From:", "Posted by", "Source:" and the like.
bool IsNoteLine(std::string_view line);

// True when the line holds nothing but blanks and tabs.
bool IsBlankLine(std::string_view line);

// The lines split into paragraphs at blank lines; each paragraph's lines trimmed and joined with
// one blank, runs of blanks made one.
std::vector<std::string> Paragraphs(std::span<const std::string> lines);

// Directions and notes from the lines after a recipe's ingredients: each paragraph that begins
// with a note line is a note, every other is a step.
void AddDirectionsAndNotes(std::span<const std::string> lines, std::vector<std::string>& steps,
                           std::vector<std::string>& notes);

}  // namespace recipesort
