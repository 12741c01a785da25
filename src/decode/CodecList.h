#pragma once
// The installed codec drivers that offer one wave format tag (0x0055: MP3).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

using CodecDriverId = std::uintptr_t;  // 0: none

constexpr std::uint32_t WaveFormatMpegLayer3 = 0x0055;

struct CodecEntry {
    std::optional<std::string> longName;
    std::optional<std::string> shortName;
    CodecDriverId driverId = 0;
    std::unique_ptr<CodecEntry> next;  // the entry added before this one
};

class CodecList {
  public:
    explicit CodecList(std::uint32_t formatTag);
    ~CodecList();
    CodecList(const CodecList&) = delete;
    CodecList& operator=(const CodecList&) = delete;

    std::uint32_t enumerate();
    bool add(const char* longName, const char* shortName, CodecDriverId driverId);
    const CodecEntry* at(std::uint32_t index) const;  // index 0: the newest; none past the end
    void clear();
    std::uint32_t count() const { return count_; }
    std::uint32_t formatTag() const { return formatTag_; }

  private:
    std::unique_ptr<CodecEntry> head_;
    std::uint32_t formatTag_;
    std::uint32_t count_ = 0;
};

// Called once per installed driver by the enumeration; always true.
bool CodecEnumCallback(CodecDriverId driverId, std::uintptr_t instance, std::uint32_t supportFlags);
