// The controls of the main window's pages and the plan page's layouts.
#include "app/Window_main.h"

#include "app/ResultLinkDelegate.h"
#include "support/KestrinShared.h"

#include "controls/ClickableSlider.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/DrawnAccessibility.h"
#include "controls/SmartSplitter.h"
#include "controls/TextAreaUndoable.h"
#include "isolate/QueryBox.h"
#include "modules/NewModulesControl.h"
#include "platform/WindowForm.h"
#include "record/KeyDownFilter.h"
#include "record/NotesPlanBox.h"
#include "record/PaintCanvas.h"
#include "record/UpDownArrows.h"
#include "support/ThemeColors.h"

#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeWidget>

namespace {
const QColor kNavy(0x00, 0x00, 0x44);

// Makes a top-aligned label with a pixel-sized font. A size of 0 leaves the font's own size alone,
// since setPixelSize needs a positive number. The label is returned without a position, so the
// caller still has to place it.
QLabel* label(QWidget* parent, const QString& name, const QString& text, int size, bool bold = false,
              const QColor& color = Qt::black, Qt::Alignment align = Qt::AlignLeft, bool multiline = false)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    if (size > 0)
        f.setPixelSize(size);
    f.setBold(bold);
    l->setFont(f);
    ThemeColors::SetTextColor(l, color);
    l->setAlignment(align | Qt::AlignTop);
    l->setWordWrap(multiline);
    return l;
}

// Makes a horizontal slider whose range is set before its value. The order matters for a negative
// start: Slider_feel1211 begins at -5, which a slider still on its default range of 0 to 99 would
// clamp to 0.
ClickableSlider* slider(QWidget* parent, const QString& name, int min, int max, int value, int line, int pageStep)
{
    auto* s = new ClickableSlider(parent);
    s->setObjectName(name);
    s->setOrientation(Qt::Horizontal);
    s->setMinimum(min);
    s->setMaximum(max);
    s->setValue(value);
    s->setSingleStep(line);
    s->setPageStep(pageStep);
    // With tracking off, the slider's value stays put while the handle is dragged and changes when
    // it is released, so a drag does not run through every value on its way.
    s->setTracking(false);
    return s;
}

// Makes a wrapping text box. Its limit is passed to setLimitText: 100000 for the day's note, 20000
// for the plan's boxes. A size of 0 keeps the widget's own font size, as the day's note does.
TextAreaUndoable* textArea(QWidget* parent, const QString& name, int limit, int size)
{
    auto* t = new TextAreaUndoable(parent);
    t->setObjectName(name);
    // Tab leaves the box instead of typing a tab character, which the tab order set at the end of
    // CreatePlanPage depends on.
    t->setTabChangesFocus(true);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    t->setLimitText(limit);
    if (size > 0) {
        QFont f = t->font();
        f.setPixelSize(size);
        t->setFont(f);
    }
    return t;
}

// A splitter bar that stops `minOffset` and `maxOffset` pixels short of its far ends; `stop`
// makes it halt there rather than jump.
SmartSplitter* splitter(QWidget* parent, const QString& name, int minOffset, int maxOffset, bool stop)
{
    auto* s = new SmartSplitter(parent);
    s->setObjectName(name);
    s->MinLimitOffset = minOffset;
    s->MaxLimitOffset = maxOffset;
    s->StopAtMinOffset = stop;
    s->StopAtMaxOffset = stop;
    return s;
}

// Makes one goal list. The type tells the two lists apart: CreateNotesPage passes 1 for the short
// term goals and 0 for the long term ones.
NotesPlanBox* planBox(QWidget* parent, const QString& name, const QString& caption, int type)
{
    auto* box = new NotesPlanBox(parent);
    box->setObjectName(name);
    box->setCaption(caption);
    box->Type = type;
    return box;
}

// clang-format off
// The plan page's fixed texts.
const char* const kPlanDescription =
    "The key to developing your stay-well plan is to chart your health over a few months. As you review your records you will see patterns emerging that show the triggers of a deterioration in your health and the symptoms or early warning signs that they produce. Test different strategies for staying well, and use the Chart and Report to examine their effectiveness. Fill in the boxes below as a permanent reminder of the things that work, and to establish a plan for when things go wrong. You may find it helpful to involve someone close to you or a treating professional in writing this plan.";

// The help texts break their lines with \r, which the help lambda in CreatePlanPage turns into \n
// before a label gets them. A text shown by another route would need the same replacement.
const char* const kStayWellHelp =
    "There are two approaches and both are worth pursuing:\r\r"
    "1. List strategies that will help lessen your triggers and symptoms.\r\r"
    "2. Describe an overall lifestyle that you will follow to remain healthy e.g. weight, diet.";

const char* const kTriggersHelp =
    "Triggers are the things that can spark a new episode of illness.\r\r"
    "Depending on the person and the illness, they might include conflict with people, stress, lack of sleep, lack of exercise or not taking medications.";

const char* const kSymptomsHelp =
    "Symptoms are simply the signs that something is wrong. They are the mental and physical reactions in you to the triggers that you've experienced. By recording your symptoms here, and remaining alert to them, you are more likely to recognize them at an early stage of a deterioration in health.";

