#include "platform/qt/QtFrontEnd.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "platform/gfx/Pictures.h"
#include "platform/qt/DeckWindow.h"
#include "platform/qt/DisplayProbe.h"
#include "platform/qt/FixedWindowSize.h"
#include "platform/qt/InputHold.h"
#include "platform/qt/KeyRouter.h"
#include "platform/qt/SignalPipe.h"
#include "platform/qt/TrackChooser.h"
#include "platform/sys/CloseRequest.h"
#include "platform/ui/MessageBox.h"

namespace qtui {

struct QtFrontEnd::Impl {
    std::unique_ptr<QApplication> ownApp;  // none when the application object already existed
    ui::Dialog* dialog = nullptr;
    std::unique_ptr<DeckWindow> window;
    std::unique_ptr<KeyRouter> keys;
    std::unique_ptr<TrackChooser> chooser;
    std::unique_ptr<FixedWindowSize> fixedSize;
    std::map<int, QTimer*> timers;   // children of the window
    const QTimer* firing = nullptr;  // the timer whose message is being handled
    ui::MessageBoxHandler previousHandler;
    bool handlerInstalled = false;
    std::unique_ptr<SignalPipe> closeSignals;
    std::vector<QMessageBox*> openBoxes;  // innermost last
    bool pumping = false;                 // inside pumpMessages: the timers hold still
    bool signalled = false;               // a close signal arrived
    QElapsedTimer sincePump;

    void closeOnSignal();

