#pragma once
// The fixed table that gives each output class of the doodle model its words. Row i belongs to
// score i. Element 0 of a row (elements are joined by a comma, no added spaces) is the class's
// own label, the word reported when a doodle is recognised as this class but not as the
// target; the other elements are target words a doodle of this class also counts as. Rows are
// kept exactly as written, irregularities included (trailing spaces, repeats, two spellings of
// "recycling bin"): matching works on a row's raw text.
#include <array>
#include <string>

namespace DrawAI {

class PredefinedCatalog {
public:
    static constexpr int CATALOG_ROWS = 340;

    PredefinedCatalog();

    // The number of rows: the number of scores the model produces.
    int CatalogsCount() const { return static_cast<int>(catalogs.size()); }
    // The rows themselves, shared, not a copy.
    const std::array<std::string, CATALOG_ROWS>& GetCatalogs() const { return catalogs; }

    std::array<std::string, CATALOG_ROWS> catalogs;
};

}  // namespace DrawAI
