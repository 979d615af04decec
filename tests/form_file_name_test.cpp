// The application file's name rule.
#include <gtest/gtest.h>

#include <string>

#include "form/application_file.h"

namespace {

// Puts the handle into a ShortString, asks MakeApplicationFileName for the name, then copies
// Length() bytes from the name, starting after its first byte.
std::string NameFor(const std::string& handle) {
  ShortString h;
  h.Append(handle.c_str());
  ShortString name;
  MakeApplicationFileName(h, name);
  return std::string(reinterpret_cast<const char*>(name.bytes + 1), name.Length());
}

// Each row traces the rule: "abcdefgh ijk" keeps its first eight characters as "ABCDEFGH", drops
// the rest and gains ".APL".
TEST(FormFileName, FollowsTheHandle) {
  struct Case {
    const char* handle;
    const char* name;
  } cases[] = {
      {"ab cd", "AB_CD.APL"},
      {"longhandle", "LONGHAND.APL"},
      {"Zed", "ZED.APL"},
      {"   ", "___.APL"},
      {"x", "X.APL"},
      {"MiXeD-9!", "MIXED-9!.APL"},
      {"abcdefgh ijk", "ABCDEFGH.APL"},
      {"~#$%&'()", "~#$%&'().APL"},
      // Nothing that could lead out of the current directory survives.
      {"../etc/x", ".._ETC_X.APL"},
      {"a\\b:c", "A_B_C.APL"},
      {"<>\"|?*", "______.APL"},
      {"/", "_.APL"},
      {"C:x", "C_X.APL"},
  };
  // The handle is printed so a failing row can be told apart.
  for (const Case& c : cases) EXPECT_EQ(c.name, NameFor(c.handle)) << c.handle;
}

// Case and anything past the eighth character are ignored, but the eighth character itself still
// counts.
TEST(FormFileName, OnlyTheFirstEightCharactersCount) {
  EXPECT_EQ(NameFor("Handle12"), NameFor("handle12 and more"));
  EXPECT_NE(NameFor("Handle12"), NameFor("Handle13"));
}

}  // namespace
