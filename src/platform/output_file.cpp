// Output files: a temporary name in the same directory, renamed into place when complete.
#include "platform/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/usage_error.h"

namespace brax {
namespace {

// mkstemp makes files only the owner may read; outputs get the usual mode of new files.
mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string temp_name_for(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return dir + "." + base + ".partial-XXXXXX";
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    // Only a plain file is replaced by renaming. A link (/dev/stdout is one), a terminal
    // or a pipe is written straight through, or the rename would replace the link itself.
    struct stat existing {};
    if (lstat(path_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode)) throw UsageError("cannot write " + path_ + ": a directory");
        open_device();
        return;
    }
    temp_ = temp_name_for(path_);
    std::vector<char> name(temp_.begin(), temp_.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) throw UsageError("cannot write " + path_ + ": " + std::strerror(errno));
    temp_ = name.data();
    fchmod(fd, new_file_mode());
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        int error = errno;
        close(fd);
        std::remove(temp_.c_str());
        throw UsageError("cannot write " + path_ + ": " + std::strerror(error));
    }
}

// Written straight away: what stands at the path is not ours to replace.
void OutputFile::open_device() {
    stream_ = std::fopen(path_.c_str(), "wb");
    if (!stream_) throw UsageError("cannot write " + path_ + ": " + std::strerror(errno));
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::rewind() {
    std::fflush(stream_);
    if (temp_.empty()) return;  // a device keeps what it was given
    if (ftruncate(fileno(stream_), 0) != 0 || std::fseek(stream_, 0, SEEK_SET) != 0) {
        throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
    }
}

void OutputFile::commit() {
    if (!stream_) return;
    bool ok = std::ferror(stream_) == 0;
    ok = std::fclose(stream_) == 0 && ok;
    stream_ = nullptr;
    if (temp_.empty()) {
        if (!ok) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
        return;
    }
    if (!ok || std::rename(temp_.c_str(), path_.c_str()) != 0) {
        int error = errno;
        std::remove(temp_.c_str());
        temp_.clear();
        throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(error));
    }
    temp_.clear();
}

void OutputFile::discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temp_.empty()) {
        std::remove(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace brax
