// Reading a key script: read whole and bounded, then checked line by line, looking at the
// quit flag as it goes.
#include "platform/key_script_file.h"

#include <cstring>

#include "platform/input_file.h"
#include "platform/key_script.h"
#include "platform/usage_error.h"
#include "services/host.h"

namespace brax {
namespace {

constexpr int kLinesBetweenLooks = 4096;

}  // namespace

KeyScriptFile load_key_script(const std::string& path, const std::atomic<bool>& quit) {
    InputFile in = read_input_file(path, kMaxKeyScriptBytes, quit);
    if (in.error != 0) {
        throw UsageError("cannot read key script " + path + ": " + std::strerror(in.error));
    }
    if (in.too_large) {
        throw UsageError("key script " + path + " is larger than " +
                         std::to_string(kMaxKeyScriptBytes >> 20) + " MiB");
    }
    KeyScriptFile script{std::move(in.text), std::move(in.identity), {}, {}};
    KeyScriptReader reader(script.text);
    while (reader.next()) {
        if (reader.lines() % kLinesBetweenLooks == 0 && quit.load()) throw QuitRequested{};
    }
    if (!reader.error().empty()) {
        throw UsageError(path + ":" + std::to_string(reader.error_line()) + ": " + reader.error());
    }
    script.start = reader.start();
    script.stop = reader.stop();
    return script;
}

}  // namespace brax
