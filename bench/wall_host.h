// The real host for the timing benchmarks: the SDL window the game runs in, without sound.
#pragma once

#include <memory>

#include "platform/sdl_host.h"

namespace bench {

// Muted: the timing benchmarks measure the clock, not the sound.
inline std::unique_ptr<brax::Host> make_wall_host() {
    brax::SdlHost::Settings settings;
    settings.scale = 1;
    settings.mute = true;
    return std::make_unique<brax::SdlHost>(settings);
}

}  // namespace bench
