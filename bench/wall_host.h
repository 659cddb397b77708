// The real host for the timing benchmarks: the SDL window the game runs in, without sound.
#pragma once

#include <memory>

#include "platform/sdl_host.h"

namespace bench {

// Muted unless asked: the timing benchmarks measure the clock, not the sound.
inline std::unique_ptr<brax::SdlHost> make_wall_host(bool sound = false) {
    brax::SdlHost::Settings settings;
    settings.scale = 1;
    settings.mute = !sound;
    return std::make_unique<brax::SdlHost>(settings);
}

}  // namespace bench
