#pragma once
// `--record OUT.wav`: the set, everything the deck plays, recorded from the start of the
// program to its close. The option may stand anywhere among the arguments (before a `--`); it
// is taken out of them so that the rest reads as without it.
#include <string>

class SetRecording {
  public:
    SetRecording() = default;
    // Finishes the recording's file (everything played until now is in it).
    ~SetRecording();
    SetRecording(const SetRecording&) = delete;
    SetRecording& operator=(const SetRecording&) = delete;

    // Takes "--record OUT" out of argv. False, with a message on stderr, when OUT is missing
    // or the option is given twice.
    bool takeOption(int& argc, char** argv);
    // Creates OUT (never over an existing file) and records into it from now on. Returns 0,
    // or 2 with a message on stderr when the file cannot be created. Nothing to do (0) when
    // the option was not given.
    int start();

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool started_ = false;
};
