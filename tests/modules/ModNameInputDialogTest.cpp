// The module name dialog as the editor's add button opens it.
#include "EditorFixture.h"

#include <QStyle>

namespace {

using ModNameInputDialogTest = EditorTest;

// The name field shows its text at the size the dialog was laid out for, its points counted as
// pixels as in every layout, so a typed name shows whole within the field's 22 pixels: a line of
// text, the frame and the field's margin of a pixel above and below.
TEST_F(ModNameInputDialogTest, TheNameFieldShowsItsTextAtTheLaidOutSizeWithinTheField)
{
    showEditor();
    int pixels = 0;
    int needed = 0;
    int height = 0;
    dialogs.add(QVariant::fromValue(ModNameInputDialog::Driver([&](ModNameInputDialog* d) {
        d->show();
        QLineEdit* field = d->EdfModName;
        QTest::keyClicks(field, QStringLiteral("Water"));
        pixels = field->font().pixelSize();
        needed = field->fontMetrics().height() + 2 * field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
        height = field->height();
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    })));
    clickAdd();
    EXPECT_EQ(pixels, 13);
    EXPECT_LE(needed, height);
    EXPECT_EQ(editor->ModulesList->currentText(), QStringLiteral("Water"));
}

} // namespace
