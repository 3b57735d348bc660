#include "MerTest.h"
#include "platform/PDFClasses.h"

// Font availability asks fontconfig for a real face in the weight and slant wanted; the
// Liberation faces stand in for Arial, nothing stands in for Monaco or Gulim.
TEST(PDFClassesTest, FindsFacesByFamilyWeightAndSlant)
{
    const struct
    {
        const char* name;
        bool bold;
        bool italic;
        bool available;
    } cases[] = {
        {"Arial", true, true, true},       {"Arial", false, false, true},
        {"Liberation Sans", true, false, true},
        {"NanumGothic", false, false, true}, {"NanumGothic", true, true, false}, // no italic face
        {"Monaco", true, true, false},     {"Gulim", true, true, false},
        {"", false, false, false},         {"No Such Family 42", false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PDFClasses::IsFontAvailable(c.name, c.bold, c.italic), c.available)
            << c.name << " bold=" << c.bold << " italic=" << c.italic;
    EXPECT_FALSE(PDFClasses::DefaultFontFamily().isEmpty());
}

TEST(PDFClassesTest, TestsCanDecideAvailability)
{
    PDFClasses::setFontAvailabilityTest([](const QString& name, bool, bool) { return name == "Gulim"; });
    EXPECT_TRUE(PDFClasses::IsFontAvailable("Gulim", true, true));
    EXPECT_FALSE(PDFClasses::IsFontAvailable("Arial", true, true));
    PDFClasses::setFontAvailabilityTest({});
    EXPECT_TRUE(PDFClasses::IsFontAvailable("Arial", true, true));
}
