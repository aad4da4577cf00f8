#pragma once
// Device vibration. Desktop machines have no motor: the request is counted (tests read the
// count) and handed to a sink the host may set (the window host flashes nothing; a port
// to a phone calls its vibrator here).
#include <functional>

namespace Engine {

struct Vibration {
    static void Vibrate();
    static int Count();
    static void SetSink(std::function<void()> sink);
};

}  // namespace Engine
