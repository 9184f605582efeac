#include <gtest/gtest.h>

#include "location.h"

namespace {

silk::Location Here()
{
    return FROM_HERE;
}

} // namespace

TEST(Location, FromHereNamesFunctionFileAndLine)
{
    const silk::Location loc = Here();
    EXPECT_STREQ(loc.function(), "Here");
    EXPECT_EQ(loc.ToString(), "Here@location_test.cpp:" + std::to_string(loc.line()));
    EXPECT_GT(loc.line(), 0);
}

TEST(Location, EqualityComparesAllThreeParts)
{
    const silk::Location a("f", "/x/a.cpp", 3);
    EXPECT_EQ(a, silk::Location("f", "/x/a.cpp", 3));
    EXPECT_NE(a, silk::Location("g", "/x/a.cpp", 3));
    EXPECT_NE(a, silk::Location("f", "/x/b.cpp", 3));
    EXPECT_NE(a, silk::Location("f", "/x/a.cpp", 4));
    EXPECT_EQ(silk::Location().ToString(), "unknown@unknown:-1");
}
