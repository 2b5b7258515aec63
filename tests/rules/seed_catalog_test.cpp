// What every seed from 1 to 50 draws through the games' rules, held against
// the catalog committed beside this file, so a change to what a seed
// produces shows up as a failing line. After a deliberate change, write the
// catalog anew with BRINDLE_WRITE_SEED_CATALOG=1 and commit it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/SeededRandom.h"
#include "scenes/MatrixRules.h"
#include "scenes/OrderRules.h"
#include "scenes/PositionRules.h"

namespace {

const std::string kCatalog = std::string(BRINDLE_SOURCE_DIR) + "/tests/rules/seed_catalog.txt";

std::string cells(const std::vector<int>& list) {
    std::string out;
    for (int c : list) out += " " + std::to_string(c);
    return out;
}

// Each game draws from a source of its own seeded alike, in the order a
// run draws: Order levels 1 to 20, one Position deal, Matrix stages 1 to 10.
std::string catalog() {
    std::ostringstream out;
    out << "# Draws per seed through the games' rules; see seed_catalog_test.cpp.\n";
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        out << "seed " << seed << "\n";
        SeededRandom order(seed), position(seed), matrix(seed);
        for (int level = 1; level <= 20; ++level)
            out << "order " << level << ":" << cells(OrderRules::drawOrderPath(level, [&] { return order.next(); })) << "\n";
        out << "position:" << cells(PositionRules::dealPictures([&] { return position.next(); })) << "\n";
        int rabbits = MatrixRules::kFirstRabbits;
        for (int stage = 1; stage <= 10; ++stage) {
            out << "matrix " << stage << ":" << cells(MatrixRules::drawRabbitCells([&] { return matrix.next(); }, rabbits))
                << "\n";
            rabbits = MatrixRules::nextRabbitCount(rabbits);
        }
    }
    return out.str();
}

TEST(SeedCatalog, EverySeedDrawsWhatTheCatalogHolds) {
    const std::string now = catalog();
    const char* write = std::getenv("BRINDLE_WRITE_SEED_CATALOG");
    if (write && std::string(write) == "1") {
        std::ofstream(kCatalog, std::ios::binary) << now;
        GTEST_SKIP() << "wrote " << kCatalog;
    }
    std::ifstream file(kCatalog, std::ios::binary);
    ASSERT_TRUE(file) << "no catalog at " << kCatalog;
    std::istringstream held(std::string(std::istreambuf_iterator<char>(file), {})), made(now);
    std::string heldLine, madeLine, seed;
    for (int line = 1; std::getline(made, madeLine); ++line) {
        if (madeLine.rfind("seed ", 0) == 0) seed = madeLine;
        ASSERT_TRUE(std::getline(held, heldLine)) << "the catalog ends before line " << line;
        ASSERT_EQ(madeLine, heldLine) << "line " << line << " (" << seed << ")";
    }
    EXPECT_FALSE(std::getline(held, heldLine)) << "the catalog holds more lines than the seeds draw";
}

}  // namespace
