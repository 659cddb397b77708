// The run's output files, each complete before it takes its name.
#include "platform/run_outputs.h"

#include <cstdio>

#include "platform/png_io.h"
#include "platform/presenter.h"
#include "services/screen.h"

namespace brax {

RunOutputs::RunOutputs(const Options& options) {
    for (const Screenshot& request : options.screenshots) {
        shots_.push_back({request, std::make_unique<OutputFile>(request.path), false});
    }
    if (!options.trace.empty()) trace_file_ = std::make_unique<OutputFile>(options.trace);
    if (!options.audio_out.empty()) {
        audio_file_ = std::make_unique<OutputFile>(options.audio_out);
        wav_ = std::make_unique<WavWriter>(audio_file_->stream(), kAudioRate);
    }
}

TraceWriter* RunOutputs::trace(std::function<double()> clock) {
    if (!trace_file_) return nullptr;
    trace_ = std::make_unique<TraceWriter>(trace_file_->stream(), std::move(clock));
    return trace_.get();
}

std::function<void(const std::int16_t*, std::size_t)> RunOutputs::audio_sink() {
    if (!wav_) return {};
    return [wav = wav_.get()](const std::int16_t* samples, std::size_t count) {
        wav->append(samples, count);
    };
}

std::vector<std::pair<std::size_t, double>> RunOutputs::timed_screenshots() const {
    std::vector<std::pair<std::size_t, double>> timed;
    for (std::size_t i = 0; i < shots_.size(); ++i) {
        if (shots_[i].request.time) timed.emplace_back(i, *shots_[i].request.time);
    }
    return timed;
}

void RunOutputs::take_screenshot(std::size_t index, const Screen& screen) {
    Shot& shot = shots_.at(index);
    shot.file->rewind();
    Image image;
    present_picture(screen, image);
    write_png(shot.file->stream(), image);
    shot.taken = true;
}

void RunOutputs::commit(const Screen& screen, double end_time) {
    // The last picture stands until the run's end, so it is also the picture of any time
    // the clock had reached without moving past.
    for (std::size_t i = 0; i < shots_.size(); ++i) {
        const std::optional<double>& time = shots_[i].request.time;
        if (!time || (!shots_[i].taken && *time <= end_time)) take_screenshot(i, screen);
    }
    if (trace_) trace_->on_end();
    if (wav_) wav_->finish();
    for (Shot& shot : shots_) {
        if (shot.taken) {
            shot.file->commit();
        } else {
            shot.file->discard();
            std::fprintf(stderr, "brax3d: warning: the run ended before %g s; %s not written\n",
                         *shot.request.time, shot.request.path.c_str());
        }
    }
    if (trace_file_) trace_file_->commit();
    if (audio_file_) audio_file_->commit();
}

}  // namespace brax
