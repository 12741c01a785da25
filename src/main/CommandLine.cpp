/*
 * Parses the arguments against one table of options, each row giving its names, the value it
 * takes, its help line and a small function that stores the value into CommandLineOptions.
 * ReadCommandLine walks argv, finds each option's row by exact name, hands the row the next
 * argument when it takes one, and collects everything else as files. Once the whole line is read,
 * it refuses combinations that a scripted session cannot take. PrintUsage prints the same table,
 * row by row in table order, between a fixed head and tail.
 */
#include "main/CommandLine.h"

#include "platform/sys/DebugOutput.h"

namespace {

// One option: its names, the value it takes (none for a switch), its line of the help, and
// what it sets.
struct OptionRow {
    // Matched whole: there is no --name=value form, so "--device=x" is reported as an unknown
    // option.
    const char* name;
    const char* shortName;  // or nullptr
    const char* valueName;  // nullptr: a switch
    const char* help;
    // Called once per occurrence, so an option given twice keeps its last value. value is nullptr
    // for a switch. --debug acts at once, during parsing, rather than through the options.
    void (*apply)(CommandLineOptions& options, const char* value);
};

// The order of the rows is the order of the help's lines. FindOption returns the first row that
// matches, so a name belongs in one row only.
const OptionRow OptionRows[] = {
    {"--script", nullptr, "SCRIPT", "run a scripted session headless, in virtual time",
     [](CommandLineOptions& o, const char* v) { o.script.scriptPath = v; }},
    {"--render", nullptr, "OUT.wav",
     "with --script: write the sound played (16-bit stereo 44100 Hz)",
     [](CommandLineOptions& o, const char* v) { o.script.renderPath = v; }},
    {"--log", nullptr, "OUT.jsonl",
     "with --script: write the deck's state each tick, one JSON a line",
     [](CommandLineOptions& o, const char* v) { o.script.logPath = v; }},
    {"--record", nullptr, "OUT.wav",
     "record everything the deck plays, from start to close (a new file)",
     [](CommandLineOptions& o, const char* v) { o.recordPath = v; }},
    {"--controller", nullptr, "MAPFILE",
     "play the deck with a MIDI DJ controller mapped by MAPFILE",
     [](CommandLineOptions& o, const char* v) { o.controller.mapPath = v; }},
    {"--learn-controller", nullptr, "MAPFILE",
     "write a mapping for the controller at hand, by a dialogue on the terminal",
     [](CommandLineOptions& o, const char* v) { o.controller.learnPath = v; }},
    {"--debug", nullptr, nullptr,
     "write the debug texts (temporary files, MP3 header) to stderr; so does REZO77_DEBUG=1",
     [](CommandLineOptions&, const char*) { sys::SetDebugOnStderr(true); }},
    {"--device", nullptr, "TEXT", "play on the sound output whose name holds TEXT",
     [](CommandLineOptions& o, const char* v) { o.choices.device = v; }},
    {"--decoder", nullptr, "TEXT", "decode with the MP3 decoder whose name holds TEXT",
     [](CommandLineOptions& o, const char* v) { o.choices.decoder = v; }},
    {"--channels", nullptr, "TEXT", "play Stereo, Left or Right",
     [](CommandLineOptions& o, const char* v) { o.choices.channels = v; }},
    {"--buffer", nullptr, "FRAMES", "SDL device buffer: 64, 128, ... 8192 frames (256)",
     [](CommandLineOptions& o, const char* v) { o.choices.buffer = v; }},
    {"--jack-connect", nullptr, "none|L,R",
     "JACK: connect the two outputs to ports L and R, or to none",
     [](CommandLineOptions& o, const char* v) { o.choices.jackConnect = v; }},
    {"--timecode", nullptr, "FORMAT",
     "a timecode record rules the deck: serato_2a/2b/cd, traktor_a/b",
     [](CommandLineOptions& o, const char* v) { o.timecode.format = v; }},
    {"--timecode-input", nullptr, "SOURCE",
     "the timecode's input: jack[:none|:L,R] or sdl[:NAME]",
     [](CommandLineOptions& o, const char* v) { o.timecode.input = v; }},
    {"--help", "-h", nullptr, "show this help",
     [](CommandLineOptions& o, const char*) { o.help = true; }},
    {"--version", nullptr, nullptr, "show the version",
     [](CommandLineOptions& o, const char*) { o.version = true; }},
};

// A linear scan that compares the whole argument with each row's long name and, when there is one,
// its short name. Returns nullptr when none matches.
const OptionRow* FindOption(const std::string& arg) {
    for (const OptionRow& row : OptionRows) {
        if (arg == row.name || (row.shortName != nullptr && arg == row.shortName)) return &row;
    }
    return nullptr;
}

// Printed before the table's lines, so it ends with the Options heading that the rows follow.
const char* const UsageHead =
    "Usage: rezo77 [--record OUT.wav] [--controller MAPFILE] [--device TEXT] [--decoder TEXT]\n"
    "              [--channels TEXT] [--buffer FRAMES] [--jack-connect none|L,R] [--debug]\n"
    "              [--timecode FORMAT [--timecode-input SOURCE]] [--] [FILE.mp3]\n"
    "       rezo77 --script SCRIPT [--render OUT.wav] [--log OUT.jsonl] [--record OUT.wav]\n"
    "              [--controller MAPFILE]\n"
    "       rezo77 --learn-controller MAPFILE\n"
    "\n"
    "A virtual vinyl turntable. Drop an MP3 on the window, or name it here (a name that\n"
    "starts with '-' goes after --). Choose the sound output, the MP3 decoder and the\n"
    "channels in the window before the first track, or here by (part of) the name the\n"
    "window's list shows; the choices and the buffer are remembered for the next start.\n"
    "\n"
    "Options:\n";

const char* const UsageTail =
    "\n"
    "Keys, while the window is active:\n"
    "  Space                  start / stop the motor\n"
    "  Right / Left arrow     Nudge / Twist, while held\n"
    "  Down / Up arrow        pitch faster / slower (with Shift: the fine slider)\n"
    "  Ctrl+S, Ctrl+Shift+S   Set Cue at the play position, at the start of the track\n"
    "  Ctrl+C                 Cue: jump to the cue point\n"
    "  Tab, Shift+Tab         tap the tempo; Shift starts a new series\n"
    "  Ctrl+P, Ctrl+R         Pick Up, Replace the needle\n"
    "  Ctrl+J, Ctrl+B, Ctrl+I, Ctrl+Q\n"
    "                         toggle Jog, Reverse Play, Invert Pitch Control, Quartz Lock\n"
    "  Ctrl+O                 open a track with the file chooser (as a drop on the window)\n"
    "  Ctrl+T                 under --timecode: the next mode (absolute, relative, internal)\n"
    "\n"
    "Temporary files: the track decoded forwards and reversed, REZO77F<n>.TMP and\n"
    "REZO77R<n>.TMP, about 10 MB each per minute of track (a two-hour track needs 2.4 GB of\n"
    "disk), in $TEMP if set, else in $XDG_RUNTIME_DIR/rezo77, else in rezo77-<uid> under\n"
    "$TMPDIR or /tmp. They are removed when the window closes.\n"
    "\n"
    "More in the manual page: man rezo77\n";

// A command line the program cannot follow: say why, and where the help is.
bool UsageError(const std::string& why) {
    // Returns false so that a caller can report and fail in one return statement. The message has
    // the same form as the one TimecodeOptions prints.
    std::fprintf(stderr, "rezo77: %s\nTry 'rezo77 --help'.\n", why.c_str());
    return false;
}

}  // namespace

