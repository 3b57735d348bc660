/*
 * Applies the program's desktop identity and checks that the entry name and the icon's sizes reach
 * QGuiApplication, and that a new window with no icon of its own shows the same one.
 */
#include <QGuiApplication>
#include <QIcon>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/DesktopIdentity.h"

// The program's windows carry its icon, and the desktop matches them to the installed entry.
TEST(DesktopIdentityTest, WindowsCarryTheProgramsIconAndTheEntryName)
{
    // Both values belong to the whole application, so they are put back for later tests.
    const QIcon savedIcon = QGuiApplication::windowIcon();
    const QString savedName = QGuiApplication::desktopFileName();

    DesktopIdentity::apply();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "merrowin");
    const QList<QSize> sizes = QGuiApplication::windowIcon().availableSizes();
    EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
    QWidget window;
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.windowIcon().pixmap(48).toImage(), QGuiApplication::windowIcon().pixmap(48).toImage());

    QGuiApplication::setWindowIcon(savedIcon);
    QGuiApplication::setDesktopFileName(savedName);
}
