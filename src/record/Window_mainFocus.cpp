// The keyboard order of the record pages: Tab walks them as they read, from the sub-toolbar
// down the core column and through the item groups band by band, or on the notes page from the
// notes to the two goals lists.
#include "app/Window_main.h"

#include "controls/ClickableSlider.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/GradientButton.h"
#include "controls/SubToolbar.h"
#include "controls/TextAreaUndoable.h"
#include "record/NotesPlanBox.h"
#include "record/OptionItem.h"
#include "record/RateArrow.h"
#include "record/RowListWidget.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

void Window_main::SetRecordTabOrder()
{
    QList<QWidget*> order{SubBar,          CoreGroupTitle, Slider_feel11, Slider_feel1111, Slider_feel111,
                          Slider_feel1211, EditField1,     RadioButton1,  RadioButton2,    RadioButton3};
    // The bands from the top: stay well strategies, triggers, symptoms, each under its title bar.
    const int barOfGroup[] = {0, 2, 1};
    for (int group = 0; group < 3; ++group) {
        order << GroupTitleBack.value(barOfGroup[group]);
        for (int i = group * 24; i < (group + 1) * 24 && i < ccOptionItem.size(); ++i)
            order << ccOptionItem[i]->ArrowItem << ccOptionItem[i]->CheckItem;
    }
    if (m_notesBuilt)
        order << m_notes.EdfNote;
    for (NotesPlanBox* goals : GoalLists())
        order << goals->GoalsList << goals->TBAdd << goals->TBRemove << goals->BBnMoveUp << goals->BBnMoveDown;
    order.removeAll(nullptr);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
