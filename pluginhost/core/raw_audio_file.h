#pragma once

// Raw audio files: interleaved little-endian 32-bit floats with no header, read and written
// through 8192-byte buffers.

#include "native/result.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace quorvale {

// A stdio file with a buffer of its own; the file is closed, and so flushed, before the
// buffer is released.
class BufferedFile {
protected:
    // Fails with the system's reason.
    Status openFile(const std::string& path, const char* mode);
    std::FILE* file() const { return file_.get(); }

private:
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<char[]> buffer_;
    std::unique_ptr<std::FILE, Close> file_;
};

class RawAudioReader : private BufferedFile {
public:
    static Result<RawAudioReader> open(const std::string& path);
    // Reads exactly `count` samples; a file that ends first fails with
    // "failed to fill whole buffer".
    Status read(float* samples, std::uint64_t count);
};

class RawAudioWriter : private BufferedFile {
public:
    // Creates the file, or empties it when it exists.
    static Result<RawAudioWriter> create(const std::string& path);
    Status write(const float* samples, std::uint64_t count);
    Status flush();
};

} // namespace quorvale