const char* const kNeedHelpHelp =
    "It is important to make a line in the sand, indicating the point at which your illness is out of hand and you need external, professional help.\r\r"
    "Examples include being unable to get out of bed, unable to complete daily activities, or having irrational arguments with a partner.";

const char* const kGettingHelpHelp =
    "You may not be well enough to seek help just at the time that you need it most. Consider giving your partner or a friend permission to get the ball rolling for you.\r\r"
    "Write clear steps in the box below that will be followed in the event that you fall very ill.";
// clang-format on
} // namespace

// Builds the record page in one pass. Controls get their starting values before their signals are
// connected, so setting them up does not run the change handlers. Several lists filled here
// (SttRecordTitle, SliderTitle, GroupTitleBack, BBnCustom) are indexed by number, so the order of
// appending is part of their meaning.
void Window_main::CreateRecordPage()
{
    QWidget* p = page(0);
    const QStringList titles{QStringLiteral("Rate Your Mood Today"),
                             QStringLiteral("Rate How Well You Coped Today"),
                             QStringLiteral("How Long Did You Exercise Today?"),
                             QStringLiteral("Rate the Quality of Your Sleep"),
                             QStringLiteral("How Many Hours Did You Sleep?"),
                             QStringLiteral("Did You Take Your Medications?")};
    // Index order is not screen order: entry 2, the exercise question, lies at y 333, below entry
    // 3, the sleep quality question, at y 244. The titles, these rectangles and the buddies set
    // further down must keep the same numbering.
    const QRect titleRects[] = {{16, 65, 222, 20},  {16, 154, 222, 20}, {16, 333, 221, 20},
                                {19, 244, 214, 20}, {16, 422, 221, 18}, {16, 487, 222, 18}};
    for (int i = 0; i < 6; ++i) {
        // The first title stays on one line; the other five may wrap.
        QLabel* t =
            label(p, QStringLiteral("SttRecordTitle%1").arg(i), titles[i], 11, true, kNavy, Qt::AlignHCenter, i != 0);
        place(t, titleRects[i].x(), titleRects[i].y(), titleRects[i].width(), titleRects[i].height());
        SttRecordTitle.append(t);
    }

    CoreGroupTitle = new CoreDateTitleBack(p);
    CoreGroupTitle->setObjectName(QStringLiteral("CoreGroupTitle"));
    CoreGroupTitle->setCaption(QStringLiteral("Core Data"));
    place(CoreGroupTitle, 0, 35, 253, 24); // laid out by CoreGroupTitle_Open
    // This title and the Custom button after it are children of CoreGroupTitle, so setGeometry
    // takes positions measured from that bar's corner, not the coordinates given to place().
    CoreDataTitle =
        label(CoreGroupTitle, QStringLiteral("CoreDataTitle"), QStringLiteral("Core Data"), 11, true, kNavy);
    CoreDataTitle->setGeometry(8, 1, 90, 20);
    CoreDataTitle->hide();
    BBnCoreCustom = new QPushButton(QStringLiteral("Custom..."), CoreGroupTitle);
    BBnCoreCustom->setObjectName(QStringLiteral("BBnCoreCustom"));
    BBnCoreCustom->setGeometry(154, 2, 90, 19);
    BBnCoreCustom->hide();

    Slider_feel11 = slider(p, QStringLiteral("Slider_feel11"), 0, 10, 0, 1, 2);
    place(Slider_feel11, 13, 83, 225, 16);
    Slider_feel1111 = slider(p, QStringLiteral("Slider_feel1111"), 0, 10, 0, 1, 2);
    place(Slider_feel1111, 13, 172, 225, 16);
    Slider_feel111 = slider(p, QStringLiteral("Slider_feel111"), 0, 10, 0, 1, 2);
    place(Slider_feel111, 13, 262, 225, 16);
    // Runs from -5 to 60 in steps of 5. The scale drawn below starts at 0, so the starting value
    // of -5 lies one step before its first mark.
    Slider_feel1211 = slider(p, QStringLiteral("Slider_feel1211"), -5, 60, -5, 5, 10);
    place(Slider_feel1211, 13, 351, 225, 16);
    // Connected after slider() has set the starting values, so building the page does not call
    // these handlers.
    connect(Slider_feel11, &ClickableSlider::ValueChanged, this, &Window_main::Slider_feel11_ValueChanged);
    connect(Slider_feel1111, &ClickableSlider::ValueChanged, this, &Window_main::Slider_feel1111_ValueChanged);
    connect(Slider_feel111, &ClickableSlider::ValueChanged, this, &Window_main::Slider_feel111_ValueChanged);
    connect(Slider_feel1211, &ClickableSlider::ValueChanged, this, &Window_main::Slider_feel1211_ValueChanged);

    // The questions name their controls for assistive technology, and follow their renaming.
    SttRecordTitle[0]->setBuddy(Slider_feel11);
    SttRecordTitle[1]->setBuddy(Slider_feel1111);
    // Titles 2 and 3 cross over here: title 2 asks about exercise and belongs to Slider_feel1211,
    // title 3 asks about sleep quality and belongs to Slider_feel111.
    SttRecordTitle[2]->setBuddy(Slider_feel1211);
    SttRecordTitle[3]->setBuddy(Slider_feel111);

    // The scales under the sliders are drawn texts.
    const auto describeScale = [](QWidget* scale, const QString& marks) {
        DrawnAccessibility::SetRole(scale, QAccessible::StaticText);
        scale->setAccessibleName(marks);
    };
    for (int i = 0; i < 3; ++i) {
        auto* scale = new PaintCanvas(p);
        scale->setObjectName(QStringLiteral("SliderTitle%1").arg(i));
        scale->Paint = [this](QPainter& g) { SliderTitle_Paint(g); };
        // Puts each scale 21 pixels below the top of its slider. The tops come out as 104, 193 and
        // 283 for sliders at 83, 172 and 262; the extra pixel for the last one makes up for its
        // slider being 90 pixels below the second rather than 89.
        place(scale, 19, 104 + 89 * i + (i == 2 ? 1 : 0), 227, 13);
        describeScale(scale, QStringLiteral("1 2 3 4 5 6 7 8 9 10"));
        SliderTitle.append(scale);
    }
    auto* exerciseScale = new PaintCanvas(p);
    exerciseScale->setObjectName(QStringLiteral("ExerciseSliderTitle"));
    exerciseScale->Paint = [this](QPainter& g) { ExerciseSliderTitle_Paint(g); };
    describeScale(exerciseScale, QStringLiteral("0 10 20 30 40 50 60+"));
    ExerciseSliderTitle = exerciseScale;
    place(ExerciseSliderTitle, 19, 372, 227, 12);

    // Takes the member pointer by reference, so one call both creates the label and stores it in
    // the window's field. All the captions share a height of 18 and a font of 9 pixels.
    const auto scaleLabel = [&](QLabel*& target, const char* name, const char* text, int l, int t, int w,
                                Qt::Alignment a) {
        target = label(p, QLatin1String(name), QLatin1String(text), 9, false, Qt::black, a);
        place(target, l, t, w, 18);
    };
    scaleLabel(StaticText4, "StaticText4", "Very Depressed", 39, 120, 95, Qt::AlignLeft);
    scaleLabel(StaticText7, "StaticText7", "Very Elevated", 139, 120, 94, Qt::AlignRight);
    scaleLabel(StaticText19, "StaticText19", "Not At All Well", 39, 209, 95, Qt::AlignLeft);
    scaleLabel(StaticText2, "StaticText2", "Very Well", 139, 209, 94, Qt::AlignRight);
    scaleLabel(StaticText5, "StaticText5", "Very Poor", 39, 299, 95, Qt::AlignLeft);
    scaleLabel(StaticText6, "StaticText6", "Great Sleep", 139, 299, 94, Qt::AlignRight);
    scaleLabel(StaticText13, "StaticText13", "Minutes", 36, 387, 100, Qt::AlignLeft);
    scaleLabel(StaticText27, "StaticText27", "Great Sleep", 139, 387, 94, Qt::AlignRight);

    EditField1 = new QLineEdit(p);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    SttRecordTitle[4]->setBuddy(EditField1);
    EditField1->setMaxLength(10);
    place(EditField1, 83, 443, 73, 22);
    connect(EditField1, &QLineEdit::textChanged, this, &Window_main::EditField1_TextChange);
    // The filter is a child of the field, so it is destroyed with it and needs no other owner.
    auto* keys = new KeyDownFilter(EditField1);
    // Turns a Qt key event into the single character code that EditField1_KeyDown works with, and
    // hands back that method's answer. Returning false lets the key go on to the field.
    keys->KeyDown = [this](QKeyEvent* event) {
        // Shortcuts (copy, paste, select all) reach the field; typed keys go through the filter.
        if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return false;
        // A typed character gives the code of its first UTF-16 unit, so "7" gives 55. A key
        // without text gives 0 unless the switch below names it; the arrows, Home and End produce
        // no text and would otherwise be indistinguishable.
        int code = event->text().isEmpty() ? 0 : event->text().at(0).unicode();
        switch (event->key()) {
        // Shift+Tab arrives as a key of its own, Key_Backtab, so both directions have to be listed
        // to give the same code 9.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            code = 9;
            break;
        case Qt::Key_Left:
            code = 28;
            break;
        case Qt::Key_Right:
            code = 29;
            break;
        case Qt::Key_Up:
            code = 30;
            break;
        case Qt::Key_Down:
            code = 31;
            break;
        case Qt::Key_Backspace:
            code = 8;
            break;
        case Qt::Key_Delete:
            code = 127;
            break;
        case Qt::Key_Home:
            code = 1;
            break;
        case Qt::Key_End:
            code = 4;
            break;
        default:
            break;
        }
        return EditField1_KeyDown(code);
    };
    EditField1->installEventFilter(keys);
    UpDownArrows1 = new UpDownArrows(p);
    UpDownArrows1->setObjectName(QStringLiteral("UpDownArrows1"));
    place(UpDownArrows1, 156, 443, 13, 23);
    connect(UpDownArrows1, &UpDownArrows::Up, this, &Window_main::UpDownArrows1_Up);
    connect(UpDownArrows1, &UpDownArrows::Down, this, &Window_main::UpDownArrows1_Down);

    GroupBox6 = new QGroupBox(p);
    GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
    place(GroupBox6, 15, 501, 220, 35);
    // The left values are in the same coordinates as the group box's own position of 15, 501,
    // while a child is positioned from its parent's corner. Subtracting that origin puts
    // RadioButton1 at 44 - 15 = 29 across and 512 - 501 = 11 down. If GroupBox6 is placed
    // elsewhere, the numbers subtracted here must follow.
    const auto radio = [&](const char* name, const char* caption, int left) {
        auto* r = new QRadioButton(QLatin1String(caption), GroupBox6);
        r->setObjectName(QLatin1String(name));
        QFont f = r->font();
        f.setPixelSize(9);
        r->setFont(f);
        r->setGeometry(left - 15, 512 - 501, 55, 18);
        return r;
    };
    RadioButton1 = radio("RadioButton1", "Yes", 44);
    RadioButton2 = radio("RadioButton2", "No", 104);
    RadioButton3 = radio("RadioButton3", "N/A", 163);
    // The clicked signal comes from a click and not from setChecked, so choosing a button in code,
    // as is done just below with N/A, does not run these handlers. The three exclude one another
    // because they share GroupBox6 as parent.
    connect(RadioButton1, &QRadioButton::clicked, this, &Window_main::RadioButton1_Action);
    connect(RadioButton2, &QRadioButton::clicked, this, &Window_main::RadioButton2_Action);
    connect(RadioButton3, &QRadioButton::clicked, this, &Window_main::RadioButton3_Action);
    RadioButton3->setChecked(true);

    SepRecord = new QFrame(p);
    SepRecord->setObjectName(QStringLiteral("SepRecord"));
    SepRecord->setFrameShape(QFrame::VLine);
    SepRecord->setFrameShadow(QFrame::Sunken);
    place(SepRecord, 250, 42, 3, 492);

    const int headerTops[] = {45, 83, 122};
    // Three section headers, told apart in their handlers by index. The first has no top line and
    // is 24 pixels high; the other two have the line and are 25 high.
    for (int i = 0; i < 3; ++i) {
        auto* back = new CoreDateTitleBack(p);
        back->setObjectName(QStringLiteral("GroupTitleBack%1").arg(i));
        back->ShowIcon = true;
        back->DrawTopLine = i != 0;
        place(back, 265, headerTops[i], 100, i == 0 ? 24 : 25);
        GroupTitleBack.append(back);
        // The index is captured by value. A reference to the loop variable would be dangling by
        // the time the signal arrives.
        connect(back, &CoreDateTitleBack::Action, this, [this, i] { GroupTitleBack_Action(i); });
        connect(back, &CoreDateTitleBack::CustomClick, this, [this, i] { GroupTitleBack_CustomClick(i); });
    }
    // These three titles are created hidden. An explicit hide survives the page being shown, so
    // they stay out of sight until some code shows them.
    StayTitle = label(p, QStringLiteral("StayTitle"), QStringLiteral("Stay Well Strategies"), 11, true, kNavy);
    place(StayTitle, 543, 57, 228, 20);
    TiggersTitle = label(p, QStringLiteral("TiggersTitle"), QStringLiteral("Triggers"), 11, true, kNavy);
    place(TiggersTitle, 543, 88, 228, 20);
    SymptomsTitle = label(p, QStringLiteral("SymptomsTitle"), QStringLiteral("Symptoms"), 11, true, kNavy);
    place(SymptomsTitle, 543, 122, 228, 20);
    for (QLabel* t : {StayTitle, TiggersTitle, SymptomsTitle})
        t->hide();
    // "SmallSystem": the platform's small system font.
    QFont smallSystem = font();
    // Starts from the window's own font and changes just its size. The core button was created
    // earlier, before this font existed, which is why it gets its font here and not where it is
    // made.
    smallSystem.setPixelSize(11);
    BBnCoreCustom->setFont(smallSystem);
    const int customTops[] = {50, 88, 128};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QStringLiteral("Custom..."), p);
        b->setObjectName(QStringLiteral("BBnCustom%1").arg(i));
        place(b, 789, customTops[i], 90, 19);
        b->setFont(smallSystem);
        b->hide();
        BBnCustom.append(b);
        // As with the headers, one handler serves the three buttons, and the captured index says
        // which section was clicked.
        connect(b, &QPushButton::clicked, this, [this, i] { BBnCustom_Action(i); });
    }
    connect(CoreGroupTitle, &CoreDateTitleBack::CustomClick, this, &Window_main::CoreGroupTitle_CustomClick);
    connect(BBnCoreCustom, &QPushButton::clicked, this, &Window_main::BBnCoreCustom_Action);
}

