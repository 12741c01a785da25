#pragma once
// `--record OUT.wav`: the set, everything the deck plays, recorded from the start of the
// program to its close.
#include <string>
#include <utility>

class SetRecording {
  public:
    // An empty path records nothing.
    explicit SetRecording(std::string path) : path_(std::move(path)) {}
    // Finishes the recording's file (everything played until now is in it); removes it when
    // nothing was played into it.
    ~SetRecording();
    SetRecording(const SetRecording&) = delete;
    SetRecording& operator=(const SetRecording&) = delete;

    // Creates OUT (never over an existing file) and records into it from now on. Returns 0,
    // or 2 with a message on stderr when the file cannot be created. Nothing to do (0) when
    // the option was not given.
    int start();

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool started_ = false;
};
