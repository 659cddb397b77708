// Xlib's handlers are set on the copy of libX11 that SDL loaded, when it loaded one: nothing
// here links against X, and under another video driver the watch only keeps the clock.
#include "platform/display_watch.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/time.h>

#include <cstdio>

#include "platform/abrupt_end.h"

namespace brax {
namespace {

struct sigaction previous_alarm {};
char too_long[96];  // the alarm's message, made before the alarm can ring

extern "C" void on_open_too_long(int) {
    end_abruptly(too_long);
}

// The connection is gone (the server died, or dropped the program's connection). Xlib would
// exit when this returns, so it never does.
extern "C" int on_io_error(Display*) {
    end_abruptly("lost the display: the X server went away or closed the connection");
}

extern "C" int on_error(Display* display, XErrorEvent* error) {
    (void)display;
    char message[160];
    std::snprintf(message, sizeof message,
                  "the display refused the window's requests (X error %d, request %d.%d)",
                  error->error_code, error->request_code, error->minor_code);
    end_abruptly(message);
}

void set_timer(double seconds) {
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(seconds);
    timer.it_value.tv_usec =
        static_cast<suseconds_t>((seconds - static_cast<double>(timer.it_value.tv_sec)) * 1e6);
    setitimer(ITIMER_REAL, &timer, nullptr);
}

void watch_x_connection() {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using SetIoHandler = XIOErrorHandler (*)(XIOErrorHandler);
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set = reinterpret_cast<SetIoHandler>(dlsym(x11, "XSetIOErrorHandler"))) {
        set(on_io_error);
    }
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"))) set(on_error);
    dlclose(x11);  // SDL's own reference keeps it loaded
}

}  // namespace

DisplayWatch::DisplayWatch() {
    std::snprintf(too_long, sizeof too_long,
                  "cannot open a window: the display did not answer within %g s", kOpenSeconds);
    struct sigaction alarm {};
    alarm.sa_handler = on_open_too_long;
    sigemptyset(&alarm.sa_mask);
    sigaction(SIGALRM, &alarm, &previous_alarm);
    set_timer(kOpenSeconds);
}

DisplayWatch::~DisplayWatch() {
    set_timer(0.0);
    sigaction(SIGALRM, &previous_alarm, nullptr);
    watch_x_connection();
}

}  // namespace brax