// Creates the controls of the notes page but puts neither note nor goals into them.
// EnsureNotesPage calls this once and then fills in the held note, so other code should ask for
// the page through NotesPage() instead of calling this.
void Window_main::CreateNotesPage()
{
    QWidget* p = page(5);
    // A reference, so the assignments below fill the window's own m_notes.
    NotesControls& n = m_notes;
    // The dark grey of the core titles, not the navy of the other headings.
    n.NotesTitle =
        label(p, QStringLiteral("NotesTitle"), QStringLiteral("Notes for Today"), 12, true, QColor(58, 58, 58));
    place(n.NotesTitle, 491, 44, 449, 18);
    n.EdfNote = textArea(p, QStringLiteral("EdfNote"), 100000, 0);
    place(n.EdfNote, 491, 66, 449, 472);
    // Connected before EnsureNotesPage loads the held note, so that first load already happens
    // with the handler attached. ShowDayNote raises TextSetByCode around it to mark the change as
    // coming from code.
    connect(n.EdfNote, &TextAreaUndoable::TextChange, this, &Window_main::EdfNote_TextChange);
    // The bar fills the gap between the columns: the goal lists end at x 480 and the note starts
    // at 491, with the bar 10 wide from 480. It halts at its limits, 280 and 250 pixels from the
    // ends, so neither column can be squeezed away.
    n.NotesSplitter = splitter(p, QStringLiteral("NotesSplitter"), 280, 250, true);
    place(n.NotesSplitter, 480, 38, 10, 508);
    connect(n.NotesSplitter, &SmartSplitter::Open, this, &Window_main::NotesSplitter_Open);
    connect(n.NotesSplitter, &SmartSplitter::Moved, this, &Window_main::NotesSplitter_Moved);
    n.ShortPlan = planBox(p, QStringLiteral("ShortPlan"), QStringLiteral("Short Term Goals"), 1);
    place(n.ShortPlan, 10, 44, 470, 241);
    n.LongPlan = planBox(p, QStringLiteral("LongPlan"), QStringLiteral("Long Term Goals"), 0);
    place(n.LongPlan, 10, 297, 470, 241);
    // Lies between the two lists in the same way: the upper one ends at y 285, the lower one
    // starts at 297, and the bar covers 286 to 296.
    n.GoalsSplitter = splitter(p, QStringLiteral("GoalsSplitter"), 150, 150, true);
    place(n.GoalsSplitter, 1, 286, 480, 10);
    connect(n.GoalsSplitter, &SmartSplitter::Open, this, &Window_main::GoalsSplitter_Open);
    connect(n.GoalsSplitter, &SmartSplitter::Moved, this, &Window_main::GoalsSplitter_Moved);
    // Locked left, top and right: the notes splitter widens and narrows them.
    for (QWidget* c :
         {static_cast<QWidget*>(n.NotesTitle), static_cast<QWidget*>(n.ShortPlan), static_cast<QWidget*>(n.LongPlan)})
        c->setProperty("LockRight", true);
}

