#include <gtest/gtest.h>

#include "location.h"

namespace {

// Keep this function where it is: the case below checks the line number of
// its FROM_HERE as written (line 11).
silk::Location Here()
{
    return FROM_HERE;
}

} // namespace

TEST(Location, FromHereNamesFunctionFileAndLine)
{
    const silk::Location loc = Here();
    EXPECT_STREQ(loc.function(), "Here");
    EXPECT_EQ(loc.line(), 11);
    EXPECT_EQ(loc.ToString(), "Here@location_test.cpp:11");
    EXPECT_TRUE(std::string(loc.file()).find("core/tests/location_test.cpp") != std::string::npos)
        << loc.file();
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
