#pragma once
// The command line: the option table, the help it prints, and reading the arguments into what
// they ask for.
#include <cstdio>
#include <string>
#include <vector>

#include "controller/ControllerOptions.h"
#include "main/ChoiceOptions.h"
#include "main/TimecodeOptions.h"
#include "session/ScriptSession.h"

// Exit codes of the entry itself.
constexpr int ExitHelp = 0;
constexpr int ExitUsage = 2;

// What the command line asks for.
struct CommandLineOptions {
    bool help = false;
    bool version = false;
    ScriptSessionOptions script;  // scriptPath empty: the window
    std::string recordPath;       // --record; empty: no recording
    ControllerOptions controller;
    ChoiceTexts choices;             // --device, --decoder, --channels, --buffer, --jack-connect
    TimecodeTexts timecode;          // --timecode, --timecode-input
    std::vector<std::string> files;  // the arguments that are not options, in order
};

// The help: the synopsis, one line per option of the table, the keys and the files.
void PrintUsage(std::FILE* to);

// Reads the arguments into options; false (after saying why on stderr) when they are not right.
bool ReadCommandLine(int argc, char** argv, CommandLineOptions& options);
