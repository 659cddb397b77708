// The files a run writes when options ask for them: the trace, the sound, the screenshots,
// the recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_script.h"
#include "platform/options.h"
#include "platform/output_file.h"
#include "platform/trace_writer.h"
#include "platform/wav_writer.h"

namespace brax {

class Screen;

// A file the run reads, which no output may replace.
struct RunInput {
    std::string option;  // "--keys"
    std::string path;
    FileIdentity identity;
};

class RunOutputs {
  public:
    static constexpr int kAudioRate = 44100;

    // Looks at every output the options ask for and refuses (UsageError, naming both
    // options) any two that name one file, or one that names an input; then opens the
    // trace and the sound under their temporary names and proves the screenshots' places
    // writable. Throws UsageError for a path that cannot be written. Nothing appears under
    // the asked-for names before commit().
    explicit RunOutputs(const Options& options, const std::vector<RunInput>& inputs = {});

    // The trace, stamped by `clock`; nullptr when no trace was asked for.
    TraceWriter* trace(std::function<double()> clock);
    // A picture showing the run at moment `t` has been presented: a line of the trace, if
    // there is one.
    void on_present(double t) {
        if (trace_) trace_->on_present(t);
    }
    // Takes the run's sound; empty when no WAV file was asked for.
    std::function<void(const std::int16_t*, std::size_t)> audio_sink();

    // The recording, when one was asked for: its header with the start time (and the
    // program's version in a comment), then each key and the stop as they come.
    bool recording() const { return record_file_ != nullptr; }
    void record_start(const TimeOfDay& start, std::string_view version);
    void record_key(const ScriptEvent& event);
    void record_stop(double time);

    // The screenshots asked for at given times, with their index for take_screenshot.
    std::vector<std::pair<std::size_t, double>> timed_screenshots() const;
    // Keeps the picture, encoded, until the run has ended well.
    void take_screenshot(std::size_t index, const Screen& screen);

    // The program has ended at `end_time`: the end screenshots, the trace's last line, the WAV
    // lengths; then every file complete under its temporary name, and only then every file
    // to its name, so an output that cannot be written leaves all the names as they were.
    // Warns on stderr of screenshots the run did not reach.
    void commit(const Screen& screen, double end_time);

  private:
    struct Shot {
        Screenshot request;
        std::unique_ptr<OutputFile> file;
        std::optional<std::string> png;
    };

    // Every output file with the option that asks for it, in the order they are checked,
    // finished and published.
    std::vector<std::pair<std::string, OutputFile*>> files() const;
    void refuse_clashes(const std::vector<RunInput>& inputs) const;
    void record_line(const std::string& line);

    std::vector<Shot> shots_;
    std::unique_ptr<OutputFile> trace_file_;
    std::unique_ptr<TraceWriter> trace_;
    std::unique_ptr<OutputFile> audio_file_;
    std::unique_ptr<WavWriter> wav_;
    std::unique_ptr<OutputFile> record_file_;
};

}  // namespace brax
