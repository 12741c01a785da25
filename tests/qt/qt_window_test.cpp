// The real window, offscreen: widgets at their rectangles, input routed through the control
// model, keys taken by reserved combinations, pictures, timers, boxes and signals.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/ControlPictures.h"
#include "platform/qt/DialogFonts.h"
#include "platform/qt/QtFrontEnd.h"
#include "platform/sys/CloseRequest.h"
#include "platform/ui/Dialog.h"

namespace {

// One application object for the whole program, offscreen.
class QtEnvironment : public ::testing::Environment {
  public:
    // Runs once before any test, so every test shares one QApplication; overwrite flag 0 keeps a
    // QT_QPA_PLATFORM already set in the environment.
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps argc by reference and reads argv later, so both are members that live
        // as long as app_.
        app_ = new QApplication(argc_, argv_);
    }
    void TearDown() override { delete app_; }

  private:
    int argc_ = 1;
    // argv entries must be non-const char*, so the program name sits in a writable array rather
    // than a string literal.
    char name_[16] = "rezo77_qt_tests";
    char* argv_[2] = {name_, nullptr};
    QApplication* app_ = nullptr;
};
// Registered during static initialisation, before main runs the tests; Google Test takes ownership
// of the environment and calls SetUp and TearDown around the whole run.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Control ids used in SmallDeck and looked up as widgets; Background is -1, which also makes -2
// free as the "any id" value in Window::count.
constexpr int Background = -1, Platter = 1011, Device = 1005, Reverse = 1039, Rpm = 1006,
              Pitch = 1007, Start = 1012, Progress = 1004, Stereo = 1020, Left = 1021;

// Positions and sizes are in dialog units; the front end turns them into pixels, as the first test
// checks.
ui::ControlSpec Spec(int id, ui::ControlKind kind, unsigned style, const std::string& text, int x,
                     int y, int w, int h) {
    return ui::ControlSpec{id, kind, style, text, x, y, w, h};
}

ui::DialogTemplate SmallDeck() {
    using K = ui::ControlKind;
    ui::DialogTemplate t;
    t.caption = "REZO77";
    t.width = 441;
    t.height = 309;
    // Both pictures carry bitmap sizes, and the tests expect the widgets to take those pixel
    // sizes, not their unit rectangles scaled.
    ui::ControlSpec face = Spec(Background, K::Picture, 0, "", 7, 7, 427, 295);
    face.bitmapId = 105;
    face.bitmapWidth = 640;
    face.bitmapHeight = 480;
    ui::ControlSpec platter = Spec(Platter, K::Picture, 0, "", 14, 13, 308, 283);
    platter.bitmapId = 107;
    platter.bitmapWidth = 460;
    platter.bitmapHeight = 460;
    t.controls = {
        face,
        platter,
        Spec(Device, K::ComboList, ui::StyleSorted | ui::StyleVScroll, "", 325, 15, 104, 47),
        Spec(Stereo, K::RadioButton, ui::StyleGroup, "Stereo", 325, 53, 39, 10),
        Spec(Left, K::RadioButton, 0, "Left", 364, 53, 31, 10),
        Spec(Progress, K::ProgressBar, ui::StyleSmooth | ui::StyleHidden, "", 325, 91, 104, 10),
        Spec(Reverse, K::CheckBox, ui::StylePushLike | ui::StyleMultiLine, "Reverse\nPlay", 325,
             107, 40, 26),
        Spec(Rpm, K::StaticText, ui::StyleRight | ui::StyleGroup, "RPM", 325, 147, 40, 10),
        Spec(Pitch, K::Slider, ui::StyleVertical | ui::StyleBothMarks | ui::StyleNoTicks, "", 381,
             163, 16, 103),
        Spec(Start, K::PushButton, 0, "Start", 17, 267, 40, 26),
    };
    return t;
}

// The window with a procedure that writes down every message.
struct Window {
    // Members are built in declaration order, so the dialog exists before the front end, and argc
    // and argv before the front end takes them.
    ui::Dialog dialog{SmallDeck()};
    std::vector<ui::Message> messages;
    int argc = 1;
    char name[8] = "rezo77";
    char* argv[2] = {name, nullptr};
    qtui::QtFrontEnd frontEnd{argc, argv};