// Asking for the controls builds the page if need be, so the pointers in the result are set. The
// const_cast is there because this first build changes the window although the accessor is const.
// Code that just wants to know whether something is there should use DayNote() or GoalLists(),
// which do not trigger the build.
const Window_main::NotesControls& Window_main::NotesPage() const
{
    const_cast<Window_main*>(this)->EnsureNotesPage();
    return m_notes;
}

// The Notes page is built the first time it is asked for, with the day's note held until then
// and the goals read as the page first shows; until then there is nothing on it to save.
void Window_main::EnsureNotesPage()
{
    if (m_notesBuilt)
        return;
    // Set before the building starts, for two reasons. A call to NotesPage() made during the build
    // then returns instead of building a second time, and ShowDayNote below writes to the editor.
    // With the flag still false it would merely store the held note back in itself, and the clear
    // after it would lose the text.
    m_notesBuilt = true;
    CreateNotesPage();
    NotesTitle_Open();
    ShowDayNote(m_heldNote);
    m_heldNote.clear();
    // Whether the note may be edited is held as well while there is no editor, and is applied here
    // once there is one.
    m_notes.EdfNote->setReadOnly(!m_heldNoteEditable);
    SetRecordTabOrder();
    ShowBuiltControls(page(5));
}

QList<NotesPlanBox*> Window_main::GoalLists() const
{
    // Before the page exists the answer is an empty list, not a build, so a caller looping over
    // the goal lists simply has nothing to do.
    if (!m_notesBuilt)
        return {};
    return {m_notes.ShortPlan, m_notes.LongPlan};
}

