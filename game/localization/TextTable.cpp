/*
 * Reads tab-separated text tables into a map and fills numbered placeholders in single texts.
 * AddTextTable finds the language's column in the first line, then adds one text per later line,
 * logging a line it cannot use and carrying on. FormatText stops at its first error and leaves the
 * logging to its caller. The split functions return views into the given text, so that text must
 * outlive their results.
 */
#include "game/localization/TextTable.h"

#include "engine/core/Log.h"

namespace Localization {

namespace {
// Each separator character splits on its own, so "a", tab, tab, "b" gives "a", an empty part and
// "b". The result has at least one part even for empty text, which is what makes lines.front() and
// cells[0] valid in AddTextTable.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}
}  // namespace

// A CRLF pair leaves an empty line between two real ones. AddTextTable skips it, but it counts in
// the logged index: the second line of a CRLF file has index 2.
std::vector<std::string_view> SplitTableLines(std::string_view text) {
    return Split(text, "\r\n");
}

std::vector<std::string_view> SplitTableCells(std::string_view line) {
    return Split(line, "\t");
}

void AddTextTable(std::string_view table, std::string_view columnId, size_t& column,
                  TextMap& texts) {
    std::vector<std::string_view> lines = SplitTableLines(table);
    std::vector<std::string_view> header = SplitTableCells(lines.front());
    // The first matching cell wins; without a match the column stays as the caller passed it.
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] == columnId) {
            column = i;
            break;
        }
    }
    for (size_t index = 1; index < lines.size(); ++index) {
        std::vector<std::string_view> cells = SplitTableCells(lines[index]);
        if (cells[0].empty()) continue;
        std::string id(cells[0]);
        std::string failure;
        // An empty cell within range still counts as a text: it takes the id, and a later line
        // cannot fill it.
        if (column >= cells.size()) {
            failure = "the line has " + std::to_string(cells.size()) +
                      " cells and no text in column " + std::to_string(column);
        } else if (!texts.try_emplace(id, cells[column]).second) {
            failure = "this id already has a text";
        } else {
            continue;
        }
        Engine::Log::Error("Error while adding translation id: " + id + ", " + failure +
                           " - At Index " + std::to_string(index));
    }
}

// With the arguments "Ana" and "5", "{1} for {0} {{x}}" becomes "5 for Ana {x}". On false, out
// holds only what was built before the error.
bool FormatText(std::string_view format, std::span<const std::string> args, std::string& out,
                std::string& error) {
    out.clear();
    out.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            error = "the text has an unmatched '}' at " + std::to_string(i);
            return false;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) {
            error = "the text has an unmatched '{' at " + std::to_string(i);
            return false;
        }
        std::string_view inside = format.substr(i + 1, close - i - 1);
        // More digits than any argument list could need would only overflow the index.
        bool number = !inside.empty() && inside.size() <= 6 &&
                      inside.find_first_not_of("0123456789") == std::string_view::npos;
        if (!number) {
            error = "the placeholder {" + std::string(inside) + "} is not an argument number";
            return false;
        }
        // At most six digits keeps the value at 999999 or below, so stoul cannot throw. Leading
        // zeros are accepted: {01} is argument 1.
        size_t n = std::stoul(std::string(inside));
        if (n >= args.size()) {
            error = "the placeholder {" + std::string(inside) + "} has no argument (" +
                    std::to_string(args.size()) + " given)";
            return false;
        }
        out += args[n];
        // Resumes after the closing brace of the format, so braces inside an inserted argument are
        // not scanned as placeholders.
        i = close;
    }
    return true;
}

}  // namespace Localization
