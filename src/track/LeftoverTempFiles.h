#pragma once
// Temporary files that no running copy of the program owns any more: a copy that was killed
// (kill -9, a crash) leaves its two files behind until a copy with the same number closes.
#include <cstdint>
#include <string>

// Removes from folder ("" is the current directory) the files REZO77F<n>.TMP and
// REZO77R<n>.TMP of every number n that no running copy holds, and of ownNumber (held by this
// copy, which has no track yet). Only regular files owned by the user go; the folder itself
// is not searched deeper. Returns how many files were removed. Call after taking ownNumber.
int RemoveLeftoverTempFiles(const std::string& folder, std::uint32_t ownNumber);
