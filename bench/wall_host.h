// The real host for the timing benchmarks: the SDL window the game runs in, without sound.
#pragma once

#include <memory>

#include "platform/sdl_host.h"

namespace bench {

// Muted, so no audio thread reads a note queue that a benchmark's Machine takes away with it.
inline std::unique_ptr<brax::Host> make_wall_host() {
    brax::SdlHost::Settings settings;
    settings.scale = 1;
    settings.mute = true;
    return std::make_unique<brax::SdlHost>(settings);
}

// The SDL host drains the machine's note queue until told to stop; a Machine built over
// the host must call this before it goes away (the game's main does the same).
struct AudioStop {
    brax::Host& host;
    ~AudioStop() {
        if (auto* sdl = dynamic_cast<brax::SdlHost*>(&host)) sdl->stop_audio();
    }
};

}  // namespace bench
