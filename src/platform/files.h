#pragma once
// Files a run leaves for a player or a script to read (summaries, screenshots, logs),
// written whole or not at all.

#include <string>
#include <string_view>

namespace engine {

/// A file that appears complete or not at all. The bytes go to a temporary file beside the
/// path (".<name>.<pid>.tmp"), which commit() flushes, syncs to the disk and renames onto
/// the path: a reader finds the old file or the whole new one, never a part of it. A path
/// that names a device (/dev/stdout, /dev/full) cannot be renamed onto and is written
/// directly, every write and the close checked. The first failure is kept: later writes
/// do nothing, commit() returns false, and the path is left as it was.
class OutputFile {
public:
    OutputFile() = default;
    /// Removes the temporary file of an output that was never committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Creates the temporary file (or opens the device); false when it cannot be made.
    bool open(const std::string& path);
    /// Appends bytes; false once anything has failed. Costs a copy into a buffer that goes
    /// to the file in blocks of 64 KiB.
    bool write(std::string_view bytes);
    /// Writes what is buffered, syncs, closes and renames; false when any step fails. Costs
    /// an fsync, which may wait for the disk.
    bool commit();

    const std::string& path() const { return path_; }
    /// Why the file could not be written ("No space left on device"); empty while all went well.
    const std::string& failure() const { return failure_; }

private:
    bool fail(const char* step);
    bool flushBuffer();
    void discard();

    std::string path_;     // as the caller named it
    std::string target_;   // what is renamed onto: the path, or the file a link points to
    std::string temp_;     // empty when writing a device directly
    std::string buffer_;
    std::string failure_;
    int fd_ = -1;
};

/// Writes `bytes` to `path` through an OutputFile; returns the failure, empty on success.
std::string writeWholeFile(const std::string& path, std::string_view bytes);

}  // namespace engine