// Reads the note from wherever it lives now: the editor once the page is built, the held string
// before that. It does not build the page, so reading or saving a day stays cheap.
QString Window_main::DayNote() const
{
    return m_notesBuilt ? m_notes.EdfNote->toPlainText() : m_heldNote;
}

// The counterpart of DayNote(): before the page is built the note is just held, and a later call
// replaces it. EnsureNotesPage passes the last one on to the editor.
void Window_main::ShowDayNote(const QString& note)
{
    if (!m_notesBuilt) {
        m_heldNote = note;
        return;
    }
    TextAreaUndoable* edit = m_notes.EdfNote;
    // The flag must be up for the whole of setText, as that is when the change is signalled, and
    // down again afterwards so that typing is not mistaken for loading.
    edit->TextSetByCode = true;
    edit->setText(note);
    edit->TextSetByCode = false;
    // Comes after setText, so that the step from the previous text to this one is dropped from the
    // history too.
    edit->ResetHistory();
}

// Lays the plan out as five columns, 190 pixels apart from x 10 to x 770, each with a heading, a
// help text and a text box. SubBar_PlanChanged repeats these positions when it restores the full
// view, so a change to the layout has to be made in both places.
void Window_main::CreatePlanPage()
{
    QWidget* p = page(4);
    m_plan.SttDescPlan = label(p, QStringLiteral("SttDescPlan"), QLatin1String(kPlanDescription), 12, false, Qt::black,
                               Qt::AlignLeft, true);
    place(m_plan.SttDescPlan, 10, 47, 930, 62);

    m_plan.SttStayWellPlan =
        label(p, QStringLiteral("SttStayWellPlan"), QStringLiteral("Stay Well Strategies"), 12, true, kNavy);
    place(m_plan.SttStayWellPlan, 10, 115, 166, 30);
    m_plan.SttTiggersPlan = label(p, QStringLiteral("SttTiggersPlan"), QStringLiteral("Triggers"), 12, true, kNavy);
    place(m_plan.SttTiggersPlan, 200, 115, 170, 30);
    m_plan.StSymPlan = label(p, QStringLiteral("StSymPlan"), QStringLiteral("Symptoms"), 12, true, kNavy);
    place(m_plan.StSymPlan, 390, 115, 166, 30);
    m_plan.SttNeedHelp =
        label(p, QStringLiteral("SttNeedHelp"), QStringLiteral("Signs That I Need Help"), 12, true, kNavy);
    place(m_plan.SttNeedHelp, 580, 115, 166, 30);
    m_plan.SttGetHelp = label(p, QStringLiteral("SttGetHelp"), QStringLiteral("Getting Help"), 0, true, kNavy);
    place(m_plan.SttGetHelp, 770, 115, 166, 30);

    // Makes one column's help text, with wrapping on and \r replaced by \n so that the label shows
    // the paragraph breaks.
    const auto help = [&](const char* name, const char* text, int left) {
        QLabel* l =
            label(p, QLatin1String(name), QString::fromLatin1(text).replace(QLatin1String("\r"), QLatin1String("\n")),
                  11, false, Qt::black, Qt::AlignLeft, true);
        place(l, left, 150, 170, 145);
        return l;
    };
    m_plan.StaticText26 = help("StaticText26", kStayWellHelp, 10);
    m_plan.StaticText24 = help("StaticText24", kTriggersHelp, 200);
    m_plan.StaticText25 = help("StaticText25", kSymptomsHelp, 390);
    m_plan.StaticText36 = help("StaticText36", kNeedHelpHelp, 580);
    m_plan.StaticText37 = help("StaticText37", kGettingHelpHelp, 770);

    // The numbers in the field names do not follow the columns: from left to right the boxes are
    // 5, 3, 4, 6 and 7.
    m_plan.EditField5 = textArea(p, QStringLiteral("EditField5"), 20000, 11);
    place(m_plan.EditField5, 10, 300, 170, 240);
    m_plan.EditField3 = textArea(p, QStringLiteral("EditField3"), 20000, 11);
    place(m_plan.EditField3, 200, 300, 170, 240);
    m_plan.EditField4 = textArea(p, QStringLiteral("EditField4"), 20000, 11);
    place(m_plan.EditField4, 390, 300, 170, 240);
    m_plan.EditField6 = textArea(p, QStringLiteral("EditField6"), 20000, 11);
    place(m_plan.EditField6, 580, 300, 170, 240);
    m_plan.EditField7 = textArea(p, QStringLiteral("EditField7"), 20000, 11);
    place(m_plan.EditField7, 770, 300, 170, 240);
    // Follows the columns from left to right. Each call puts its second box straight after its
    // first, so the pairs must be chained in this order.
    setTabOrder(m_plan.EditField5, m_plan.EditField3);
    setTabOrder(m_plan.EditField3, m_plan.EditField4);
    setTabOrder(m_plan.EditField4, m_plan.EditField6);
    setTabOrder(m_plan.EditField6, m_plan.EditField7);
}

