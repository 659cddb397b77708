// Output files: a temporary name in the same directory, renamed into place when complete.
// Everything is done relative to the directory's descriptor, so the temporary file and the
// final name always lie in the directory that was looked at, and a temporary name never
// needs more room than the path it stands for.
#include "platform/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "platform/quit_signal.h"
#include "platform/usage_error.h"
#include "services/host.h"

namespace brax {
namespace {

// How often an output waits to look again for a pipe's reader.
constexpr auto kReaderPoll = std::chrono::milliseconds(20);

FileIdentity::Inode inode_of(const struct stat& s) {
    return {s.st_dev, s.st_ino};
}

// The directory part of a path ("." when there is none) and the last component.
std::pair<std::string, std::string> split(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::optional<int> descriptor_number(std::string_view text) {
    int n = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// The descriptor a path such as /dev/stdout, /dev/fd/3 or /proc/self/fd/1 stands for, also
// through links to one of those. Writing to the descriptor itself keeps its offset and its
// append mode; the path would open the file afresh, and replacing it would replace the link.
std::optional<int> descriptor_named(std::string path) {
    const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (int hop = 0; hop < 8; ++hop) {
        if (path == "/dev/stdin") return 0;
        if (path == "/dev/stdout") return 1;
        if (path == "/dev/stderr") return 2;
        for (std::string_view prefix :
             {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
              std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
            if (path.starts_with(prefix)) return descriptor_number(path.substr(prefix.size()));
        }
        char target[PATH_MAX];
        ssize_t n = readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) == sizeof target) return std::nullopt;
        std::string next(target, static_cast<std::size_t>(n));
        path = next.front() == '/' ? next : split(path).first + "/" + next;
    }
    return std::nullopt;
}

// Whoever may write a shared sticky directory (/tmp) can plant a link there. The kernel's
// protected-links rule will not follow one that belongs to neither the follower nor the
// directory's owner, whatever place in a path it takes; such a link is no more ours to
// replace than to follow.
bool planted_link_on(const std::string& path) {
    std::string walked = path.starts_with("/") ? "/" : "";
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        std::string here = walked + part;
        struct stat entry {
        }, parent{};
        if (lstat(here.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode) &&
            stat(walked.empty() ? "." : walked.c_str(), &parent) == 0 &&
            (parent.st_mode & S_ISVTX) && (parent.st_mode & S_IWOTH) && entry.st_uid != geteuid() &&
            entry.st_uid != parent.st_uid) {
            return true;
        }
        walked = here + "/";
    }
    return false;
}

// Directories stay open while an output needs them, shared by every output they hold, so a
// thousand screenshots in one directory cost one descriptor.
std::shared_ptr<int> open_directory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat s {};
    fstat(fd, &s);
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<int>> open_dirs;
    std::weak_ptr<int>& known = open_dirs[{s.st_dev, s.st_ino}];
    if (std::shared_ptr<int> shared = known.lock()) {
        close(fd);
        return shared;
    }
    std::shared_ptr<int> shared(new int(fd), [](int* p) {
        close(*p);
        delete p;
    });
    known = shared;
    return shared;
}

std::size_t name_max(int dir_fd) {
    long n = fpathconf(dir_fd, _PC_NAME_MAX);
    return n > 0 && n < NAME_MAX ? static_cast<std::size_t>(n) : NAME_MAX;
}

// ".NAME.partial-XXXXXX", with NAME shortened as far as needed for the whole to fit the
// directory's longest name.
std::string temp_name(const std::string& name, std::size_t limit) {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 random{std::random_device{}()};
    std::string suffix = ".partial-";
    for (int i = 0; i < 6; ++i) suffix += kChars[random() % (sizeof kChars - 1)];
    std::size_t room = limit > suffix.size() + 1 ? limit - suffix.size() - 1 : 0;
    return "." + name.substr(0, room) + suffix;
}

}  // namespace

// stdio forgets why a write failed by the time the file is closed; the sink keeps the first
// reason (a full disk, a file-size limit, a reader gone) for the message.
struct OutputFile::Sink {
    int fd;
    int error = 0;

