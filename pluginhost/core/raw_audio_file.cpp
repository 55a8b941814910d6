/*
 * Opens headerless float sample files with stdio and an 8192-byte buffer per file, reads or writes
 * whole runs of samples, and turns errno into error messages.
 */
#include "raw_audio_file.h"

#include <bit>
#include <cerrno>
#include <cstring>

namespace quorvale {

// Samples go to and from the files as they lie in memory.
static_assert(std::endian::native == std::endian::little,
              "raw audio files are little-endian; a big-endian port must swap bytes");

namespace {

constexpr std::size_t fileBufferBytes = 8192;

Error systemFailure() {
    return fail(std::strerror(errno));
}

} // namespace

Status BufferedFile::openFile(const std::string& path, const char* mode) {
    // errno is cleared first so the message reflects this call, not an earlier failure.
    errno = 0;
    std::FILE* handle = std::fopen(path.c_str(), mode);
    if (!handle) return systemFailure();
    buffer_ = std::make_unique<char[]>(fileBufferBytes);
    // setvbuf must precede any I/O on the stream, hence it comes straight after fopen.
    std::setvbuf(handle, buffer_.get(), _IOFBF, fileBufferBytes);
    // file_ is declared after buffer_, so it is destroyed first, and fclose flushes while the
    // buffer still exists.
    file_.reset(handle);
    return success();
}

Result<RawAudioReader> RawAudioReader::open(const std::string& path) {
    RawAudioReader reader;
    if (auto opened = reader.openFile(path, "rb"); !opened) return fail(opened.error());
    return reader;
}

Status RawAudioReader::read(float* samples, std::uint64_t count) {
    errno = 0;
    // count is a number of floats, not bytes; a short read without a stream error means the file
    // ended.
    if (std::fread(samples, sizeof(float), count, file()) == count) return success();
    if (std::ferror(file())) return systemFailure();
    return fail("failed to fill whole buffer");
}

Result<RawAudioWriter> RawAudioWriter::create(const std::string& path) {
    RawAudioWriter writer;
    if (auto opened = writer.openFile(path, "wb"); !opened) return fail(opened.error());
    return writer;
}

Status RawAudioWriter::write(const float* samples, std::uint64_t count) {
    errno = 0;
    if (std::fwrite(samples, sizeof(float), count, file()) == count) return success();
    // Data still held in the stdio buffer can fail only later, at flush or close.
    return systemFailure();
}

Status RawAudioWriter::flush() {
    errno = 0;
    if (std::fflush(file()) == 0) return success();
    return systemFailure();
}

} // namespace quorvale
