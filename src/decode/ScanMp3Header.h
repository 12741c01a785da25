#pragma once
// Finds the first MPEG audio frame header of a file (past any ID3v2 tag) and describes it.
// A candidate is confirmed as MP3 readers confirm one: where the file holds a next frame, its
// header must follow at the candidate's frame length with the same version, layer and sample
// rate; a byte-aligned false sync in junk before the track is skipped. Writes "Header found at ..."
// and the header line, or the reason it failed, to the debug output. UI thread (called by the
// converter).
#include <cstdint>
#include <string>

#include "decode/Mp3FrameInfo.h"

// Bit rates in kbit/s by bit-rate index and column: MPEG-1 Layer I, II, III, then MPEG-2
// (and 2.5) Layer I, II, III. Rows 0 (free format) and 15 are 0.
extern const std::uint16_t BitRateTable[16][6];
// Sample rates in Hz by version bit × 4 + sample-rate index; 0 for the reserved index 3.
extern const std::uint32_t SampleRateTable[8];
extern const char* const ChannelModeNames[4];
extern const char* const EmphasisNames[4];

// True with info filled when a header was found; false (info untouched) when the file cannot
// be opened, holds no frame sync, or ends inside the header.
bool ScanMp3Header(const std::string& mp3Path, Mp3FrameInfo& info);
