// An output file written under a temporary name beside its place and renamed there at the end,
// so a failed or interrupted run never leaves a half-written file under the asked-for name.
#pragma once

#include <cstdio>
#include <string>

namespace brax {

class OutputFile {
  public:
    // Creates the temporary file at once, which also proves the place is writable; throws
    // UsageError naming the path when it is not.
    explicit OutputFile(std::string path);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* stream() { return stream_; }
    const std::string& path() const { return path_; }
    // Starts the contents over (a screenshot taken again).
    void rewind();
    // Closes the file and gives it its name; throws std::runtime_error when writing failed.
    void commit();
    // Closes and removes the temporary file.
    void discard();

  private:
    void open_device();

    std::string path_;
    std::string temp_;
    std::FILE* stream_ = nullptr;
};

}  // namespace brax