    Window() {
        // Called before attach and create so the picture registry holds nothing from an earlier
        // Window in the same process when this dialog makes its controls.
        gfx::ForgetControlPictures();
        // Every message is recorded in arrival order; count and messages.back() read this list.
        dialog.setProc([this](ui::Dialog& d, const ui::Message& m) {
            messages.push_back(m);
            // Posting quit with 0 on Close is what lets frontEnd.run() return 0 in the
            // close-signal test.
            if (m.kind == ui::MessageKind::Close) d.postQuit(0);
            return true;
        });
        frontEnd.attach(dialog);
        dialog.create();
    }
    QWidget* top() const {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The front end's window is found by its object name; returns nullptr when no such
            // window exists.
            if (w->objectName() == "rezo77-dialog") return w;
        }
        return nullptr;
    }
    template <class W = QWidget>
    W* widget(int id) const {
        // Widgets are named "control-<id>", e.g. "control-1012" for Start; findChild yields
        // nullptr when the name or the type W does not match.
        return top()->findChild<W*>(QString("control-%1").arg(id));
    }
    // id -2 means any id, since -1 is already taken by Background.
    int count(ui::MessageKind kind, int id = -2) const {
        int n = 0;
        for (const ui::Message& m : messages) n += m.kind == kind && (id == -2 || m.id == id);
        return n;
    }
    void mouse(QWidget* target, QEvent::Type type, QPoint at,
               Qt::MouseButton button = Qt::LeftButton) {
        // A release reports no buttons still held, while a press or move reports the given button
        // as held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // A key as the platform delivers it: to the window first.
    bool key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(type, qtKey, modifiers);
        // Sent to the QWindow rather than the widget, so the front end sees the key before any
        // focused widget; the return value tells whether something accepted it.
        QApplication::sendEvent(top()->windowHandle(), &event);
        return event.isAccepted();
    }
};

