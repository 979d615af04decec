// The promo's built-in tables as the build compiled them from content/:
// what the board advert says in which order, and the overlay's lettering.
// (The tools check sizes and characters.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "promo/content.h"
#include "settings/home_board.h"

namespace {

std::string LineText(int k) {
  const uint8_t* record = &PromoLines[k * kPromoLineBytes];
  return std::string(reinterpret_cast<const char*>(record + 1), record[0]);
}

TEST(PromoContent, LinesFollowTheBoardAdvertOrder) {
  EXPECT_EQ(LineText(0), "NoRtHeRn StAtIoN");
  for (int k : {4, 11, 14, 20, 27}) EXPECT_EQ(LineText(k), "") << k;
  EXPECT_EQ(LineText(5), "WHQ For :");
  EXPECT_EQ(LineText(12), "EHQ For :");
  EXPECT_EQ(LineText(15), "DHQ For :");
  EXPECT_EQ(LineText(21), "Distro For :");
  EXPECT_EQ(LineText(6).rfind("Valdoriel", 0), 0u) << "the group's own entry comes first";
  for (int k : {1, 2, 3, 6, 7, 8, 9, 10, 13, 16, 17, 18, 19, 28}) EXPECT_FALSE(LineText(k).empty()) << k;
  for (int k = 22; k <= 26; ++k) EXPECT_NE(LineText(k).find('-'), std::string::npos) << k;
  EXPECT_EQ(LineText(29).rfind("Call :", 0), 0u);
  EXPECT_NE(LineText(29).find(kHomeBoardNumber), std::string::npos) << "the number comes from home_board.h";
}

TEST(PromoContent, OverlayHoldsThreeBandsOfLettering) {
  int rowsWithLettering = 0;
  int bands = 0;
  bool inBand = false;
  for (int row = 0; row < kOverlayRows; ++row) {
    bool any = false;
    for (int column = 0; column < kOverlayColumns; ++column) {
      any = any || OverlayMask[row * kOverlayColumns + column] != 0;
    }
    rowsWithLettering += any;
    if (any && !inBand) ++bands;
    inBand = any;
  }
  // The name in large letters over two lines, then a line of small ones.
  EXPECT_EQ(bands, 3);
  EXPECT_GT(rowsWithLettering, 80);
}

}  // namespace