// Creates the isolate page's controls; EnsureIsolatePage calls it once and then opens them.
// m_queryList is assigned first and is also the sign that the page is built, so a call to
// QuerySplitter() or ResultList() from inside this method would return its member as it stands,
// without building anything.
void Window_main::CreateIsolatePage()
{
    QWidget* p = page(3);
    m_queryList = new QueryBox(p);
    m_queryList->setObjectName(QStringLiteral("QueryList"));
    place(m_queryList, 11, 47, 928, 121);
    connect(m_queryList, &QueryBox::Open, this, &Window_main::QueryList_Open);
    m_querySplitter = splitter(p, QStringLiteral("QuerySplitter"), 75, 120, false);
    place(m_querySplitter, 1, 170, 945, 10);
    m_querySplitter->StayProportional = true;
    // Dragged down, the bar stops its offset short of the result list's far edge (see
    // EnsureIsolatePage), so that the list keeps its headers and some rows: it never snaps onto
    // the edge and hides the list.
    m_querySplitter->StopAtMaxOffset = true;
    connect(m_querySplitter, &SmartSplitter::Open, this, &Window_main::QuerySplitter_Open);
    connect(m_querySplitter, &SmartSplitter::Moved, this, &Window_main::QuerySplitter_Moved);

    m_resultList = new QTreeWidget(p);
    m_resultList->setObjectName(QStringLiteral("ResultList"));
    place(m_resultList, 10, 181, 930, 360);
    m_resultList->setColumnCount(4);
    m_resultList->setHeaderLabels(
        {QStringLiteral("Date Found"), QStringLiteral("Record"), QStringLiteral("Charts"), QStringLiteral("Report")});
    m_resultList->setRootIsDecorated(false);
    m_resultList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_resultList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_resultList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_resultList->setAlternatingRowColors(true);
    // Works on a copy of the palette, which has to be set back to take effect. With alternating
    // rows on, Base is painted behind the first row and AlternateBase behind the second, and so on
    // down the list.
    QPalette stripes = m_resultList->palette();
    stripes.setColor(QPalette::Base, KestrinShared::GetThemeBrushColor(57, QColor(237, 243, 254)));
    stripes.setColor(QPalette::AlternateBase, KestrinShared::GetThemeBrushColor(56, QColor(255, 255, 255)));
    m_resultList->setPalette(stripes);
    // One delegate serves columns 1 to 3, while the date column keeps the default one. A view does
    // not take ownership of its delegates, so the list is made its parent to have it deleted along
    // with the list.
    auto* links = new ResultLinkDelegate(m_resultList);
    for (int c = 1; c < 4; ++c)
        m_resultList->setItemDelegateForColumn(c, links);
    // Without this the header would not report clicks, and the sorting connected below would not
    // start.
    m_resultList->header()->setSectionsClickable(true);
    // Only the date column sorts; clicks on the other headers do nothing. Descending is chosen
    // when the indicator is visible and stands at ascending at that moment. In every other case
    // the order is ascending, so a click while the indicator is still hidden, as it is at first,
    // sorts ascending.
    connect(m_resultList->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == 0)
            SortResultList(m_resultList->header()->sortIndicatorOrder() == Qt::AscendingOrder &&
                                   m_resultList->header()->isSortIndicatorShown()
                               ? Qt::DescendingOrder
                               : Qt::AscendingOrder);
    });
    m_resultList->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_resultList->header()->setSortIndicatorShown(false);
    // Makes the viewport report mouse moves with no button held, which anything reacting to the
    // pointer over a row needs.
    m_resultList->viewport()->setMouseTracking(true);
    // Both objects are watched because events are split between them: the mouse events over the
    // rows go to the viewport, the key presses to the list itself.
    m_resultList->viewport()->installEventFilter(this);
    m_resultList->installEventFilter(this);
}

