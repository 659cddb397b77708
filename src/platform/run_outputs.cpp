// The run's output files, each complete before any takes its name.
#include "platform/run_outputs.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/png_io.h"
#include "platform/presenter.h"
#include "services/screen.h"

namespace brax {
namespace {

// Gathers the files a run writes and gives them their names only at the end. The constructor makes
// a file object for each output asked for, refuses clashes, then opens the streams. During the run
// the trace, the sound and the recording go to their streams, while screenshots are encoded and
// kept in memory. commit takes the screenshots still due, ends the writers, writes the pictures
// out, finishes the files and publishes them. It must come last, because it finishes the streams
// the other methods write to.
std::string png_bytes(const Image& image) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&data, &size);
    if (!memory) throw std::bad_alloc();
    try {
        write_png(memory, image);
    } catch (...) {
        std::fclose(memory);
        std::free(data);
        throw;
    }
    // The stream brings data and size up to date only when flushed or closed, so they are read
    // after fclose. The buffer is then this function's to free.
    std::fclose(memory);
    std::string bytes(data, size);
    std::free(data);
    return bytes;
}

// The place was proved writable at the start: failing now is the machine's failure (a full
// disk), not the user's.
void open_at_the_end(OutputFile& file) {
    try {
        file.open();
    } catch (const UsageError& e) {
        throw std::runtime_error(e.what());
    }
}

}  // namespace

RunOutputs::RunOutputs(const Options& options, const std::vector<RunInput>& inputs) {
    for (const Screenshot& request : options.screenshots) {
        shots_.push_back({request, std::make_unique<OutputFile>(request.path), std::nullopt});
    }
    if (!options.trace.empty()) trace_file_ = std::make_unique<OutputFile>(options.trace);
    if (!options.audio_out.empty()) audio_file_ = std::make_unique<OutputFile>(options.audio_out);
    if (!options.record.empty()) record_file_ = std::make_unique<OutputFile>(options.record);
    // Comes before the probe and open calls below, so a clash throws before they touch a file.
    refuse_clashes(inputs);
    // A screenshot's file is written whole at the end; a stream is opened now all the same,
    // as the trace's and the sound's are, so a pipe's reader is found before the run.
    for (Shot& shot : shots_) shot.file->probe();
    if (trace_file_) trace_file_->open();
    if (audio_file_) {
        audio_file_->open();
        wav_ =
            std::make_unique<WavWriter>(audio_file_->stream(), kAudioRate, audio_file_->seekable());
    }
    if (record_file_) record_file_->open();
}

std::vector<std::pair<std::string, OutputFile*>> RunOutputs::files() const {
    std::vector<std::pair<std::string, OutputFile*>> files;
    for (const Shot& shot : shots_) files.emplace_back("--screenshot", shot.file.get());
    if (trace_file_) files.emplace_back("--trace", trace_file_.get());
    if (audio_file_) files.emplace_back("--audio-out", audio_file_.get());
    if (record_file_) files.emplace_back("--record", record_file_.get());
    return files;
}

void RunOutputs::refuse_clashes(const std::vector<RunInput>& inputs) const {
    struct Named {
        std::string option, path;
        // Points into inputs or an OutputFile, both of which outlive the list.
        const FileIdentity* identity;
    };
    std::vector<Named> named;
    for (const RunInput& input : inputs)
        named.push_back({input.option, input.path, &input.identity});
    for (const auto& [option, file] : files())
        named.push_back({option, file->path(), &file->identity()});
    // Inputs come first in the list and j starts after them, so two inputs may share a file, but
    // an output is checked against the inputs and the outputs before it. With one input and two
    // outputs the pairs are 0-1, 0-2 and 1-2.
    for (std::size_t j = inputs.size(); j < named.size(); ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            if (named[i].identity->same_file(*named[j].identity)) {
                throw UsageError(named[i].option + " " + named[i].path + " and " + named[j].option +
                                 " " + named[j].path + " name the same file");
            }
        }
    }
}

void RunOutputs::record_line(const std::string& line) {
    // Without a recording this does nothing, so the record methods can be called in any run.
    if (!record_file_) return;
    std::fputs(line.c_str(), record_file_->stream());
    std::fputc('\n', record_file_->stream());
}

void RunOutputs::record_start(const TimeOfDay& start, std::string_view version) {
    record_line("# A game of brax3d " + std::string(version) + ", recorded in the window.");
    record_line("# Play it again with: brax3d --keys FILE");
    record_line("#                 or: brax3d --headless --keys FILE --trace trace.jsonl");
    record_line(start_time_line(start));
}

void RunOutputs::record_key(const ScriptEvent& event) {
    record_line(key_script_line(event));
}

void RunOutputs::record_stop(double time) {
    record_line(stop_line(time));
}

TraceWriter* RunOutputs::trace(std::function<double()> clock) {
    if (!trace_file_) return nullptr;
    // The writer stays owned here, where on_present and commit use it too. Another call replaces
    // it, and the pointer handed out before is then dead.
    trace_ = std::make_unique<TraceWriter>(trace_file_->stream(), std::move(clock));
    return trace_.get();
}

std::function<void(const std::int16_t*, std::size_t)> RunOutputs::audio_sink() {
    if (!wav_) return {};
    // Holds a plain pointer to the writer, so the sink must not be called once this object is
    // gone.
    return [wav = wav_.get()](const std::int16_t* samples, std::size_t count) {
        wav->append(samples, count);
    };
}

std::vector<std::pair<std::size_t, double>> RunOutputs::timed_screenshots() const {
    std::vector<std::pair<std::size_t, double>> timed;
    for (std::size_t i = 0; i < shots_.size(); ++i) {
        // The index is the place in shots_, which keeps its size and order after the constructor,
        // so it stays good for take_screenshot.
        if (shots_[i].request.time) timed.emplace_back(i, *shots_[i].request.time);
    }
    return timed;
}

void RunOutputs::take_screenshot(std::size_t index, const Screen& screen) {
    Image image;
    present_picture(screen, image);
    shots_.at(index).png = png_bytes(image);
}

void RunOutputs::commit(const Screen& screen, double end_time) {
    // The last picture stands until the run's end, so it is also the picture of any time
    // the clock had reached without moving past.
    for (std::size_t i = 0; i < shots_.size(); ++i) {
        const std::optional<double>& time = shots_[i].request.time;
        // An untimed screenshot is always taken here. With end_time 10, one asked for at 10 that
        // has no picture yet is taken too, but one at 12 stays empty and gets the warning below.
        // An empty png after this loop therefore means that a time is set, which the warning
        // relies on.
        if (!time || (!shots_[i].png && *time <= end_time)) take_screenshot(i, screen);
    }
    // Both writers may still write to their streams here, so this precedes the finish calls.
    if (trace_) trace_->on_end();
    if (wav_) wav_->finish();
    for (Shot& shot : shots_) {
        if (shot.png) {
            open_at_the_end(*shot.file);
            std::fwrite(shot.png->data(), 1, shot.png->size(), shot.file->stream());
            // Frees each picture once written, before the next file is opened.
            shot.png.reset();
        } else {
            std::fprintf(stderr, "brax3d: warning: the run ended before %g s; %s not written\n",
                         *shot.request.time, shot.request.path.c_str());
        }
        shot.file->finish();  // closed at once: a thousand screenshots never hold a thousand files
    }
    const std::vector<std::pair<std::string, OutputFile*>> all = files();
    for (const auto& [option, file] : all) file->finish();  // a screenshot's: closed already
    for (const auto& [option, file] : all) file->publish();
}

}  // namespace brax
