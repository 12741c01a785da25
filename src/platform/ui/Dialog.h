#pragma once
// The control model of a dialog window: its controls and their state, the messages it
// hands to its procedure, its timers, keyboard state, hot-key reservations, mouse capture,
// title and message boxes. Both front ends (the Qt window and the headless simulation) bind
// to this one model; the system sees only this header.
//
// Everything here runs on the UI thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class ControlKind {
    Picture,      // static picture showing a bitmap resource
    ComboList,    // drop-down list
    RadioButton,  // automatic radio button
    CheckBox,     // automatic check box
    PushButton,
    GroupBox,
    ProgressBar,
    StaticText,
    Slider,  // trackbar
};

// Style bits of a control (meaning depends on the kind).
enum Style : unsigned {
    StyleNone = 0,
    StyleSorted = 1u << 0,      // list: sorted case-insensitively
    StyleVScroll = 1u << 1,     // list: vertical scroll bar
    StylePushLike = 1u << 2,    // check box drawn as a push button
    StyleMultiLine = 1u << 3,   // button text may span lines ("\n")
    StyleCentre = 1u << 4,      // static text centred horizontally and vertically
    StyleRight = 1u << 5,       // static text right-aligned, centred vertically
    StyleGroup = 1u << 6,       // starts a group: it and the controls after it up to the next
                                // group start (a radio click clears the others in it)
    StyleHidden = 1u << 7,      // not visible at creation
    StyleSmooth = 1u << 8,      // progress bar: smooth
    StyleVertical = 1u << 9,    // slider: vertical, minimum at the top
    StyleBothMarks = 1u << 10,  // slider: marks on both sides
    StyleNoTicks = 1u << 11,    // slider: no tick marks
};

// One row of a dialog template. The rectangle is in dialog units.
struct ControlSpec {
    int id = -1;
    ControlKind kind = ControlKind::StaticText;
    unsigned style = StyleNone;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    int bitmapId = 0;  // Picture: bitmap resource shown
    // Picture: the bitmap's natural size in pixels; the control takes that size.
    int bitmapWidth = 0, bitmapHeight = 0;
};

struct DialogTemplate {
    std::string caption;
    int width = 0, height = 0;          // dialog units
    std::vector<ControlSpec> controls;  // creation order; the first lies behind all others
};

// Dialog units to pixels (the 8-point dialog font's base units).
constexpr double PixelsPerUnitX = 1.5;
constexpr double PixelsPerUnitY = 1.625;

struct Point {
    int x = 0, y = 0;
};

struct ListItem {
    std::string text;
    std::uintptr_t data = 0;
};

enum class FontId { Dialog = 0, Small, Medium, Large };

// The live state of one control.
struct Control {
    ControlSpec row;  // its row of the template
    std::string text;
    bool visible = true;
    bool enabled = true;
    bool held = false;             // button: the mouse holds it (pressed on it, not yet released)
    bool pushed = false;           // held with the pointer over it: drawn, and polled, as down
    bool pushedSincePoll = false;  // went down since the last poll (see Dialog::endPoll)
    bool checked = false;          // check box or radio button
    int rangeMin = 0, rangeMax = 100, position = 0;  // slider or progress bar
    std::vector<ListItem> items;                     // list
    int selection = -1;                              // list: selected index, -1 none
    FontId font = FontId::Dialog;
};

// Virtual-key codes used by the deck.
enum Key : int {
    VkTab = 0x09,
    VkShift = 0x10,
    VkControl = 0x11,
    VkMenu = 0x12,  // Alt
    VkSpace = 0x20,
    VkLeft = 0x25,
    VkUp = 0x26,
    VkRight = 0x27,
    VkDown = 0x28,
    // Letters are their upper-case ASCII codes ('A' = 0x41 ... 'Z' = 0x5A).
};

// Hot-key modifier bits.
enum Modifier : unsigned { ModAlt = 1, ModControl = 2, ModShift = 4 };

enum class MessageKind {
    InitDialog,
    Activate,  // code: 1 active, 0 inactive
    Close,
    Timer,    // id: timer id
    Command,  // id: control id; code: notification
    LButtonDown,
    LButtonUp,
    RButtonDown,
    RButtonUp,
    DropFiles,  // files: the dropped paths, in order
    DropQuery,  // would files dropped now be loaded? the procedure's result is the answer
    HotKey,     // id: hot-key id
};

