/*
 * Checks a two-button control inside real dialogs: captions, geometry, the default button, and
 * which clicks and keys raise OKAction or CancelAction. Showing the dialog runs the control's Open
 * handlers, so tests connect to its signals before show(). The last case checks that a
 * DialogShared subclass with no Validate() of its own cannot confirm.
 */
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "MerTest.h"
#include "controls/DialogShared.h"
#include "controls/OKCancelControl.h"

class OKCancelControlTest : public MerTest
{
};

TEST_F(OKCancelControlTest, OpenSwapsRolesAndKeepsCaptionsFromOpenHandler)
{
    QDialog dialog;
    auto* pair = new OKCancelControl(&dialog);
    // Two 80-pixel buttons with a 12-pixel gap make 172, so the right one starts at 80 + 12 = 92.
    EXPECT_EQ(pair->size(), QSize(172, 22));
    pair->setCancelButtonText("Cancel");
    pair->setActionButtonText("OK");
    QObject::connect(pair, &OKCancelControl::Open, [pair] { pair->setActionButtonText("Remove"); });
    dialog.show();
    EXPECT_EQ(pair->rightButton()->text(), "Remove");
    EXPECT_EQ(pair->ActionButtonText(), "Remove");
    EXPECT_TRUE(pair->rightButton()->isDefault());
    EXPECT_FALSE(pair->leftButton()->isDefault());
    EXPECT_EQ(pair->rightButton()->geometry(), QRect(92, 0, 80, 22));
    EXPECT_EQ(pair->leftButton()->geometry(), QRect(0, 0, 80, 22));

    pair->setCancelButtonText("Stop");
    EXPECT_EQ(pair->rightButton()->text(), "Remove");
    EXPECT_EQ(pair->leftButton()->text(), "Stop");
}

TEST_F(OKCancelControlTest, DisabledActionButtonOnlyCancels)
{
    QDialog dialog;
    auto* pair = new OKCancelControl(&dialog);
    pair->setActionButtonEnabled(false);
    QSignalSpy ok(pair, &OKCancelControl::OKAction);
    QSignalSpy cancel(pair, &OKCancelControl::CancelAction);
    dialog.show();
    QApplication::setActiveWindow(&dialog);

    // Disabling the action button must also block Return, the key with which a QDialog presses its
    // default button.
    QTest::mouseClick(pair->rightButton(), Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(ok.count(), 0);

    QTest::mouseClick(pair->leftButton(), Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(cancel.count(), 2);

    pair->setActionButtonEnabled(true);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::mouseClick(pair->rightButton(), Qt::LeftButton);
    EXPECT_EQ(ok.count(), 2);
}

namespace {
// Leaves Validate() to the base class, so confirm() can return true just when the base accepts by
// default.
class NeverValid : public DialogShared
{
public:
    bool confirm()
    {
        if (Validate())
            IsOK = true;
        return IsOK;
    }
};
} // namespace

TEST_F(OKCancelControlTest, DialogWithoutValidateNeverConfirms)
{
    NeverValid dialog;
    EXPECT_FALSE(dialog.confirm());
}
