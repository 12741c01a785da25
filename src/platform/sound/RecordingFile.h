#pragma once
// A WAV file written while it grows: 16-bit stereo at the playing device's rate (44100 Hz
// unless an output said otherwise through SetRecordingRate), its header rewritten in one
// piece whenever asked, so that whatever stops the program, the file on disk is a valid WAV
// of the frames appended up to the last rewrite.
//
// Threads: made on the UI thread, then used by one thread at a time (the writer).
#include <cstddef>
#include <cstdint>
#include <string>

namespace sound {

// The rate the headers written from now on give: the rate of the device that plays. Set by
// an output when it opens (UI thread); read by the writer.
void SetRecordingRate(std::uint32_t rate);
std::uint32_t RecordingRate();

class RecordingFile {
  public:
    // The most sound data a WAV can hold: its sizes are 32-bit (about 6 h 45 min here).
    static constexpr std::uint64_t WavDataLimit = (0xFFFFFFFFull - 36) / 4 * 4;

    RecordingFile() = default;
    ~RecordingFile();
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Creates `path` as a new file (never an existing one, nor through a link standing there)
    // and writes the header of an empty recording. Returns 0, or the errno of the failure
    // (EEXIST: something is there already); nothing is left behind on a failure.
    int create(const std::string& path);
    // Takes over a descriptor opened for writing (tests: /dev/full) and writes the header.
    // Returns 0 or the errno of the failure; the descriptor is closed on close() either way.
    int adopt(int fd);

    // Appends whole frames of interleaved samples. False on a write error (error() says
    // which; EFBIG once the WAV's size limit is reached): the frames written before stay.
    bool append(const std::int16_t* samples, std::size_t frames);
    // Rewrites the header for the frames appended so far. False on a write error.
    bool refreshHeader();
    // Pushes what was written to the disk (fdatasync). False on an error.
    bool sync();
    // Rewrites the header a last time and closes. Safe to call twice.
    void close();

    bool isOpen() const { return fd_ >= 0; }
    int error() const { return error_; }
    // Whole frames in the file's data.
    std::uint64_t frames() const { return dataBytes_ / 4; }
    // For tests: a smaller size limit in bytes of data than the WAV's own.
    void setLimit(std::uint64_t bytes) { limit_ = bytes; }

  private:
    bool fail(int code);

    int fd_ = -1;
    int error_ = 0;
    std::uint64_t dataBytes_ = 0;  // written after the header, a partial frame included
    std::uint64_t limit_ = WavDataLimit;
};

}  // namespace sound