// Notification codes of Command messages.
enum Notification : int {
    NotifyClicked = 0,    // button clicked
    NotifySelChange = 1,  // list selection changed by the user
    NotifyDropDown = 7,   // list opened
    NotifyCloseUp = 8,    // list closed
    NotifySetFocus = 3,
    NotifyKillFocus = 4,
};

struct Message {
    MessageKind kind = MessageKind::Close;
    int id = 0;
    int code = 0;
    std::vector<std::string> files;
};

enum MessageBoxIcon { IconError = 0x10 };

class Dialog;

// What a front end does for the model: the parts that need a real window or a script.
class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    // A modal message box with an OK button. Timers keep running (and messages keep being
    // dispatched) while it is shown. owned: owned by the dialog (false: no owner window).
    virtual void messageBox(const std::string& caption, const std::string& text, unsigned icon,
                            bool owned) = 0;
    // The cursor position in the client pixels of the control (may lie outside it).
    virtual Point cursorInControl(int controlId) = 0;
    // The modifier keys the window system holds down now (ModShift, ModControl, ModAlt),
    // whichever window has the focus; nothing when the front end cannot tell.
    virtual std::optional<unsigned> modifierKeys() { return std::nullopt; }
    // Notifications so that a real window can follow the model.
    virtual void controlChanged(int /*controlId*/) {}
    virtual void titleChanged() {}
    virtual void timersChanged() {}
    virtual void captureChanged() {}
    virtual void quitPosted() {}
    // Long work on the UI thread (a load) lets the window breathe between its steps: paint,
    // and take a close request. No timer message and no user input is handled meanwhile.
    virtual void pumpMessages() {}
};

// The procedure that handles the dialog's messages; returns whether it handled it.
using DialogProc = std::function<bool(Dialog&, const Message&)>;

class Dialog {
  public:
    explicit Dialog(const DialogTemplate& tmpl);
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // ---- wiring -----------------------------------------------------------------------
    void setFrontEnd(FrontEnd* frontEnd);
    FrontEnd* frontEnd() const { return frontEnd_; }
    void setProc(DialogProc proc);
    // Sends InitDialog through the procedure (the start-up sequence runs inside).
    void create();
    // Hands a message to the procedure at once; returns its result (false without one).
    bool send(const Message& message);

    const DialogTemplate& dialogTemplate() const { return template_; }
    std::vector<int> controlIds() const;  // template order
    bool hasControl(int id) const;
    Control& control(int id);  // the id must exist
    const Control& control(int id) const;

    // ---- window -----------------------------------------------------------------------
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    bool visible() const { return visible_; }
    void show(bool on) { visible_ = on; }
    void postQuit(int code);
    bool quitPosted() const { return quitPosted_; }
    int quitCode() const { return quitCode_; }
    void messageBox(const std::string& caption, const std::string& text, unsigned icon,
                    bool owned = true);

    // ---- controls (the operations of the Windows control messages) --------------------
    std::string text(int id) const;
    void setText(int id, const std::string& text);
    void showControl(int id, bool on);
    void enableControl(int id, bool on);
    bool isPushed(int id) const;
    bool isChecked(int id) const;
    void setChecked(int id, bool on);
    void setFont(int id, FontId font);
    // Sliders: the position is clamped into the range.
    int sliderPosition(int id) const;
    void setSliderRange(int id, int min, int max);  // keeps the position, clamped into the range
    void setSliderPosition(int id, int position);
    // Sorted lists insert in case-insensitive order; returns the index the item landed at.
    int addString(int id, const std::string& text);
    void setItemData(int id, int index, std::uintptr_t data);
    std::uintptr_t itemData(int id, int index) const;  // 0 for a bad index
    void setCurSel(int id, int index);                 // -1 or a bad index clears it
    int curSel(int id) const;
    int itemCount(int id) const;
    void setProgressRange(int id, int min, int max);
    void setProgressPosition(int id, int position);

    // ---- timers (on the platform clock; the front end fires them) ----------------------
    void setTimer(int id, unsigned periodMs);
    void killTimer(int id);
    const std::map<int, unsigned>& timers() const { return timers_; }
    // Called by a front end when timer id is due: sends a Timer message, which is a poll of
    // the input (endPoll follows it).
    void fireTimer(int id);