    void refresh() {
        if (window) window->refreshPictures();
    }
    void showBox(const std::string& caption, const std::string& text, unsigned icon, bool owned);
};

bool QtFrontEnd::DisplayAvailable() {
    return DisplayReachable();
}

QtFrontEnd::QtFrontEnd(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
    if (QApplication::instance() == nullptr) {
        // On X11 the deck repaints a few small rectangles 30 times a second. Through shared
        // memory each of those repaints first waits on a round trip to the X server; sent
        // with the requests themselves they cost less. The user's own choice stands.
        if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
        impl_->ownApp = std::make_unique<QApplication>(argc, argv);
    }
    // One look everywhere, so the push-like check boxes and the sliders look alike on every
    // desktop.
    if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
    QApplication::setQuitOnLastWindowClosed(false);
    gfx::InitPictureResources();
}

QtFrontEnd::~QtFrontEnd() {
    if (impl_->handlerInstalled) ui::SetMessageBoxHandler(std::move(impl_->previousHandler));
    if (impl_->dialog != nullptr && impl_->dialog->frontEnd() == this) {
        impl_->dialog->setFrontEnd(nullptr);
    }
    if (impl_->keys) qApp->removeEventFilter(impl_->keys.get());
    impl_->keys.reset();
    impl_->chooser.reset();
    for (auto& [id, timer] : impl_->timers) delete timer;
    impl_->timers.clear();
    impl_->window.reset();
    impl_->ownApp.reset();
}

void QtFrontEnd::attach(ui::Dialog& dialog) {
    impl_->dialog = &dialog;
    dialog.setFrontEnd(this);
    impl_->window = std::make_unique<DeckWindow>(dialog);
    impl_->window->winId();  // the native window exists from now on, for the key routing
    DeckWindow* window = impl_->window.get();
    impl_->keys = std::make_unique<KeyRouter>(
        dialog, [window] { return window->windowHandle(); }, [this] { impl_->refresh(); });
    qApp->installEventFilter(impl_->keys.get());
    impl_->chooser = std::make_unique<TrackChooser>(*window, dialog);
    impl_->fixedSize = std::make_unique<FixedWindowSize>(*window);
    impl_->previousHandler = ui::SetMessageBoxHandler(
        [this](const std::string& caption, const std::string& text, unsigned icon, bool owned) {
            impl_->showBox(caption, text, icon, owned);
        });
    impl_->handlerInstalled = true;
    // Ctrl+C in the terminal, a polite kill and a lost terminal close the window the way its
    // close box does, from start-up on, also inside a message box or a load.
    impl_->closeSignals = std::make_unique<SignalPipe>([this] { impl_->closeOnSignal(); });
    timersChanged();
}

void QtFrontEnd::Impl::closeOnSignal() {
    // Nobody may be there to answer a box: dismiss every open one. The code that showed it
    // goes on as after OK, and a load gives up at its next chunk.
    signalled = true;
    for (QMessageBox* box : openBoxes) box->done(QMessageBox::Ok);
    if (dialog != nullptr) dialog->requestClose();
}

void QtFrontEnd::pumpMessages() {
    // Often enough for the bar to move and a close to be seen at once; seldom enough to cost
    // nothing next to the decoding.
    constexpr qint64 PumpIntervalMs = 30;
    if (impl_->pumping) return;
    if (impl_->sincePump.isValid() && impl_->sincePump.elapsed() < PumpIntervalMs) return;
    impl_->pumping = true;
    // The user's presses wait out the load (it blocks the deck as before); painting, the close
    // box and the signals get through.
    {
        const InputHold hold;
        QCoreApplication::processEvents();
    }
    impl_->pumping = false;
    impl_->sincePump.start();
    impl_->refresh();
}

void QtFrontEnd::setIcon(int resourceId) {
    const QIcon icon(QString::fromStdString(gfx::IconResourcePath(resourceId)));
    QApplication::setWindowIcon(icon);
    if (impl_->window) impl_->window->setWindowIcon(icon);
}

void QtFrontEnd::show() {
    if (!impl_->window) return;
    DeckWindow* window = impl_->window.get();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    if (impl_->dialog != nullptr) impl_->dialog->show(true);
    window->show();
    window->raise();
    window->activateWindow();
}

int QtFrontEnd::run() {
    ui::Dialog* dialog = impl_->dialog;
    if (dialog == nullptr) return 1;
    if (dialog->quitPosted()) return dialog->quitCode();
    QApplication::exec();
    return dialog->quitCode();
}

void QtFrontEnd::post(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void QtFrontEnd::Impl::showBox(const std::string& caption, const std::string& text, unsigned icon,
                               bool owned) {
    QMessageBox::Icon kind = QMessageBox::NoIcon;
    switch (icon & 0xF0u) {
        case 0x10:
            kind = QMessageBox::Critical;
            break;
        case 0x20:
            kind = QMessageBox::Question;
            break;
        case 0x30:
            kind = QMessageBox::Warning;
            break;
        case 0x40:
            kind = QMessageBox::Information;
            break;
        default:
            break;
    }
    if (signalled) {
        // Closing on a signal: nobody may be there to answer, so the box only says it here.
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        return;
    }
    QMessageBox box(kind, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, owned ? window.get() : nullptr);
    box.setTextFormat(Qt::PlainText);
    box.setObjectName("rezo77-message-box");
    // A modal loop of its own: the dialog's timers keep firing meanwhile.
    openBoxes.push_back(&box);
    box.exec();
    openBoxes.pop_back();
    refresh();
}

void QtFrontEnd::messageBox(const std::string& caption, const std::string& text, unsigned icon,
                            bool owned) {
    impl_->showBox(caption, text, icon, owned);
}

ui::Point QtFrontEnd::cursorInControl(int controlId) {
    DeckWindow* window = impl_->window.get();
    QWidget* w = window ? window->widgetFor(controlId) : nullptr;
    if (w == nullptr) return ui::Point{};
    // Where the window last saw the pointer: a held record follows it outside the window
    // too, and Wayland, which tells no client where the pointer is on the screen, works
    // alike. Before the window saw any, the window system is asked.
    const std::optional<QPoint> seen = window->pointer();
    const QPoint p = seen ? w->mapFrom(window, *seen) : w->mapFromGlobal(QCursor::pos());
    return ui::Point{p.x(), p.y()};
}

std::optional<unsigned> QtFrontEnd::modifierKeys() {
    // Asked of the display server, not taken from the key events: a Shift pressed before the
    // window became active counts.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    unsigned m = 0;
    if (held & Qt::ShiftModifier) m |= ui::ModShift;
    if (held & Qt::ControlModifier) m |= ui::ModControl;
    if (held & Qt::AltModifier) m |= ui::ModAlt;
    return m;
}

void QtFrontEnd::controlChanged(int controlId) {
    if (impl_->window) impl_->window->syncControl(controlId);
}

void QtFrontEnd::titleChanged() {
    if (impl_->window) impl_->window->syncTitle();
}

void QtFrontEnd::timersChanged() {
    ui::Dialog* dialog = impl_->dialog;
    if (dialog == nullptr) return;
    // Once the loop has ended no timer fires any more.
    const std::map<int, unsigned> none;
    const std::map<int, unsigned>& wanted = dialog->quitPosted() ? none : dialog->timers();
    for (auto it = impl_->timers.begin(); it != impl_->timers.end();) {
        if (wanted.count(it->first) == 0) {
            QTimer* timer = it->second;
            timer->stop();
            if (timer == impl_->firing) {  // killed by its own message: not under its feet
                timer->setParent(nullptr);
                timer->deleteLater();
            } else {
                delete timer;
            }
            it = impl_->timers.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [id, periodMs] : wanted) {
        QTimer*& timer = impl_->timers[id];
        if (timer == nullptr) {
            timer = new QTimer(impl_->window.get());
            timer->setObjectName(QString("timer-%1").arg(id));
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, [this, id = id, timer] {
                if (impl_->dialog == nullptr || impl_->dialog->quitPosted()) return;
                if (impl_->pumping) return;  // a load blocks the deck
                const QTimer* outer = std::exchange(impl_->firing, timer);
                impl_->dialog->fireTimer(id);
                impl_->firing = outer;
                impl_->refresh();
            });
        }
        // A new timer, or one with a new period, starts counting now.
        if (!timer->isActive() || timer->interval() != static_cast<int>(periodMs)) {
            timer->start(static_cast<int>(periodMs));
        }
    }
}

void QtFrontEnd::captureChanged() {
    // Nothing to do: the dialog holds the capture only while a mouse button is down over it,
    // and Qt already sends every move and the release to the widget that took the press.
}

void QtFrontEnd::quitPosted() {
    timersChanged();
    QCoreApplication::exit(impl_->dialog != nullptr ? impl_->dialog->quitCode() : 0);
}

}  // namespace qtui
