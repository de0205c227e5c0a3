/*
 * Makes the bytes and files the tests work on. `Hex` turns readable text into bytes, `Chunk` and
 * `Smf` put MIDI file framing around them, and `WriteFile` and `ReadFile` carry them to and from
 * disk, usually inside a `ScratchDir` that owns its folder. Bad hex and files that can't be opened
 * throw, while the folder's destructor and `FileExists` ignore errors.
 */
#include "test_support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

Bytes Hex(const std::string& text) {
    Bytes out;
    // The first digit of a pair waits here, -1 when there is none: "3C" keeps 3, then pushes 3 *
    // 16 + 12 = 60.
    int high = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (c == '"') {
            // Stops on the closing quote, which the outer loop then steps over. A '#' inside
            // quotes is plain text.
            for (++i; i < text.size() && text[i] != '"'; ++i) out.push_back(static_cast<uint8_t>(text[i]));
            continue;
        }
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0) throw std::invalid_argument("odd number of hex digits");
    return out;
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tonewerk-test-XXXXXX").string();
    // `mkdtemp` writes the folder's real name over the X's, so it needs a writable,
    // null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
}

ScratchDir::~ScratchDir() {
    // A destructor must not throw, hence the overload that reports through an error code.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

size_t ScratchDir::EntryCount() const {
    size_t count = 0;
    // Looks one level deep: a subfolder counts as one, whatever it holds.
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        (void)entry;
        ++count;
    }
    return count;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open stays failed through the write, so one check covers both.
    if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
    std::error_code ignored;
    // Links are not followed, so a link to a missing target still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

Bytes Chunk(const char id[4], const Bytes& body) {
    Bytes out(id, id + 4);
    uint32_t n = static_cast<uint32_t>(body.size());
    // The length goes highest byte first: a body of 6 bytes gives 00 00 00 06.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Track bodies go in as given, with no end of track added; an empty list gives the 14-byte header
// alone.
Bytes Smf(uint16_t format, uint16_t division, const std::vector<Bytes>& trackBodies) {
    size_t tracks = trackBodies.size();
    Bytes out = Chunk("MThd", {static_cast<uint8_t>(format >> 8), static_cast<uint8_t>(format),
                               static_cast<uint8_t>(tracks >> 8), static_cast<uint8_t>(tracks),
                               static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)});
    for (const Bytes& body : trackBodies) {
        Bytes chunk = Chunk("MTrk", body);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}