TEST(QtWindow, BuildsTheDialogAtItsPixelRectangles) {
    Window w;
    QWidget* top = w.top();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->windowTitle(), "REZO77");
    EXPECT_EQ(top->size(), QSize(662, 502));  // 441 × 1.5, 309 × 1.625
    EXPECT_EQ(top->minimumSize(), top->maximumSize());
    EXPECT_FALSE(top->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(top->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(top->acceptDrops());

    struct Case {
        int id;
        QRect pixels;
    };
    // Pixels are units times 1.5 across and 1.625 down, rounded: Start's 17, 267, 40, 26 give
    // 25.5→26, 433.875→434, 60, 42.25→42; Pitch's 381, 163, 16, 103 give 572, 265, 24, 167.
    // Pictures take their bitmap sizes, and the closed list is 21 high rather than 47 units.
    for (const Case& c :
         {Case{Start, QRect(26, 434, 60, 42)},  // 17, 267, 40, 26 units
          Case{Background, QRect(11, 11, 640, 480)}, Case{Platter, QRect(21, 21, 460, 460)},
          Case{Pitch, QRect(572, 265, 24, 167)},
          Case{Device, QRect(488, 24, 156, 21)}}) {  // the closed list
        ASSERT_NE(w.widget(c.id), nullptr) << c.id;
        EXPECT_EQ(w.widget(c.id)->geometry(), c.pixels) << c.id;
    }
    // The background lies behind the others: it was made first.
    EXPECT_EQ(top->children().indexOf(w.widget(Background)), 0);

    auto* reverse = w.widget<QAbstractButton>(Reverse);
    EXPECT_EQ(reverse->text(), "Reverse\nPlay");
    EXPECT_TRUE(reverse->isCheckable());
    auto* rpm = w.widget<QLabel>(Rpm);
    EXPECT_EQ(rpm->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_TRUE(rpm->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* slider = w.widget<QSlider>(Pitch);
    EXPECT_EQ(slider->orientation(), Qt::Vertical);
    EXPECT_TRUE(slider->invertedAppearance());  // the minimum at the top
    EXPECT_TRUE(w.widget(Progress)->isHidden());
}

TEST(QtWindow, WidgetsFollowTheModel) {
    Window w;
    w.dialog.setSliderRange(Pitch, -8192, 8192);
    // 9000 lies beyond the range, so the widget is expected to clamp it to 8192.
    w.dialog.setSliderPosition(Pitch, 9000);
    EXPECT_EQ(w.widget<QSlider>(Pitch)->value(), 8192);
    EXPECT_EQ(w.widget<QSlider>(Pitch)->minimum(), -8192);
    w.dialog.addString(Device, "Zeta");
    // "alpha" is expected first although 'Z' sorts before 'a' in ASCII, so the sort ignores case;
    // index 1 then selects "Zeta".
    w.dialog.addString(Device, "alpha");
    w.dialog.setCurSel(Device, 1);
    auto* list = w.widget<QComboBox>(Device);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "alpha");
    EXPECT_EQ(list->currentText(), "Zeta");
    w.dialog.setText(Rpm, "45.00 rpm ");
    EXPECT_EQ(w.widget<QLabel>(Rpm)->text(), "45.00 rpm ");
    w.dialog.showControl(Progress, true);
    w.dialog.showControl(Rpm, false);
    EXPECT_FALSE(w.widget(Progress)->isHidden());
    EXPECT_TRUE(w.widget(Rpm)->isHidden());
    w.dialog.enableControl(Device, false);
    EXPECT_FALSE(w.widget(Device)->isEnabled());
    w.dialog.setFont(Start, ui::FontId::Large);
    EXPECT_EQ(w.widget(Start)->font(), qtui::DialogFont(ui::FontId::Large));
    w.dialog.setTitle("REZO77 - song");
    EXPECT_EQ(w.top()->windowTitle(), "REZO77 - song");
    // Only one message is expected in all, so none of these setters posts a message back to the
    // procedure.
    EXPECT_TRUE(w.messages.size() == 1u);  // nothing of this went back as a message
}

TEST(QtWindow, PushButtonIsPushedWhileHeldOverItAndClicksWhenReleasedOverIt) {
    Window w;
    QWidget* start = w.widget(Start);
    auto* button = static_cast<QAbstractButton*>(start);
    // The press is taken by the button itself: it shows pushed but sends neither a Command nor a
    // LButtonDown.
    w.mouse(start, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_TRUE(w.dialog.isPushed(Start));
    EXPECT_TRUE(button->isDown());
    EXPECT_EQ(w.count(ui::MessageKind::Command), 0);
    EXPECT_EQ(w.count(ui::MessageKind::LButtonDown), 0);  // the button took the press
    // endPoll is called after each event, as the app's tick would, before isPushed is read again.
    w.dialog.endPoll();

    // Dragged off while held it comes up, and goes down again when the pointer comes back.
    struct Step {
        QPoint at;
        bool pushed;
    };
    // The button is 60 by 42 pixels, so (59, 41) is its last pixel inside and (60, 5) the first
    // column outside; (200, 5) is well off it and (0, 0) back on it.
    for (const Step& s : {Step{QPoint(200, 5), false}, Step{QPoint(59, 41), true},
                          Step{QPoint(60, 5), false}, Step{QPoint(0, 0), true}}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(s.at), start->mapToGlobal(QPointF(s.at)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(start, &move);
        w.dialog.endPoll();
        EXPECT_EQ(w.dialog.isPushed(Start), s.pushed) << s.at.x() << "," << s.at.y();
        EXPECT_EQ(button->isDown(), s.pushed);
        // The button stays held throughout the drag, even while it is shown up.
        EXPECT_TRUE(w.dialog.isHeld(Start));
    }
    w.mouse(start, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_FALSE(w.dialog.isHeld(Start));
    EXPECT_FALSE(button->isDown());
    // Release over the button gives exactly one Command.
    EXPECT_EQ(w.count(ui::MessageKind::Command, Start), 1);

    // Released away from the button: it comes up without a click.
    w.mouse(start, QEvent::MouseButtonPress, QPoint(5, 5));
    // Released at (200, 5), off the button: held ends but the Command count stays at 1.
    w.mouse(start, QEvent::MouseButtonRelease, QPoint(200, 5));
    EXPECT_FALSE(w.dialog.isHeld(Start));
    EXPECT_EQ(w.count(ui::MessageKind::Command, Start), 1);
    // A moving pointer with no button held changes nothing.
    QMouseEvent hover(QEvent::MouseMove, QPointF(5, 5), start->mapToGlobal(QPointF(5, 5)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(start, &hover);
    w.dialog.endPoll();
    // A move with no button held must not push the button.
    EXPECT_FALSE(w.dialog.isPushed(Start));
}

TEST(QtWindow, ClicksOnCheckBoxesAndRadiosGoThroughTheModel) {
    Window w;
    // Stereo starts checked, so the click on Left has to clear it through the group.
    w.dialog.setChecked(Stereo, true);
    for (int id : {Reverse, Left}) {
        w.mouse(w.widget(id), QEvent::MouseButtonPress, QPoint(3, 3));
        w.mouse(w.widget(id), QEvent::MouseButtonRelease, QPoint(3, 3));
    }
    EXPECT_TRUE(w.dialog.isChecked(Reverse));
    EXPECT_TRUE(w.widget<QAbstractButton>(Reverse)->isChecked());
    EXPECT_TRUE(w.dialog.isChecked(Left));
    EXPECT_FALSE(w.dialog.isChecked(Stereo));  // the group's other radio
    EXPECT_FALSE(w.widget<QAbstractButton>(Stereo)->isChecked());
    // Left's click is expected to send exactly one Command.
    EXPECT_EQ(w.count(ui::MessageKind::Command, Left), 1);
}

TEST(QtWindow, SliderAndListTellTheModelWhatTheUserChose) {
    Window w;
    w.dialog.setSliderRange(Pitch, -1024, 1024);
    // A user action on the widget, unlike setSliderPosition, has to feed the new position back
    // into the model.
    w.widget<QSlider>(Pitch)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(w.dialog.sliderPosition(Pitch), 0);

    w.dialog.addString(Device, "Card A");
    w.dialog.addString(Device, "Card B");
    auto* list = w.widget<QComboBox>(Device);
    // Emitting activated stands for a user choice; it must update curSel and send one Command
    // whose code is NotifySelChange.
    emit list->activated(1);
    EXPECT_EQ(w.dialog.curSel(Device), 1);
    ASSERT_EQ(w.count(ui::MessageKind::Command, Device), 1);
    EXPECT_EQ(w.messages.back().code, ui::NotifySelChange);
}

// The pitch slider has its minimum at the top (its appearance is inverted): the wheel and the
// page keys move its thumb the way they point, up towards the minimum.
TEST(QtWindow, WheelAndPageKeysMoveAVerticalSlidersThumbTheirWay) {
    struct Case {
        const char* name;
        int wheel;  // notches, up positive; 0: the key instead
        int qtKey;
        int sign;  // of the position's change: negative is the thumb going up
    };
    for (const Case& c :
         {Case{"wheel up", 1, 0, -1}, Case{"wheel down", -1, 0, +1},
          Case{"PageUp", 0, Qt::Key_PageUp, -1}, Case{"PageDown", 0, Qt::Key_PageDown, +1}}) {
        // A fresh Window per case, so each starts from the same slider position and no earlier
        // move adds up.
        Window w;
        w.dialog.setSliderRange(Pitch, -8192, 8192);
        auto* slider = w.widget<QSlider>(Pitch);
        // The window is shown and the slider focused so the page keys, sent to the window, reach
        // the slider.
        w.top()->show();
        slider->setFocus();
        if (c.wheel != 0) {
            const QPointF at(12, 80);
            // 120 angle units are one wheel notch; positive is up.
            QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120 * c.wheel),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(slider, &wheel);
        } else {
            w.key(QEvent::KeyPress, c.qtKey);  // to the window, as the platform sends it
            w.key(QEvent::KeyRelease, c.qtKey);
        }
        const int moved = w.dialog.sliderPosition(Pitch);
        // Only the sign of the move is checked, not how far one notch or page moves.
        EXPECT_EQ(moved > 0 ? 1 : moved < 0 ? -1 : 0, c.sign) << c.name << ": " << moved;
        w.top()->hide();
    }
}

// A wheel over a closed list changes it only while the list has the keyboard focus.
TEST(QtWindow, TheWheelChangesOnlyAFocusedList) {
    for (bool focused : {false, true}) {
        Window w;
        for (const char* name : {"Card A", "Card B", "Card C"}) w.dialog.addString(Device, name);
        w.dialog.setCurSel(Device, 1);
        auto* list = w.widget<QComboBox>(Device);
        w.top()->show();
        // Activating and processing pending events lets the focus request below take effect on the
        // shown window.
        w.top()->activateWindow();
        QApplication::processEvents();
        if (focused) {
            list->setFocus();
        } else {
            w.widget<QSlider>(Pitch)->setFocus();
        }
        // Asserted so a platform that refuses focus fails here rather than at the selection check.
        ASSERT_EQ(list->hasFocus(), focused);
        const QPointF at(20, 10);
        // One notch down on the list: from index 1 the focused case expects 2 and one
        // NotifySelChange; the unfocused case expects neither.
        QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        EXPECT_EQ(w.dialog.curSel(Device), focused ? 2 : 1) << focused;
        int choices = 0;
        for (const ui::Message& m : w.messages) {
            choices += m.kind == ui::MessageKind::Command && m.id == Device &&
                       m.code == ui::NotifySelChange;
        }
        EXPECT_EQ(choices, focused ? 1 : 0) << focused;
        w.top()->hide();
    }
}

// The closed list is narrower than a device's name: a tooltip shows the whole name, and the
// drop-down is wide enough for the longest.
TEST(QtWindow, TheWholeDeviceNameIsShown) {
    Window w;
    const QString longName = "System audio output device (Built-in Audio Analog Stereo)";
    w.dialog.addString(Device, longName.toStdString());
    w.dialog.addString(Device, "Card B");
    w.dialog.setCurSel(Device, 1);  // sorted: "Card B" comes first
    auto* list = w.widget<QComboBox>(Device);
    // The tooltip follows the current entry, here the long name at index 1.
    EXPECT_EQ(list->toolTip(), longName);
    // The closed list is narrower than the long name's text width, which is why the tooltip is
    // needed.
    EXPECT_LT(list->width(), list->fontMetrics().horizontalAdvance(longName));
    w.top()->show();
    list->showPopup();
    // Once opened, the drop-down view is expected to be at least as wide as the longest entry's
    // text.
    EXPECT_GE(list->view()->width(), list->view()->fontMetrics().horizontalAdvance(longName));
    list->hidePopup();
    w.dialog.setCurSel(Device, 0);
    EXPECT_EQ(list->toolTip(), "Card B");
    w.top()->hide();
}

TEST(QtWindow, ClicksOnPicturesAndTextsReachTheDialogButNotThoseOnTheProgressBar) {
    Window w;
    // A picture lets the press through: it lands on the window below it.
    QWidget* top = w.top();
    // (200, 200) in the window falls on the platter, which is transparent to the mouse, so the
    // window itself gets the press.
    w.mouse(top, QEvent::MouseButtonPress, QPoint(200, 200));
    w.mouse(top, QEvent::MouseButtonRelease, QPoint(200, 200));
    w.mouse(top, QEvent::MouseButtonPress, QPoint(200, 200), Qt::RightButton);
    w.mouse(top, QEvent::MouseButtonRelease, QPoint(200, 200), Qt::RightButton);
    EXPECT_EQ(w.count(ui::MessageKind::LButtonDown), 1);
    EXPECT_EQ(w.count(ui::MessageKind::LButtonUp), 1);
    EXPECT_EQ(w.count(ui::MessageKind::RButtonDown), 1);
    EXPECT_EQ(w.count(ui::MessageKind::RButtonUp), 1);
    EXPECT_TRUE(w.widget(Platter)->testAttribute(Qt::WA_TransparentForMouseEvents));

    w.dialog.showControl(Progress, true);
    w.mouse(w.widget(Progress), QEvent::MouseButtonPress, QPoint(3, 3));
    // A press on the shown progress bar is swallowed: LButtonDown stays at the one from the
    // platter.
    EXPECT_EQ(w.count(ui::MessageKind::LButtonDown), 1);
}

TEST(QtWindow, CursorIsWhereTheWindowLastSawThePointerAlsoOutsideIt) {
    Window w;
    QWidget* top = w.top();
    QWidget* platter = w.widget(Platter);
    // The platter's origin in the window, (21, 21) from the first test, turns platter points into
    // window points.
    const QPoint origin = platter->mapTo(top, QPoint(0, 0));
    // The window system's idea of the pointer is not what the hand reads once the window
    // has seen the pointer (Wayland has none).
    QCursor::setPos(platter->mapToGlobal(QPoint(5, 5)));
    struct Case {
        QEvent::Type type;
        QPoint inPlatter;
    };
    for (const Case& c :
         {Case{QEvent::MouseButtonPress, QPoint(100, 50)}, Case{QEvent::MouseMove, QPoint(120, 60)},
          Case{QEvent::MouseMove, QPoint(-40, 700)},  // held, outside the window
          Case{QEvent::MouseButtonRelease, QPoint(-60, 720)}}) {
        QMouseEvent event(c.type, QPointF(origin + c.inPlatter),
                          top->mapToGlobal(QPointF(origin + c.inPlatter)), Qt::LeftButton,
                          c.type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(top, &event);
        // The point is relative to the platter and may be negative or past its size, as the last
        // two cases are outside the window.
        const ui::Point p = w.dialog.cursorInControl(Platter);
        EXPECT_EQ(p.x, c.inPlatter.x()) << c.type;
        EXPECT_EQ(p.y, c.inPlatter.y()) << c.type;
    }
}

TEST(QtWindow, ReservedCombinationIsTakenAndNeverReachesAWidget) {
    Window w;
    // The dialog is made active before registering combinations and sending keys.
    w.dialog.activate(true);
    // Ctrl+P maps to id 1015 and Left alone to 1030; both are asserted registered before any key
    // is sent.
    ASSERT_TRUE(w.dialog.registerHotKey(1015, ui::ModControl, 'P'));
    ASSERT_TRUE(w.dialog.registerHotKey(1030, 0, ui::VkLeft));

    // What reaches the focused widget.
    struct Recorder : QObject {
        std::vector<int> keys;
        // Returning false only observes: keys still go on to their target.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(e)->key());
            return false;
        }
    } recorder;
    QWidget* focus = w.widget(Device);
    w.top()->show();
    focus->setFocus();
    focus->installEventFilter(&recorder);
    // The window also gets the filter, so a key stopped at the window level would still be
    // recorded if it got that far.
    w.top()->installEventFilter(&recorder);

    // The Control key itself is pressed first, as a platform delivers it, before P with the
    // modifier held.
    w.key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    w.key(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(w.count(ui::MessageKind::HotKey, 1015), 1);
    w.key(QEvent::KeyRelease, Qt::Key_P, Qt::ControlModifier);
    w.key(QEvent::KeyRelease, Qt::Key_Control);
    w.key(QEvent::KeyPress, Qt::Key_Left);
    EXPECT_EQ(w.count(ui::MessageKind::HotKey, 1030), 1);
    // Neither reserved key reaches the widget or the window's filter.
    EXPECT_EQ(std::count(recorder.keys.begin(), recorder.keys.end(), Qt::Key_P), 0);
    EXPECT_EQ(std::count(recorder.keys.begin(), recorder.keys.end(), Qt::Key_Left), 0);
    EXPECT_TRUE(w.dialog.isKeyDown(ui::VkLeft));  // the tick still sees it held
    w.key(QEvent::KeyRelease, Qt::Key_Left);
    // Release is recorded but isKeyDown keeps reporting the key until endPoll, so a tick between
    // press and release still sees it.
    EXPECT_TRUE(w.dialog.isKeyDown(ui::VkLeft));  // until the next poll has seen it
    w.dialog.endPoll();
    EXPECT_FALSE(w.dialog.isKeyDown(ui::VkLeft));

    // A key no combination takes goes on to the widget, and counts as down.
    w.key(QEvent::KeyPress, Qt::Key_Q);
    EXPECT_GE(std::count(recorder.keys.begin(), recorder.keys.end(), Qt::Key_Q), 1);
    // A key that no combination takes is both passed on and tracked as down, here under the
    // character 'Q'.
    EXPECT_TRUE(w.dialog.isKeyDown('Q'));

    // Tab never moves the focus: no widget sees it.
    w.key(QEvent::KeyPress, Qt::Key_Tab);
    EXPECT_EQ(std::count(recorder.keys.begin(), recorder.keys.end(), Qt::Key_Tab), 0);
    // The focus stays on the list after Tab.
    EXPECT_EQ(w.top()->focusWidget(), focus);
    focus->removeEventFilter(&recorder);
    w.top()->removeEventFilter(&recorder);
    w.top()->hide();
}

TEST(QtWindow, LosingActivationLetsGoOfKeysAndHeldButtons) {
    Window w;
    w.dialog.activate(true);
    // The key is pressed before the window is shown; it must still count as down.
    w.key(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(w.dialog.isKeyDown(ui::VkSpace));
    w.top()->show();
    w.top()->activateWindow();
    QApplication::processEvents();
    w.mouse(w.widget(Start), QEvent::MouseButtonPress, QPoint(5, 5));
    ASSERT_TRUE(w.dialog.isPushed(Start));
    w.top()->hide();  // another window takes over
    QApplication::processEvents();
    // Offscreen platforms may keep reporting the hidden window as active; the test is skipped
    // rather than failed there.
    if (w.top()->isActiveWindow()) GTEST_SKIP() << "the platform does not deactivate";
    EXPECT_FALSE(w.dialog.isActive());
    EXPECT_FALSE(w.dialog.isKeyDown(ui::VkSpace));
    EXPECT_FALSE(w.dialog.isHeld(Start));
    // Letting go on deactivation must not count as a click on Start.
    EXPECT_EQ(w.count(ui::MessageKind::Command, Start), 0);
}

TEST(QtWindow, DroppedFilesReachTheDialogInOrderWithFullPaths) {
    Window w;
    // A 318-character path, so long names have to arrive whole.
    const std::string longName = "/tmp/" + std::string(300, 'a') + "/song one.mp3";
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(longName)),
                  QUrl::fromLocalFile("/tmp/b.mp3"), QUrl("https://example.org/c.mp3")});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.top(), &enter);
    // The window must accept the drag on entry for the drop to be delivered.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.top(), &drop);
    ASSERT_EQ(w.count(ui::MessageKind::DropFiles), 1);
    const ui::Message& m = w.messages.back();
    ASSERT_EQ(m.files.size(), 2u);
    EXPECT_EQ(m.files[0], longName);
    EXPECT_EQ(m.files[1], "/tmp/b.mp3");
}

// A name that is not valid UTF-8 reaches the dialog with its own bytes, whichever way the drop
// spells its list.
TEST(QtWindow, ADroppedNameKeepsItsBytes) {
    struct Case {
        const char* uriList;  // text/uri-list as a file manager sends it
        std::string path;
    };
    for (const Case& c :
         {Case{"file:///tmp/caf%E9%20noir.mp3\r\n", "/tmp/caf\xE9 noir.mp3"},
          Case{"# dropped\r\nfile://localhost/tmp/%FF%FE.mp3\r\n", "/tmp/\xFF\xFE.mp3"},
          Case{"file:///tmp/caf%C3%A9.mp3\r\n", "/tmp/caf\xC3\xA9.mp3"}}) {
        Window w;
        QMimeData data;
        // Set as raw text/uri-list bytes, not through setUrls, so the front end reads the list as
        // a file manager sends it.
        data.setData("text/uri-list", QByteArray(c.uriList));
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(w.top(), &enter);
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.top(), &drop);
        ASSERT_EQ(w.count(ui::MessageKind::DropFiles), 1) << c.uriList;
        ASSERT_EQ(w.messages.back().files.size(), 1u);
        EXPECT_EQ(w.messages.back().files[0], c.path) << c.uriList;
    }
}

TEST(QtWindow, PlatterShowsWhatIsPaintedIntoItsPicture) {
    Window w;
    QWidget* platter = w.widget(Platter);
    EXPECT_EQ(platter->grab().toImage().pixelColor(230, 40), QColor(Qt::white));  // 107's mat
    // The platter's picture is registered under its control id and can be drawn into directly.
    gfx::Bitmap* picture = gfx::FindControlPicture(Platter);
    ASSERT_NE(picture, nullptr);
    // Low byte as red, so 0x0000FF shows as red once painted.
    picture->fill(0x0000FF);  // red
    // The widget repaints only after it is told its picture changed.
    gfx::ControlPictureChanged(Platter);
    EXPECT_EQ(platter->grab().toImage().pixelColor(230, 40), QColor(Qt::red));
    // The background picture is expected to be black at (240, 240).
    EXPECT_EQ(w.widget(Background)->grab().toImage().pixelColor(240, 240), QColor(Qt::black));
}

TEST(QtWindow, EachDialogTimerIsAQtTimerThatSendsTheTimerMessage) {
    Window w;
    // Timer 0 with a 33 ms interval becomes a QTimer named "timer-0" under the window.
    w.dialog.setTimer(0, 33);
    auto* timer = w.top()->findChild<QTimer*>("timer-0");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 33);
    QTimerEvent due(timer->timerId());
    // Delivering the timer event directly, twice, gives two Timer messages without waiting for the
    // interval.
    QApplication::sendEvent(timer, &due);
    QApplication::sendEvent(timer, &due);
    EXPECT_EQ(w.count(ui::MessageKind::Timer, 0), 2);
    w.dialog.killTimer(0);
    // killTimer removes the QTimer object, not only stops it.
    EXPECT_EQ(w.top()->findChild<QTimer*>("timer-0"), nullptr);
}

TEST(QtWindow, MessageBoxIsModalWithCaptionTextAndErrorIcon) {
    Window w;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // messageBox blocks in its own modal loop, so this zero-delay callback runs inside that loop,
    // reads the box and closes it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    w.dialog.messageBox("Error", "Cannot init DirectSound", ui::IconError);
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(text, "Cannot init DirectSound");
    // IconError is expected to show as the Critical icon.
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(QtWindow, CloseSignalsDismissAnOpenBoxAndCloseTheDialog) {
    // Installed once for all cases; ClearCloseRequest below resets the request left by the
    // previous signal.
    sys::InstallCloseSignals();
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (bool inBox : {false, true}) {
            SCOPED_TRACE(std::to_string(signal) + (inBox ? " inside a message box" : ""));
            sys::ClearCloseRequest();
            Window w;
            bool boxAnswered = false;
            QTimer::singleShot(0, [&] {
                if (!inBox) {
                    // Raised from inside run()'s event loop, with no box open.
                    std::raise(signal);
                    return;
                }
                // Raised once the box's own loop runs; nobody clicks.
                QTimer::singleShot(20, [signal] { std::raise(signal); });
                w.dialog.messageBox("Error", "Cannot init DirectSound", ui::IconError);
                boxAnswered = true;
            });
            // run returns the 0 the procedure posts on Close, so it returns only once the signal
            // has closed the dialog.
            EXPECT_EQ(w.frontEnd.run(), 0);
            // boxAnswered turns true only when messageBox returned, proving the signal dismissed
            // the box.
            EXPECT_EQ(boxAnswered, inBox);
            EXPECT_EQ(w.count(ui::MessageKind::Close), 1);
            EXPECT_TRUE(w.dialog.quitPosted());
        }
    }
    // Cleared so later tests start with no close request pending.
    sys::ClearCloseRequest();
}

TEST(QtWindow, FontsAreTahoma500AtTheirCellHeights) {
    struct Case {
        ui::FontId id;
        int cell;
    };
    for (const Case& c :
         {Case{ui::FontId::Small, 10}, Case{ui::FontId::Medium, 12}, Case{ui::FontId::Large, 14}}) {
        QFont f = qtui::DialogFont(c.id);
        // QFont::Medium is weight 500.
        EXPECT_EQ(f.weight(), QFont::Medium);
        EXPECT_EQ(f.families().value(0), "Tahoma");
        EXPECT_TRUE(f.families().contains("DejaVu Sans"));
        // The font's height must fit the cell, e.g. at most 10 pixels for Small.
        EXPECT_LE(QFontMetrics(f).height(), c.cell);
        f.setPixelSize(f.pixelSize() + 1);
        // One pixel larger no longer fits, so the chosen size is the largest that does.
        EXPECT_GT(QFontMetrics(f).height(), c.cell);  // the largest size that fits
    }
}

TEST(QtWindow, DisplayIsAvailableOfflineOnlyForHeadlessPlatforms) {
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    // Each variable's value and whether it was set at all are saved, so the end can restore or
    // unset it exactly.
    std::vector<Saved> saved;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? v : "", v != nullptr});
    }
    // With no display variables set, only QT_QPA_PLATFORM decides the first group of cases.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    struct Case {
        const char* platform;  // nullptr: unset
        bool available;
    };
    for (const Case& c :
         {Case{"offscreen", true}, Case{"minimal", true}, Case{"vnc:size=800x600", true},
          Case{"xcb", false}, Case{"wayland", false}, Case{"xcb;offscreen", true},
          Case{nullptr, false}}) {
        if (c.platform) {
            setenv("QT_QPA_PLATFORM", c.platform, 1);
        } else {
            unsetenv("QT_QPA_PLATFORM");
        }
        EXPECT_EQ(qtui::QtFrontEnd::DisplayAvailable(), c.available)
            << (c.platform ? c.platform : "(unset)");
    }
    // DISPLAY set alone is not enough: with no server answering there, no display is expected.
    setenv("DISPLAY", ":987", 1);  // no server there
    unsetenv("QT_QPA_PLATFORM");
    EXPECT_FALSE(qtui::QtFrontEnd::DisplayAvailable());
    // Unset variables are unset again rather than set to an empty string.
    for (const Saved& s : saved) {
        if (s.set) {
            setenv(s.name, s.value.c_str(), 1);
        } else {
            unsetenv(s.name);
        }
    }
}

}  // namespace