void PrintUsage(std::FILE* to) {
    std::fputs(UsageHead, to);
    for (const OptionRow& row : OptionRows) {
        // Builds the left column, e.g. "-h, --help" or "--buffer FRAMES".
        std::string names = row.shortName != nullptr ? std::string(row.shortName) + ", " : "";
        names += row.name;
        if (row.valueName != nullptr) names += std::string(" ") + row.valueName;
        // %-28s pads that column to 28 characters so the help texts line up. The longest,
        // "--learn-controller MAPFILE" at 26, still fits.
        std::fprintf(to, "  %-28s %s\n", names.c_str(), row.help);
    }
    std::fputs(UsageTail, to);
}

bool ReadCommandLine(int argc, char** argv, CommandLineOptions& options) {
    // Set by "--": every later argument is a file, even one that starts with '-'.
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" (too short to be an option) and anything not starting with '-' is a file.
        // Files are kept in command-line order.
        if (onlyFiles || arg.size() < 2 || arg[0] != '-') {
            options.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        const OptionRow* row = FindOption(arg);
        // Parsing stops at the first unknown option, leaving options partly filled.
        if (row == nullptr) return UsageError("unknown option '" + arg + "'");
        const char* value = nullptr;
        if (row->valueName != nullptr) {
            // The value is the next argument whatever it looks like, so "--device --debug" sets
            // device to "--debug". Only a missing or empty next argument is refused.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return UsageError(arg + " needs " + row->valueName);
            }
            value = argv[++i];
        }
        row->apply(options, value);
    }
    // Help and version skip the cross-checks below, so "--script S --timecode X --help" still
    // prints the help.
    if (options.help || options.version) return true;
    const ScriptSessionOptions& script = options.script;
    // These checks wait until the whole line is read because options may come in any order.
    if (script.scriptPath.empty() && (!script.renderPath.empty() || !script.logPath.empty())) {
        return UsageError("--render and --log go with --script");
    }
    if (!script.scriptPath.empty() && !options.timecode.format.empty()) {
        return UsageError("a scripted session plays on its own output: no --timecode");
    }
    if (!script.scriptPath.empty() && options.choices.any()) {
        return UsageError(
            "a scripted session plays on its own output: no --device, --decoder, "
            "--channels, --buffer or --jack-connect");
    }
    // Files count here whether they came before or after "--".
    if (!script.scriptPath.empty() && !options.files.empty()) {
        return UsageError("a scripted session takes no track: drop it in the script");
    }
    return true;
}
