// The program's entry: the main dialog in the real window, or a scripted session of it.
//   rezo77 [--record OUT.wav] [--controller MAPFILE] [FILE]
//   rezo77 --script SCRIPT [--render OUT.wav] [--log OUT.jsonl] [--record OUT.wav]
//          [--controller MAPFILE]
//   rezo77 --learn-controller MAPFILE
//   rezo77 --help | --version
#include <cstdio>
#include <memory>
#include <string>

#include "app/ControlIds.h"
#include "app/ControllerLink.h"
#include "app/ControllerOptions.h"
#include "app/LearnController.h"
#include "app/MainDialog.h"
#include "app/MainDialogTemplate.h"
#include "app/ProcessGlobals.h"
#include "app/ScriptSession.h"
#include "app/SetRecording.h"
#include "audio/DeckPlayer.h"
#include "platform/qt/QtFrontEnd.h"
#include "platform/ui/Dialog.h"

namespace {

// Everything after the program name, the arguments joined by single spaces.
std::string JoinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

// Loads the controller map first, so a bad mapping file exits with 2 before any window opens. It
// then requires a display (exit 1), builds the dialog on the Qt front end and runs its event loop.
int Run(int argc, char** argv, const ControllerOptions& controllerOptions) {
    ControllerMap map;
    if (!controllerOptions.mapPath.empty() && !LoadControllerMap(controllerOptions.mapPath, map)) {
        return 2;
    }
    // The joined line holds only the arguments left after --record and the controller options were
    // taken out of argv.
    commandLine = JoinArguments(argc, argv);
    if (!qtui::QtFrontEnd::DisplayAvailable()) {
        std::fprintf(stderr,
                     "rezo77: needs a graphical display (set DISPLAY or WAYLAND_DISPLAY)\n");
        return 1;
    }
    qtui::QtFrontEnd frontEnd(argc, argv);
    ui::Dialog dialog(MainDialogTemplate());
    frontEnd.attach(dialog);
    dialog.setProc(MainDialogProc);
    // The controller link is built only with --controller, and it is started before
    // dialog.create(), so it is already running when the start-up sequence does.
    std::unique_ptr<ControllerLink> controller;
    if (!controllerOptions.mapPath.empty()) {
        controller = std::make_unique<ControllerLink>(dialog, map, qtui::QtFrontEnd::post);
        controller->start();
    }
    dialog.create();  // the start-up sequence runs here
    frontEnd.setIcon(IDI_REZO77);
    dialog.show(true);
    frontEnd.show();
    frontEnd.run();  // until quit; the code it carries is not used
    // The result of run is dropped, so returning from it ends the window mode with 1.
    return 1;
}

// Printed to stdout for --help, and to stderr after a rejected scripted command line.
const char* const Usage =
    "Usage: rezo77 [--record OUT.wav] [--controller MAPFILE] [FILE.mp3]\n"
    "       rezo77 --script SCRIPT [--render OUT.wav] [--log OUT.jsonl] [--record OUT.wav]\n"
    "              [--controller MAPFILE]\n"
    "       rezo77 --learn-controller MAPFILE\n"
    "\n"
    "A virtual vinyl turntable. Drop an MP3 on the window, or name it here.\n"
    "\n"
    "  --script SCRIPT   run a scripted session headless, in virtual time\n"
    "  --render OUT.wav  with --script: write the sound played (16-bit stereo 44100 Hz)\n"
    "  --log OUT.jsonl   with --script: write the deck's state each tick, one JSON a line\n"
    "  --record OUT.wav  record everything the deck plays, from start to close (a new file)\n"
    "  --controller MAPFILE  play the deck with a MIDI DJ controller mapped by MAPFILE\n"
    "  --learn-controller MAPFILE  write a mapping for the controller at hand, by a dialogue\n"
    "  --help            show this help\n"
    "  --version         show the version\n";

// The options of a scripted session; false (with a message) when they are not right.
bool ReadScriptOptions(int argc, char** argv, ScriptSessionOptions& options) {
    // Every remaining argument must be one of these three options with a value after it. A file
    // name, or an option standing last, rejects the session; a repeated option keeps its last
    // value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string* target = arg == "--script"   ? &options.scriptPath
                              : arg == "--render" ? &options.renderPath
                              : arg == "--log"    ? &options.logPath
                                                  : nullptr;
        if (target == nullptr || i + 1 >= argc) {
            std::fprintf(stderr, "rezo77: unexpected argument '%s'\n%s", argv[i], Usage);
            return false;
        }
        *target = argv[++i];
    }
    if (options.scriptPath.empty()) {
        std::fprintf(stderr, "rezo77: --render and --log go with --script\n%s", Usage);
        return false;
    }
    return true;
}

bool IsOption(const char* arg, const char* name) {
    return std::string(arg) == name;
}

}  // namespace

int main(int argc, char** argv) {
    SetRecording recording;  // finishes its file last, after the device has closed
    // The options are taken out in this order: --record first, then the controller options. What
    // is left in argv decides the mode below.
    if (!recording.takeOption(argc, argv)) return 2;
    ControllerOptions controllerOptions;
    if (!TakeControllerOptions(argc, argv, controllerOptions)) return 2;
    // --learn-controller overrides everything else left on the command line: the learning dialogue
    // runs with no recording started, and its result is the exit code.
    if (!controllerOptions.learnPath.empty()) return LearnController(controllerOptions.learnPath);
    // --help and --version count only when they are the single argument left.
    if (argc == 2 && IsOption(argv[1], "--help")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && IsOption(argv[1], "--version")) {
        std::printf("rezo77 %s\n", REZO77_VERSION);
        return 0;
    }
    // Any of the three script options in first place selects the scripted session, and
    // ReadScriptOptions then insists that --script is among them.
    if (argc > 1 && (IsOption(argv[1], "--script") || IsOption(argv[1], "--render") ||
                     IsOption(argv[1], "--log"))) {
        ScriptSessionOptions options;
        if (!ReadScriptOptions(argc, argv, options)) return 2;
        options.controllerPath = controllerOptions.mapPath;
        // The recording file is created only after the options have been checked, so a rejected
        // command line leaves no new file.
        if (const int code = recording.start(); code != 0) return code;
        return RunScriptSession(options);
    }
    if (const int code = recording.start(); code != 0) return code;
    const int code = Run(argc, argv, controllerOptions);
    // The device closes here, before the recording's destructor finishes its file.
    deckPlayer.close();
    return code;
}
