#pragma once
// The text tables: tab-separated files with a header line of column ids ("ID", "EN", "SP",
// ...) and one text id per following line. Every CR and every LF ends a line by itself (a
// CR LF pair leaves an empty line between, which is skipped like any line without an id).
// Cells are verbatim: no trimming, quoting or escapes. Texts may hold the placeholders {0},
// {1}, ... and write a literal brace doubled.
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Localization {

using TextMap = std::unordered_map<std::string, std::string>;

std::vector<std::string_view> SplitTableLines(std::string_view text);
std::vector<std::string_view> SplitTableCells(std::string_view line);

// Adds the texts of one table's `column` to `texts`. `column` enters as the column used so far
// (1 before the first table) and leaves as the index of the first header cell equal to
// `columnId`, or unchanged when none is. A line without a cell at the column, or whose id is
// already in `texts`, is logged and skipped: the first text of an id stays.
void AddTextTable(std::string_view table, std::string_view columnId, size_t& column,
                  TextMap& texts);

// Fills the placeholders of `format` with `args`. False, with a reason in `error`, when a
// placeholder names a missing argument, is not a plain number, or a brace is unmatched.
bool FormatText(std::string_view format, std::span<const std::string> args, std::string& out,
                std::string& error);

}  // namespace Localization
