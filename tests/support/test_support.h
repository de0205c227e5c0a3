// Helpers shared by every test program: readable hex fixtures, scratch folders, files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Bytes from hex text: pairs of hex digits, spaces and newlines ignored, and '#' starts a
// comment that runs to the end of the line. Quoted text ("abc") stands for its characters.
Bytes Hex(const std::string& text);

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // How many files and folders it holds: a failed write must leave nothing behind.
    size_t EntryCount() const;

private:
    std::string path_;
};

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// A Standard MIDI File from its parts: header then one "MTrk" chunk per track body.
Bytes Smf(uint16_t format, uint16_t division, const std::vector<Bytes>& trackBodies);
// A chunk with any id around `body`.
Bytes Chunk(const char id[4], const Bytes& body);
