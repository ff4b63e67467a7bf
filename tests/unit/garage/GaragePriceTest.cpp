// What skins, colours and buses cost, and in which currency the buy button shows a bus price.
#include <gtest/gtest.h>

#include "game/data/GameTempDate.h"
#include "game/menu/MainUICtr.h"

namespace {

TEST(GaragePrices, SkinAndColourPriceOfEveryGridEntry) {
    struct Case {
        int index;
        int skin;  // 0: free (entry 0) or one rewarded video
        int colour;
    };
    // Odd entries from 1 to 11 carry coin prices and even ones return 0, which for entries 2 to 12
    // means the video route rather than a free item.
    const Case cases[] = {
        {0, 0, 0},
        {1, 10000, 2000},
        {2, 0, 0},
        {3, 12000, 2000},
        {4, 0, 0},
        {5, 6000, 2000},
        {6, 0, 0},
        {7, 8000, 2000},
        {8, 0, 0},
        {9, 10000, 2000},
        {10, 0, 0},
        {11, 12000, 2000},
        {12, 0, 0},
        // Outside the grid nothing is for sale.
        {-1, 0, 0},
        {13, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainUICtr::SkinPrice(c.index), c.skin) << "skin " << c.index;
        EXPECT_EQ(MainUICtr::ColorPrice(c.index), c.colour) << "colour " << c.index;
    }
    // Skin prices do not rise with the index: entry 5 costs 6000, while entry 3 costs 12000.
    EXPECT_LT(MainUICtr::SkinPrice(5), MainUICtr::SkinPrice(3));
}

TEST(GaragePrices, BusCurrencyAndButtonLookAtTheirBoundaries) {
    struct Case {
        int price;
        bool diamonds;
        bool coinLook;
    };
    // The two predicates switch at different limits: payment is in diamonds up to and including
    // 10000, but the coin look already starts at 1001. From 1001 to 10000 both are true.
    const Case cases[] = {
        {0, true, false},    {120, true, false},   {1000, true, false},  {1001, true, true},
        {10000, true, true}, {10001, false, true}, {70000, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainUICtr::BusPaidInDiamonds(c.price), c.diamonds) << c.price;
        EXPECT_EQ(MainUICtr::BusPriceShowsCoins(c.price), c.coinLook) << c.price;
    }
}

TEST(GaragePrices, TheCataloguePricesShowInTheCurrencyTheyArePaidIn) {
    // Exactly one predicate must hold per price, so a catalogue price between 1001 and 10000 fails
    // here. Bus 0 is left out of the loop.
    GameTempDateRecord record;
    for (size_t bus = 1; bus < record.carUnlockCondition.size(); ++bus) {
        const int price = record.carUnlockCondition[bus];
        EXPECT_NE(MainUICtr::BusPaidInDiamonds(price), MainUICtr::BusPriceShowsCoins(price)) << "bus " << bus;
    }
}

}  // namespace
