// The program's entry: the main dialog in the real window, or a scripted session of it.
//   rezo77 [--record OUT.wav] [--controller MAPFILE] [--device TEXT] [--decoder TEXT]
//          [--channels TEXT] [--buffer FRAMES] [--jack-connect none|L,R]
//          [--timecode FORMAT [--timecode-input SOURCE]] [--debug] [--] [FILE]
//   rezo77 --script SCRIPT [--render OUT.wav] [--log OUT.jsonl] [--record OUT.wav]
//          [--controller MAPFILE]
//   rezo77 --learn-controller MAPFILE
//   rezo77 -h | --help | --version
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/DeckPlayer.h"
#include "audio/SoundDevice.h"
#include "audio/TimecodeFeed.h"
#include "audio/WheelFeed.h"
#include "base/ProcessGlobals.h"
#include "controller/ControllerLink.h"
#include "controller/ControllerOptions.h"
#include "controller/LearnController.h"
#include "deck/Deck.h"
#include "main/ChoiceOptions.h"
#include "main/CommandLine.h"
#include "main/SetRecording.h"
#include "main/TimecodeOptions.h"
#include "platform/qt/QtFrontEnd.h"
#include "platform/qt/RememberedSettings.h"
#include "platform/sound/Capture.h"
#include "platform/sound/Steering.h"
#include "platform/sys/CloseRequest.h"
#include "platform/sys/DebugOutput.h"
#include "platform/ui/Dialog.h"
#include "session/ScriptSession.h"
#include "window/ControlIds.h"
#include "window/MainDialog.h"
#include "window/MainDialogTemplate.h"

namespace {

// Everything that is not an option, the arguments joined by single spaces.
std::string JoinFiles(const std::vector<std::string>& files) {
    std::string line;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0) line += ' ';
        line += files[i];
    }
    return line;
}

// The window's dialog while its loop may still run: a toolkit that loses the display ends
// the process with exit(), and then the shut-down sequence still runs from here.
ui::Dialog* runningDialog = nullptr;

void ShutDownLeftRunning() {
    if (runningDialog != nullptr) ShutDownAtExit(*runningDialog);
    runningDialog = nullptr;
}

// The choices of this run, for the next one.
void RememberChoices(const StartChoices& choices, const std::string& buffer) {
    qtui::RememberSetting(DeviceSettingKey, choices.device);
    qtui::RememberSetting(DecoderSettingKey, choices.decoder);
    qtui::RememberSetting(ChannelsSettingKey, choices.channels);
    if (!buffer.empty()) qtui::RememberSetting(BufferSettingKey, buffer);
}

// The choices given here, and those remembered from the last run where none is given.
bool TakeRunChoices(const ChoiceTexts& given) {
    ChoiceTexts remembered;
    remembered.device = qtui::RememberedSetting(DeviceSettingKey);
    remembered.decoder = qtui::RememberedSetting(DecoderSettingKey);
    remembered.channels = qtui::RememberedSetting(ChannelsSettingKey);
    remembered.buffer = qtui::RememberedSetting(BufferSettingKey);
    return TakeChoices(given, remembered);
}

int RunWindow(int argc, char** argv, const CommandLineOptions& options, const ControllerMap& map,
              TimecodeFeed* timecode, WheelFeed* wheel) {
    const std::string& mapPath = options.controller.mapPath;
    commandLine = JoinFiles(options.files);
    if (!qtui::QtFrontEnd::DisplayAvailable()) {
        std::fprintf(stderr,
                     "rezo77: needs a graphical display (set DISPLAY or WAYLAND_DISPLAY)\n");
        return 1;
    }
    qtui::QtFrontEnd frontEnd(argc, argv);
    Deck deck;  // outlives the dialog that plays it
    deck.timecode.feed = timecode;
    deck.wheelFeed = wheel;
    ui::Dialog dialog(MainDialogTemplate());
    frontEnd.attach(dialog);
    std::unique_ptr<ControllerLink> controller;
    if (!mapPath.empty()) {
        controller = std::make_unique<ControllerLink>(dialog, deck, map, qtui::QtFrontEnd::post);
        dialog.setProc(MainDialogProcFor(deck, [&controller] { controller->afterTick(); }));
        controller->start();
    } else {
        dialog.setProc(MainDialogProcFor(deck));
    }
    runningDialog = &dialog;
    static const bool atExitSet = std::atexit(ShutDownLeftRunning) == 0;
    (void)atExitSet;
    // The window shows before the start-up sequence, so that a long load of the track named
    // here shows its progress bar.
    frontEnd.setIcon(IDI_REZO77);
    frontEnd.show();
    dialog.create();  // the start-up sequence runs here
    const StartChoices started = WindowChoices(dialog);
    if (options.choices.any()) RememberChoices(started, options.choices.buffer);
    frontEnd.run();  // until quit; the code it carries is not used
    runningDialog = nullptr;
    // What the user chose in the window is kept too; an untouched window writes nothing.
    if (const StartChoices closing = WindowChoices(dialog); !(closing == started))
        RememberChoices(closing, options.choices.buffer);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any library can take the signals for itself: SIGINT, SIGTERM and SIGHUP become
    // a close request from here on.
    sys::InstallCloseSignals();
    CommandLineOptions options;
    if (!ReadCommandLine(argc, argv, options)) return ExitUsage;
    if (options.help) {
        PrintUsage(stdout);
        return ExitHelp;
    }
    if (options.version) {
        std::printf("rezo77 %s\n", REZO77_VERSION);
        return ExitHelp;
    }
    if (!options.controller.learnPath.empty()) return LearnController(options.controller.learnPath);
    SetRecording recording(options.recordPath);  // finishes its file last, after the device
    if (!options.script.scriptPath.empty()) {
        // The session checks all it can before it starts the recording.
        options.script.controllerPath = options.controller.mapPath;
        options.script.beforeFirstAction = [&recording] { return recording.start(); };
        return RunScriptSession(options.script);
    }
    if (!TakeRunChoices(options.choices)) return ExitUsage;
    std::unique_ptr<TimecodeFeed> timecode;  // outlives the sound device that feeds it
    if (!TakeTimecode(options.timecode, &timecode)) return ExitUsage;
    // A bad mapping is a usage error before the recording's file is made.
    ControllerMap map;
    const std::string& mapPath = options.controller.mapPath;
    if (!mapPath.empty() && !LoadControllerMap(mapPath, map)) return ExitUsage;
    // A jog wheel is heard between the ticks by every output; the feed outlives the device.
    std::unique_ptr<WheelFeed> wheel;
    if (HasJogWheel(map)) {
        wheel = std::make_unique<WheelFeed>(JogWheelAutoTouch(map));
        sound::ChooseSteering(wheel.get());
    }
    if (const int code = recording.start(); code != 0) return code;
    const int code = RunWindow(argc, argv, options, map, timecode.get(), wheel.get());
    deckPlayer.close();
    if (timecode || wheel) {
        CloseSoundDevice();  // its outputs stop calling the feeds before the feeds go
        sound::ChooseCapture(nullptr, {});
        sound::ChooseSteering(nullptr);
    }
    return code;
}
