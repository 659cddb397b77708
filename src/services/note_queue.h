// The note queue: tones waiting to sound, played one after another, and their synthesis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace brax {

// Durations in the queue count units of 1/388.4 second.
inline constexpr double kSoundUnitsPerSecond = 388.4;

// The loudness of the square wave, in percent of full scale. A quarter: loud enough to hear,
// gentle on headphones.
inline constexpr int kMaxVolume = 100;
inline constexpr int kDefaultVolume = 25;

struct ToneEntry {
    int frequency = 0;  // hertz; 0 is silence
    int units = 0;      // duration in sound time units
};

// Shared between the game's thread, which appends, and the sound output, which consumes
// from the head; every method takes the lock. The consumer is the audio callback on a real
// host, or the host's clock where there is no audio device, so time drains the queue either way.
class NoteQueue {
  public:
    static constexpr std::size_t kCapacity = 38;

    explicit NoteQueue(int sample_rate = 44100);

    // Becomes a copy of `other` as it stands, tones and synthesis alike, so that rendering
    // both gives the same samples from here on until one of them changes.
    void assign(const NoteQueue& other);
    // Counts the changes made by push, clear and set_volume.
    std::uint64_t version() const;

    // Appends a tone; false (and nothing queued) when the queue is full.
    bool push(const ToneEntry& entry);
    // Stops all sound at once and empties the queue.
    void clear();
    // The level of what is rendered from now on: 0 (silent) to kMaxVolume (full scale).
    void set_volume(int percent);

    std::size_t size() const;
    bool full() const;
    bool idle() const;  // nothing sounding and nothing waiting
    // Seconds until the sounding entry ends (0 when idle): how long a full queue makes a caller
    // wait.
    double seconds_until_room() const;
    // Seconds until everything queued has sounded.
    double seconds_until_idle() const;
    // Samples until everything queued has sounded and the last tone has faded out: until the
    // queue renders nothing but silence (0 when it already does).
    std::int64_t samples_until_silent() const;

    // Consumer side: synthesises `count` mono samples into `out` (a band-limited square wave
    // at the volume's level, silence when idle) and moves the queue on by that many samples.
    void render(std::int16_t* out, std::size_t count);
    // Moves the queue on by `count` samples without producing sound.
    void skip(std::size_t count);

    int sample_rate() const { return sample_rate_; }
    // Samples an entry of `units` lasts: the nearest whole number.
    std::int64_t samples_for(int units) const;

  private:
    void advance_locked(std::size_t count, std::int16_t* out);
    void next_entry_locked();
    double step_for(int frequency) const;
    void synthesise_locked(std::int16_t* out, std::size_t count, int frequency);
    void jump_locked(std::size_t count, int frequency);

    mutable std::mutex mutex_;
    std::uint64_t version_ = 0;
    int sample_rate_;
    double amplitude_;               // of the square wave, in sample values
    std::deque<ToneEntry> entries_;  // front() is sounding
    std::int64_t head_left_ = 0;     // samples the front entry still sounds
    double phase_ = 0.0;             // of the square wave, in cycles
    float level_ = 0.0f;             // smoothed amplitude, so tone edges do not click
    float ramp_step_;                // change of level_ per sample
    double step_ = 0.0;              // phase step of the last tone, kept for its fade-out
};

}  // namespace brax
