// The note queue: tones played one after another, synthesised as a band-limited square wave.
#include "services/note_queue.h"

#include <algorithm>
#include <cmath>

namespace brax {
namespace {

constexpr double kFullScale = 32767.0;

double amplitude_for(int percent) {
    return kFullScale * std::clamp(percent, 0, kMaxVolume) / kMaxVolume;
}

// Tone starts and ends ramp over this long, so the edges of a tone do not click.
constexpr double kRampSeconds = 0.0015;

// The PolyBLEP residual: smooths the jump of a naive square wave at phase 0 over one
// sample either side, which removes most of the aliasing of the hard edge.
double poly_blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double square(double phase, double dt) {
    double naive = phase < 0.5 ? 1.0 : -1.0;
    double half = phase + 0.5;
    if (half >= 1.0) half -= 1.0;
    return naive + poly_blep(phase, dt) - poly_blep(half, dt);
}

}  // namespace

NoteQueue::NoteQueue(int rate)
    : sample_rate_(rate > 0 ? rate : 44100),
      amplitude_(amplitude_for(kDefaultVolume)),
      ramp_step_(1.0f / static_cast<float>(std::max(1.0, kRampSeconds * sample_rate_))) {}

std::int64_t NoteQueue::samples_for(int units) const {
    if (units <= 0) return 0;
    return std::llround(static_cast<double>(units) * sample_rate_ / kSoundUnitsPerSecond);
}

void NoteQueue::assign(const NoteQueue& other) {
    if (&other == this) return;
    std::scoped_lock lock(mutex_, other.mutex_);
    version_ = other.version_;
    sample_rate_ = other.sample_rate_;
    amplitude_ = other.amplitude_;
    entries_ = other.entries_;
    head_left_ = other.head_left_;
    phase_ = other.phase_;
    level_ = other.level_;
    ramp_step_ = other.ramp_step_;
    step_ = other.step_;
}

std::uint64_t NoteQueue::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

bool NoteQueue::push(const ToneEntry& entry) {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kCapacity) return false;
    ++version_;
    // An entry of no length would sound for no time: nothing to queue.
    if (samples_for(entry.units) == 0) return true;
    entries_.push_back(entry);
    if (entries_.size() == 1) head_left_ = samples_for(entry.units);
    return true;
}

void NoteQueue::clear() {
    std::lock_guard lock(mutex_);
    ++version_;
    entries_.clear();
    head_left_ = 0;
}

void NoteQueue::set_volume(int percent) {
    std::lock_guard lock(mutex_);
    ++version_;
    amplitude_ = amplitude_for(percent);
}

std::size_t NoteQueue::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

bool NoteQueue::full() const {
    std::lock_guard lock(mutex_);
    return entries_.size() >= kCapacity;
}

bool NoteQueue::idle() const {
    std::lock_guard lock(mutex_);
    return entries_.empty();
}

// Both waits are rounded half a sample up, so a caller that sleeps for them finds the
// samples rendered and the entry gone, however the host rounds its clock.
double NoteQueue::seconds_until_room() const {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return 0.0;
    return (static_cast<double>(head_left_) + 0.5) / sample_rate_;
}

double NoteQueue::seconds_until_idle() const {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return 0.0;
    std::int64_t samples = head_left_;
    for (std::size_t i = 1; i < entries_.size(); ++i) samples += samples_for(entries_[i].units);
    return (static_cast<double>(samples) + 0.5) / sample_rate_;
}

std::int64_t NoteQueue::samples_until_silent() const {
    std::lock_guard lock(mutex_);
    if (entries_.empty() && level_ <= 0.0f) return 0;
    std::int64_t samples = entries_.empty() ? 0 : head_left_;
    for (std::size_t i = 1; i < entries_.size(); ++i) samples += samples_for(entries_[i].units);
    // The level falls by ramp_step_ a sample, from at most 1.
    return samples + static_cast<std::int64_t>(std::ceil(1.0f / ramp_step_)) + 1;
}

void NoteQueue::render(std::int16_t* out, std::size_t count) {
    std::lock_guard lock(mutex_);
    advance_locked(count, out);
}

void NoteQueue::skip(std::size_t count) {
    std::lock_guard lock(mutex_);
    advance_locked(count, nullptr);
}

void NoteQueue::advance_locked(std::size_t count, std::int16_t* out) {
    while (count > 0) {
        std::size_t chunk = count;
        int frequency = 0;
        if (!entries_.empty()) {
            chunk = static_cast<std::size_t>(
                std::min<std::int64_t>(head_left_, static_cast<std::int64_t>(count)));
            frequency = entries_.front().frequency;
        }
        if (out) {
            synthesise_locked(out, chunk, frequency);
            out += chunk;
        } else {
            jump_locked(chunk, frequency);
        }
        count -= chunk;
        if (!entries_.empty()) {
            head_left_ -= static_cast<std::int64_t>(chunk);
            if (head_left_ <= 0) next_entry_locked();
        }
    }
}

void NoteQueue::next_entry_locked() {
    entries_.pop_front();
    head_left_ = entries_.empty() ? 0 : samples_for(entries_.front().units);
}

// A tone too high to be drawn at this sample rate plays as silence.
double NoteQueue::step_for(int frequency) const {
    if (frequency <= 0 || frequency * 2 >= sample_rate_) return 0.0;
    return static_cast<double>(frequency) / sample_rate_;
}

void NoteQueue::synthesise_locked(std::int16_t* out, std::size_t count, int frequency) {
    double step = step_for(frequency);
    // Into a rest the last tone fades out at its own pitch rather than stopping dead.
    if (step > 0.0) step_ = step;
    float target = step > 0.0 ? 1.0f : 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        if (level_ < target) level_ = std::min(target, level_ + ramp_step_);
        if (level_ > target) level_ = std::max(target, level_ - ramp_step_);
        if (level_ <= 0.0f) {
            out[i] = 0;
            phase_ = 0.0;  // the next tone starts on a clean edge
            continue;
        }
        out[i] =
            static_cast<std::int16_t>(std::lround(amplitude_ * level_ * square(phase_, step_)));
        phase_ += step_;
        if (phase_ >= 1.0) phase_ -= 1.0;
    }
}

void NoteQueue::jump_locked(std::size_t count, int frequency) {
    double step = step_for(frequency);
    if (step > 0.0) {
        step_ = step;
        level_ = 1.0f;
        double cycles = phase_ + step * static_cast<double>(count);
        phase_ = cycles - std::floor(cycles);
    } else {
        level_ = 0.0f;
        phase_ = 0.0;
    }
}

}  // namespace brax