    // ---- the poll -----------------------------------------------------------------------
    // The tick polls buttons and keys instead of following their messages. So that a click
    // or a key tap shorter than a tick is not lost, a push button, key or mouse button that
    // went down since the last poll counts as down until the end of the next poll, once:
    // endPoll spends those latches. A held button or key is down at every poll anyway; a
    // modifier (Shift, Ctrl, Alt) held at a poll is down at the next one as well.
    void endPoll();
    // The left or right mouse button went down over a place that lets clicks through since
    // the last poll (it may be up again already).
    bool mouseWentDown(bool left) const { return mouseSincePoll_[left ? 0 : 1]; }

    // ---- mouse ------------------------------------------------------------------------
    void setCapture();
    void releaseCapture();
    bool hasCapture() const { return captured_; }
    Point cursorInControl(int controlId) const;
    // Client size in pixels: a picture's bitmap size, else its rectangle in pixels.
    Point clientSize(int controlId) const;

    // ---- keyboard ---------------------------------------------------------------------
    // Down now, or went down since the last poll while the window had the focus. Shift, Ctrl
    // and Alt are also down while the window system holds them, whichever window has the
    // focus: a modifier pressed before the window became active still counts.
    bool isKeyDown(int vk) const;
    // A key held by an input device other than the window's keyboard (a DJ controller's
    // Shift): it counts as down whether or not the window is active, and reserves nothing.
    void holdDeviceKey(int vk, bool down);
    // Reserve a combination for this window (id as in the hot-key message). Refused
    // (false) when the combination is already reserved, by this window or elsewhere.
    bool registerHotKey(int id, unsigned modifiers, int vk);
    bool unregisterHotKey(int id);  // false when the id was not registered
    bool isHotKeyRegistered(int id) const;
    // Combinations held by other programs (for tests and scripted sessions).
    void reserveElsewhere(unsigned modifiers, int vk);
    void releaseElsewhere(unsigned modifiers, int vk);

    // ---- input from a front end ------------------------------------------------------
    // Key routing lives here once. keyDown returns true when the key was consumed by a
    // hot key (it must then not reach any control); false when the focused control may
    // have it. Key state is tracked only while the window is active.
    bool keyDown(int vk);
    void keyUp(int vk);
    void activate(bool active);  // sends Activate; inactive: every key counts as up
    bool isActive() const { return active_; }
    // The left or right button over a place that lets clicks through (pictures, static
    // texts, the background): LButtonDown/LButtonUp/RButtonDown/RButtonUp.
    void mouseButton(bool left, bool down);
    // A push button (or push-like check box) held and released by the mouse; a release
    // over it clicks it (check boxes toggle, radios select) and sends a Command.
    void pressButton(int id);
    void releaseButton(int id, bool overIt = true);
    // The pointer left (overIt false) or came back over a button the mouse holds: as on the
    // desktop, the button comes up while the pointer is off it and goes down again on its
    // return. No click, no Command.
    void moveOverHeldButton(int id, bool overIt);
    bool isHeld(int id) const;
    // A click on a check box or radio button (down and up over it).
    void click(int id);
    // The user moved a slider.
    void userSetSlider(int id, int position);
    // The user chose a list entry (sends Command with NotifySelChange).
    void userSelect(int id, int index);
    // Other notifications of a list (drop down, close up, focus).
    void userNotify(int id, int code);
    void dropFiles(const std::vector<std::string>& paths);
    // Whether files dropped now would be loaded rather than ignored or refused: the
    // procedure's answer to a DropQuery message (false without a procedure).
    bool dropWouldLoad();
    void requestClose();
    // Called between the steps of long work on the UI thread (see FrontEnd::pumpMessages).
    void pumpMessages();

  private:
    struct HotKey {
        unsigned modifiers;
        int vk;
    };
    unsigned currentModifiers() const;
    unsigned windowSystemModifiers() const;
    void letGo(Control& c);
    void changed(int id);

    DialogTemplate template_;
    std::vector<int> order_;
    std::map<int, Control> controls_;
    FrontEnd* frontEnd_ = nullptr;
    DialogProc proc_;
    std::string title_;
    bool visible_ = false;
    bool quitPosted_ = false;
    int quitCode_ = 0;
    std::map<int, unsigned> timers_;
    bool captured_ = false;
    bool active_ = false;
    bool keys_[256] = {};
    bool deviceKeys_[256] = {};
    bool keysSincePoll_[256] = {};
    bool mouseSincePoll_[2] = {};                      // left, right
    bool polling_ = false;                             // inside the Timer message of fireTimer
    mutable std::optional<unsigned> polledModifiers_;  // asked once per poll
    std::map<int, HotKey> hotKeys_;
    std::vector<HotKey> elsewhere_;
};

}  // namespace ui
