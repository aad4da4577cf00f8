// The word catalogue as a whole: how many rows name their label alone, how many words it holds,
// and the irregular rows it keeps exactly as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/doodle/PredefinedCatalog.h"

namespace {

// Splits at each comma and trims nothing, so stray spaces stay visible to the tests. "a,b" gives
// "a" from 0 and, with no comma left, "b" from 2 to the end. An empty row gives one empty element,
// so e[0] can be read for any row.
std::vector<std::string> Elements(const std::string& row) {
    std::vector<std::string> out;
    for (size_t start = 0;;) {
        const size_t comma = row.find(',', start);
        out.push_back(row.substr(start, comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// Indices of the rows for which `has` holds.
template <class F>
std::vector<int> RowsWhere(F has) {
    const DrawAI::PredefinedCatalog catalog;
    std::vector<int> out;
    // Rows are visited in index order, so the result is ascending and can be compared directly
    // with the expected lists.
    for (int i = 0; i < catalog.CatalogsCount(); ++i)
        if (has(Elements(catalog.catalogs[i]))) out.push_back(i);
    return out;
}

TEST(CatalogueFigures, RowsAloneElementsAndTheLongestRow) {
    const DrawAI::PredefinedCatalog catalog;
    size_t alone = 0, elements = 0, longest = 0;
    for (const std::string& row : catalog.GetCatalogs()) {
        const size_t n = Elements(row).size();
        // The comparison adds 1 for a row holding nothing but its label, and 0 otherwise.
        alone += n == 1;
        elements += n;
        longest = std::max(longest, n);
    }
    // Exact totals: adding or dropping a single word anywhere changes them, so a deliberate edit
    // of the catalogue has to update these figures too.
    EXPECT_EQ(alone, 74u);
    EXPECT_EQ(elements, 1394u);
    EXPECT_EQ(longest, 30u);
    EXPECT_EQ(Elements(catalog.catalogs[5]).size(), 30u) << "the longest row is the ant's";
}

TEST(CatalogueFigures, IrregularRowsAreExactlyThoseKept) {
    using Row = std::vector<std::string>;
    auto has = [](const Row& e, const std::string& word) { return std::find(e.begin(), e.end(), word) != e.end(); };
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must capture nothing at their
        // outer level.
        std::vector<int> (*rows)();
        std::vector<int> expected;
    };
    // The lists name all matching rows, so tidying a space or a spelling fails here just as a new
    // irregular row does. Row 22 holds "calves " and is thus listed under trailing spaces.
    const Case cases[] = {
        {"a trailing space", [] { return RowsWhere([](const Row& e) {
             return std::any_of(e.begin(), e.end(), [](const std::string& w) { return !w.empty() && w.back() == ' '; });
         }); }, {22, 100, 101, 161, 166, 235, 299}},
        {"a leading space", [] { return RowsWhere([](const Row& e) {
             return std::any_of(e.begin(), e.end(), [](const std::string& w) { return !w.empty() && w.front() == ' '; });
         }); }, {334}},
        {"a repeated element", [] { return RowsWhere([](const Row& e) {
             return std::set<std::string>(e.begin(), e.end()).size() != e.size();
         }); }, {46, 70, 72, 92, 108, 321}},
        {"the label crocodile", [] { return RowsWhere([](const Row& e) { return e[0] == "crocodile"; }); }, {4, 83}},
        {"recyling bin", [] { return RowsWhere([&](const Row& e) { return std::find(e.begin(), e.end(), "recyling bin") != e.end(); }); },
         {44, 78, 88, 220, 261, 326}},
        {"recycling bin", [] { return RowsWhere([&](const Row& e) { return std::find(e.begin(), e.end(), "recycling bin") != e.end(); }); },
         {11, 24}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rows(), c.expected) << c.what;
    const DrawAI::PredefinedCatalog catalog;
    // Two of the rows are also checked by their exact text, as the lists above show only where a
    // space is, not in which word.
    EXPECT_TRUE(has(Elements(catalog.catalogs[22]), "calves "));
    EXPECT_EQ(Elements(catalog.catalogs[334])[1], " bottle of wine");
}

}  // namespace
