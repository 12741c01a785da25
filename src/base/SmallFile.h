#pragma once
// Reading a small text file that the user names (a mapping): only a regular file, opened
// without blocking (a FIFO or a device never holds the program), read up to a limit.
#include <cstddef>
#include <string>

// Reads all of `path` into text. Returns "" on success, else why not, in words for the user
// that follow "FILE: " (`what` names the kind of file: "mapping file"): a folder, not a regular
// file, longer than maxBytes, or the system's reason it cannot be read.
std::string ReadSmallFile(const std::string& path, std::size_t maxBytes, const std::string& what,
                          std::string& text);