// Like the two accessors after it, builds the page on first use, so merely asking for the control
// has the cost and the side effects of EnsureIsolatePage.
QueryBox* Window_main::QueryList() const
{
    const_cast<Window_main*>(this)->EnsureIsolatePage();
    return m_queryList;
}

SmartSplitter* Window_main::QuerySplitter() const
{
    const_cast<Window_main*>(this)->EnsureIsolatePage();
    return m_querySplitter;
}

QTreeWidget* Window_main::ResultList() const
{
    const_cast<Window_main*>(this)->EnsureIsolatePage();
    return m_resultList;
}

// The Isolate page is built, and opened, the first time it is asked for: few starts use it.
void Window_main::EnsureIsolatePage()
{
    if (m_queryList)
        return;
    // All the controls are created before any is opened, so an opening handler that asks for the
    // splitter or the result list gets a finished control.
    CreateIsolatePage();
    m_queryList->Event_Open();
    ResultList_Open();
    // The bar's lower limit is the result list's far edge, not that of a criteria row scrolled
    // out of the box's view below it.
    m_querySplitter->setMaxAttachedControl(m_resultList, false);
    ShowBuiltControls(page(3));
}

const Window_main::PlanControls& Window_main::PlanPage() const
{
    const_cast<Window_main*>(this)->EnsurePlanPage();
    return m_plan;
}

// The Plan page is built, and the plan loaded into it, the first time it is asked for; until
// then there is nothing on it to save.
void Window_main::EnsurePlanPage()
{
    if (m_planBuilt)
        return;
    // Set before the work below, so that a call to PlanPage() while the plan is being loaded
    // returns the new controls instead of starting a second build.
    m_planBuilt = true;
    CreatePlanPage();
    // Has to run after CreatePlanPage, as it moves a label created there.
    SttDescPlan_Open();
    PlanStrLoad();
    ShowBuiltControls(page(4));
}

