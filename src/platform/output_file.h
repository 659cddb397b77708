// An output of the run. A file is written under a temporary name beside its place and renamed
// over it only once the run has ended well, so a failed or interrupted run leaves whatever
// stood there exactly as it was; a link there is replaced itself, never written through. A
// pipe, a terminal, a device or one of the program's own descriptors (/dev/stdout) is
// written as the run goes.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/abrupt_end.h"

namespace brax {

// What a path names, to tell whether two options name one file.
struct FileIdentity {
    struct Inode {
        dev_t dev = 0;
        ino_t ino = 0;
        bool operator==(const Inode&) const = default;
    };
    std::vector<Inode> inodes;  // what stands at the path, and what a link there leads to
    // The directory the name lies in and the name, for a file that may not exist yet.
    std::optional<std::pair<Inode, std::string>> entry;
    bool shared = false;  // a character device (/dev/null, a terminal): any number of writers

    bool same_file(const FileIdentity& other) const;
};

// The identity of an input read from `path` through the open descriptor `fd`.
FileIdentity input_identity(const std::string& path, int fd);

class OutputFile {
  public:
    // Looks at what `path` names without writing anything. Throws UsageError naming the
    // path when it is no place for an output: a directory, a missing directory, a name too
    // long, a link another user planted in a shared sticky directory (such as /tmp).
    explicit OutputFile(std::string path);
    ~OutputFile();  // discards whatever was not published
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return path_; }
    const FileIdentity& identity() const { return identity_; }

    // Creates the temporary file, or opens the stream (waiting for a pipe's reader). Throws
    // UsageError naming the path, QuitRequested when a signal comes while it waits.
    void open();
    // Proves the place writable without keeping anything: a temporary file made and removed.
    void probe();
    std::FILE* stream() { return stream_; }
    // Whether what was written can be gone back over (a WAV header completed at the end).
    bool seekable() const { return seekable_; }

    // Everything written has reached the file or the stream, which is closed; throws
    // std::runtime_error naming the path when writing failed.
    void finish();
    // The finished file takes its name (a stream has nothing to do).
    void publish();
    // Closes and removes the temporary file.
    void discard();

  private:
    void plan_stream(int descriptor);
    void open_stream();
    int create_temp();
    void open_on(int fd);
    [[noreturn]] void refuse(int error) const;        // bad input: UsageError
    [[noreturn]] void write_failed(int error) const;  // the machine failed

    std::string path_;
    FileIdentity identity_;
    bool replaces_ = true;  // a file that replaces the path when published; false: a stream
    // A file: its directory, its name there, and what it keeps of the file it replaces.
    std::shared_ptr<int> dir_fd_;
    std::string name_;
    std::optional<mode_t> keep_mode_;  // the permission bits of the file replaced
    std::optional<std::pair<uid_t, gid_t>> keep_owner_;
    bool sync_ = false;  // an existing file's contents are replaced: on disk before the rename
    std::string temp_;
    PartialFile partial_;
    // A stream: the descriptor to duplicate (-1: open the path), and what the path is.
    int descriptor_ = -1;
    mode_t stream_type_ = 0;

    struct Sink;  // the descriptor under the stream, and the first error writing to it
    std::unique_ptr<Sink> sink_;
    std::FILE* stream_ = nullptr;
    bool seekable_ = true;
};

}  // namespace brax
