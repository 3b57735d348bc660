#include "app/StartupWarmup.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

// The warm-up ends whether the start went on to the application or stopped before it, and
// leaves the fonts as they were: each case would hang or crash here otherwise.
TEST(StartupWarmupTest, EndsWithOrWithoutTheApplicationAndLeavesTheFontsAlone)
{
    const int height = QFontMetrics(QFont(QStringLiteral("DejaVu Sans"), 12)).height();
    for (const bool ready : {false, true}) {
        StartupWarmup::begin();
        if (ready)
            StartupWarmup::applicationReady();
        StartupWarmup::finish();
        EXPECT_EQ(QFontMetrics(QFont(QStringLiteral("DejaVu Sans"), 12)).height(), height) << ready;
    }
    // Ending twice, or without a start, is harmless.
    StartupWarmup::finish();
}