    static ssize_t write(void* cookie, const char* data, std::size_t size) {
        auto* sink = static_cast<Sink*>(cookie);
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::write(sink->fd, data + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (sink->error == 0) sink->error = n < 0 ? errno : EIO;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(done);
    }
    static int seek(void* cookie, off64_t* offset, int whence) {
        off_t at = lseek(static_cast<Sink*>(cookie)->fd, *offset, whence);
        if (at < 0) return -1;
        *offset = at;
        return 0;
    }
    static int close(void* cookie) { return ::close(static_cast<Sink*>(cookie)->fd); }
};

bool FileIdentity::same_file(const FileIdentity& other) const {
    if (shared || other.shared) return false;
    for (const Inode& a : inodes) {
        for (const Inode& b : other.inodes) {
            if (a == b) return true;
        }
    }
    return entry && other.entry && *entry == *other.entry;
}

FileIdentity input_identity(const std::string& path, int fd) {
    FileIdentity id;
    struct stat s {};
    if (fstat(fd, &s) == 0) {
        id.inodes.push_back(inode_of(s));
        id.shared = S_ISCHR(s.st_mode);
    }
    if (lstat(path.c_str(), &s) == 0) id.inodes.push_back(inode_of(s));
    auto [dir, name] = split(path);
    if (stat(dir.c_str(), &s) == 0) id.entry = {inode_of(s), name};
    return id;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    if (std::optional<int> fd = descriptor_named(path_)) {
        plan_stream(*fd);
        return;
    }
    if (planted_link_on(path_)) {
        throw UsageError("cannot write " + path_ +
                         ": a link of another user's in a shared sticky directory");
    }
    auto [dir, name] = split(path_);
    name_ = name;
    struct stat at {};
    bool exists = lstat(path_.c_str(), &at) == 0;
    if (!exists && (errno != ENOENT || name_.empty())) refuse(errno);
    if (exists && S_ISDIR(at.st_mode)) throw UsageError("cannot write " + path_ + ": a directory");
    if (exists && !S_ISREG(at.st_mode) && !S_ISLNK(at.st_mode)) {
        plan_stream(-1);
        return;
    }
    dir_fd_ = open_directory(dir);
    if (!dir_fd_) refuse(errno);
    if (name_.size() > name_max(*dir_fd_)) refuse(ENAMETOOLONG);
    struct stat d {};
    fstat(*dir_fd_, &d);
    if (exists && S_ISLNK(at.st_mode)) {
        struct stat target {};
        if (stat(path_.c_str(), &target) == 0) {
            if (S_ISDIR(target.st_mode)) {
                throw UsageError("cannot write " + path_ + ": a directory");
            }
            if (!S_ISREG(target.st_mode)) {
                plan_stream(-1);  // a link to a pipe or a device leads where it leads
                return;
            }
            keep_mode_ = target.st_mode & 0777;
        }
    } else if (exists) {
        keep_mode_ = at.st_mode & 0777;
        keep_owner_ = {at.st_uid, at.st_gid};
        sync_ = true;
    }
    if (exists) identity_.inodes.push_back(inode_of(at));
    identity_.entry = {inode_of(d), name_};
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::plan_stream(int descriptor) {
    replaces_ = false;
    descriptor_ = descriptor;
    struct stat s {};
    if ((descriptor >= 0 ? fstat(descriptor, &s) : stat(path_.c_str(), &s)) != 0) refuse(errno);
    if (S_ISDIR(s.st_mode)) throw UsageError("cannot write " + path_ + ": a directory");
    stream_type_ = s.st_mode & S_IFMT;
    identity_.inodes.push_back(inode_of(s));
    identity_.shared = S_ISCHR(s.st_mode);
}

void OutputFile::refuse(int error) const {
    throw UsageError("cannot write " + path_ + ": " + std::strerror(error));
}

void OutputFile::write_failed(int error) const {
    throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(error));
}

int OutputFile::create_temp() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = temp_name(name_, name_max(*dir_fd_));
        // A replaced file's bits from the start: a private trace is never readable by others.
        int fd = partial_.create(*dir_fd_, temp_.c_str(), keep_mode_ ? 0600 : 0666);
        if (fd >= 0) {
            if (keep_owner_ && fchown(fd, keep_owner_->first, keep_owner_->second) != 0) {
                // Another user's file replaced by someone who may not give files away: the
                // permission bits still hold.
            }
            if (keep_mode_) fchmod(fd, *keep_mode_);
            return fd;
        }
        int error = errno;
        temp_.clear();
        if (error != EEXIST) refuse(error);
    }
    refuse(EEXIST);
}

void OutputFile::open() {
    if (stream_) return;
    if (!replaces_) {
        open_stream();
        return;
    }
    open_on(create_temp());
}

void OutputFile::open_on(int fd) {
    sink_ = std::make_unique<Sink>(Sink{fd});
    stream_ = fopencookie(sink_.get(), "wb", {nullptr, &Sink::write, &Sink::seek, &Sink::close});
    if (!stream_) {
        int error = errno;
        close(fd);
        discard();
        refuse(error);
    }
}

void OutputFile::open_stream() {
    int fd = -1;
    if (descriptor_ >= 0) {
        int flags = fcntl(descriptor_, F_GETFL);
        if (flags < 0) refuse(errno);
        if ((flags & O_ACCMODE) == O_RDONLY) refuse(EBADF);
        fd = fcntl(descriptor_, F_DUPFD_CLOEXEC, 3);
        if (fd < 0) refuse(errno);
    } else {
        // Without O_NONBLOCK, opening a pipe nobody reads yet would wait deaf to signals.
        for (;;) {
            fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0 || errno != ENXIO || stream_type_ != S_IFIFO) break;
            if (install_quit_signals().load()) throw QuitRequested{};
            std::this_thread::sleep_for(kReaderPoll);
        }
        if (fd < 0) refuse(errno);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    seekable_ = lseek(fd, 0, SEEK_CUR) >= 0 && !(fcntl(fd, F_GETFL) & O_APPEND);
    open_on(fd);
}

void OutputFile::probe() {
    if (!replaces_) {
        open();
        return;
    }
    close(create_temp());
    discard();
}

void OutputFile::finish() {
    if (!stream_) return;
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    int error = sink_->error;
    if (ok && sync_ && fdatasync(sink_->fd) != 0) {
        ok = false;
        error = errno;
    }
    if (std::fclose(stream_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    stream_ = nullptr;
    if (!ok) write_failed(error != 0 ? error : EIO);
}

void OutputFile::publish() {
    if (temp_.empty()) return;
    if (renameat(*dir_fd_, temp_.c_str(), *dir_fd_, name_.c_str()) != 0) {
        int error = errno;
        discard();
        write_failed(error);
    }
    partial_.release();
    temp_.clear();
}

void OutputFile::discard() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temp_.empty()) {
        unlinkat(*dir_fd_, temp_.c_str(), 0);
        temp_.clear();
    }
    partial_.release();
}

}  // namespace brax