// Built under a page already on screen, controls would stay hidden until shown themselves: each
// one not hidden on purpose is shown as the page's own show would.
void Window_main::ShowBuiltControls(QWidget* builtPage)
{
    // On a hidden page nothing needs doing: Qt shows the children itself when the page is shown.
    if (!builtPage->isVisible())
        return;
    // Direct children are enough, since showing a widget also shows its own children that were not
    // explicitly hidden. The attribute tested is set by any explicit show or hide, so a control
    // hidden on purpose while the page was built stays hidden, and child windows such as dialogs
    // are left alone.
    for (QWidget* child : builtPage->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
}

// Creates the modules page with its scroll bar and its notice for the case of no modules, both
// explicitly hidden, so showing the page does not bring them up. The scroll bar's range is set
// before its signal is connected, so setting it does not run the handler.
void Window_main::CreateModulesPage()
{
    QWidget* p = page(1);
    ModulesListScroll = new QScrollBar(Qt::Vertical, p);
    ModulesListScroll->setObjectName(QStringLiteral("ModulesListScroll"));
    ModulesListScroll->setRange(0, 100);
    ModulesListScroll->setSingleStep(24);
    ModulesListScroll->setPageStep(20);
    place(ModulesListScroll, 933, 35, 16, 508);
    ModulesListScroll->hide();
    connect(ModulesListScroll, &QScrollBar::valueChanged, this, &Window_main::ModulesListScroll_ValueChanged);
    ControlNoModule = new NewModulesControl(p);
    ControlNoModule->setObjectName(QStringLiteral("ControlNoModule"));
    place(ControlNoModule, 15, 47, 378, 38);
    ControlNoModule->hide();
    connect(ControlNoModule, &NewModulesControl::CreateModules, this, &Window_main::ControlNoModule_CreateModules);
}

// ---- Plan page ---------------------------------------------------------------------------

void Window_main::SttDescPlan_Open()
{
    m_plan.SttDescPlan->move(m_plan.SttDescPlan->x(), m_plan.SttDescPlan->y() - 2);
}

// Switches the plan page between its views: section 0 shows the five columns side by side,
// sections 1 to 5 show one column across the page. Other numbers are turned away before PlanPage()
// is asked, so they do not build the page.
void Window_main::SubBar_PlanChanged(int section)
{
    if (section < 0 || section > 5)
        return;
    const PlanControls& plan = PlanPage();
    // The three arrays run in column order from left to right, and one index must pick the
    // heading, help and box of the same topic from each. Section 3, for example, has index 2:
    // StSymPlan, StaticText25 and EditField4.
    QLabel* headings[] = {plan.SttStayWellPlan, plan.SttTiggersPlan, plan.StSymPlan, plan.SttNeedHelp, plan.SttGetHelp};
    QLabel* helps[] = {plan.StaticText26, plan.StaticText24, plan.StaticText25, plan.StaticText36, plan.StaticText37};
    TextAreaUndoable* areas[] = {plan.EditField5, plan.EditField3, plan.EditField4, plan.EditField6, plan.EditField7};
    const int windowHeight = WindowForm::of(this)->height();
    const int panelTop = 31; // pages start at the page panel's top
    if (section == 0) {
        // Positions are set again, not just visibility, because a single-section view moves its
        // column to the left edge and widens it. Column 3, for instance, goes back to x 10 + 190 *
        // 3 = 580.
        for (int i = 0; i < 5; ++i) {
            headings[i]->move(10 + 190 * i, 115 - panelTop);
            headings[i]->show();
        }
        for (int i = 0; i < 5; ++i) {
            // Restores the column's x and its width of 170 but leaves the height as it is. The x
            // is read from the heading, so the headings must be moved first.
            helps[i]->setGeometry(headings[i]->x(), 150 - panelTop, 170, helps[i]->height());
            helps[i]->show();
        }
        for (int i = 0; i < 5; ++i) {
            // The box ends 10 pixels above the window's bottom edge: in a window 560 high it gets
            // 560 - 300 - 10 = 250, and starting at 300 it ends at 550. The height uses the full
            // 300 because it is measured against the window, while the y is measured from the
            // panel.
            areas[i]->setGeometry(headings[i]->x(), 300 - panelTop, 170, windowHeight - 300 - 10);
            areas[i]->show();
        }
        MerPanel->repaint();
        return;
    }
    const int s = section - 1;
    // Where the text box starts for each section, in window coordinates. A help text as wide as
    // the page needs fewer lines than in its column, so the box can start higher than the 300 of
    // the full view.
    const int tops[] = {235, 210, 200, 210, 210};
    for (int i = 0; i < 5; ++i) {
        headings[i]->setVisible(i == s);
        helps[i]->setVisible(i == s);
        areas[i]->setVisible(i == s);
    }
    // Whichever column is chosen moves to x 10, and the help and the box below take their x from
    // this heading, so it has to move first.
    headings[s]->move(10, 115 - panelTop);
    helps[s]->setGeometry(headings[s]->x(), 150 - panelTop, plan.SttDescPlan->width(), helps[s]->height());
    const int t = tops[s];
    // Takes the description's width and reaches down to 10 pixels above the window's bottom.
    // Section 3 in a window 560 high gets a y of 200 - 31 = 169 and a height of 560 - 200 - 10 =
    // 350.
    areas[s]->setGeometry(headings[s]->x(), t - panelTop, plan.SttDescPlan->width(), windowHeight - t - 10);
}
