// Input: one byte choosing the language column, then one or more tables separated by NUL
// bytes, read in order as the manager reads its files. Every text that comes out is checked
// against the cells it came from and formatted against a plain reference formatter.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "game/localization/TextTable.h"

using namespace Localization;

namespace {

// The same rules as FormatText, written as directly as possible.
std::optional<std::string> ReferenceFormat(std::string_view f, const std::vector<std::string>& args) {
    std::string out;
    size_t i = 0;
    while (i < f.size()) {
        if (f.substr(i, 2) == "{{") {
            out += '{';
            i += 2;
        } else if (f.substr(i, 2) == "}}") {
            out += '}';
            i += 2;
        } else if (f[i] == '}') {
            return std::nullopt;
        } else if (f[i] == '{') {
            size_t j = i + 1;
            while (j < f.size() && f[j] >= '0' && f[j] <= '9') ++j;
            if (j == i + 1 || j >= f.size() || f[j] != '}' || j - i - 1 > 6) return std::nullopt;
            size_t n = std::stoul(std::string(f.substr(i + 1, j - i - 1)));
            if (n >= args.size()) return std::nullopt;
            out += args[n];
            i = j + 1;
        } else {
            out += f[i++];
        }
    }
    return out;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (Engine::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    if (size == 0) return 0;
    static const char* const COLUMNS[] = {"EN", "SP", "AR", "JA", "ID", ""};
    std::string_view columnId = COLUMNS[data[0] % std::size(COLUMNS)];
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    TextMap texts;
    size_t column = 1;
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\0', start);
        if (end == std::string_view::npos) end = input.size();
        std::string_view table = input.substr(start, end - start);
        AddTextTable(table, columnId, column, texts);
        start = end + 1;
    }

    const std::vector<std::string> args{"a", "{0}", "}"};
    for (const auto& [id, text] : texts) {
        Check(!id.empty());
        for (std::string_view s : {std::string_view(id), std::string_view(text)}) {
            Check(s.find_first_of("\r\n\t") == std::string_view::npos);
        }
        Check(input.find(id) != std::string_view::npos && input.find(text) != std::string_view::npos);
        for (size_t n = 0; n <= args.size(); ++n) {
            std::vector<std::string> some(args.begin(), args.begin() + n);
            std::string out, error;
            bool ok = FormatText(text, some, out, error);
            auto expected = ReferenceFormat(text, some);
            Check(ok == expected.has_value());
            Check(ok ? out == *expected : !error.empty());
        }
    }
    // The raw input as one format too, so every byte sequence reaches the formatter.
    std::string out, error;
    auto expected = ReferenceFormat(input, args);
    Check(FormatText(input, args, out, error) == expected.has_value());
    if (expected) Check(out == *expected);
    return 0;
}
