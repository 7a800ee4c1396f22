#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

constexpr size_t kBlock = 64 * 1024;

/// Writes all of `bytes`, through short writes and interrupted calls; false with errno set.
bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::fail(const char* step) {
    if (failure_.empty()) failure_ = step ? std::string(step) + ": " + std::strerror(errno) : std::strerror(errno);
    return false;
}

void OutputFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    buffer_.clear();
}

bool OutputFile::open(const std::string& path) {
    discard();
    path_ = target_ = path;
    failure_.clear();
    if (path.empty()) {
        errno = ENOENT;
        return fail(nullptr);
    }
    // Through a link the file it points to is replaced, and the link stays.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // A device or a pipe: nothing can be renamed onto it. A folder fails here too.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        return fd_ >= 0 || fail(nullptr);
    }
    const std::string stem = folderOf(target_) + "/." + nameOf(target_) + "." + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        std::string name = stem + (attempt ? "-" + std::to_string(attempt) : "") + ".tmp";
        // 0666 less the umask: the same permissions the file would get if opened directly.
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) temp_ = std::move(name);
        else if (errno != EEXIST) break;
    }
    return fd_ >= 0 || fail(nullptr);
}

bool OutputFile::flushBuffer() {
    if (!failure_.empty() || fd_ < 0) return false;
    if (!writeAll(fd_, buffer_.data(), buffer_.size())) return fail(nullptr);
    buffer_.clear();
    return true;
}

bool OutputFile::write(std::string_view bytes) {
    if (!failure_.empty() || fd_ < 0) return false;
    buffer_.append(bytes);
    return buffer_.size() < kBlock || flushBuffer();
}

bool OutputFile::commit() {
    if (fd_ < 0) {
        if (failure_.empty()) {
            errno = EBADF;
            fail(nullptr);
        }
        discard();
        return false;
    }
    bool ok = flushBuffer();
    // A device has nothing to sync, and some refuse the call.
    if (ok && !temp_.empty() && ::fsync(fd_) != 0) ok = fail(nullptr);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && ok) ok = fail(nullptr);
    if (ok && !temp_.empty()) {
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            ok = fail("cannot replace it");
        } else {
            temp_.clear();
            // The rename itself lasts once the folder is synced; a folder that cannot be
            // opened or synced still holds the complete file.
            const int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                ::fsync(folder);
                ::close(folder);
            }
        }
    }
    discard();
    return ok;
}

std::string writeWholeFile(const std::string& path, std::string_view bytes) {
    OutputFile file;
    if (file.open(path) && file.write(bytes) && file.commit()) return {};
    return file.failure();
}

}  // namespace engine
