/*
 * Counts each vibration request in a process-wide counter, then calls the sink, skipping that step
 * while none is set.
 */
#include "engine/platform/Vibration.h"

namespace Engine {
namespace {
int g_count = 0;
std::function<void()>& Sink() {
    static std::function<void()> sink;
    return sink;
}
}  // namespace

void Vibration::Vibrate() {
    ++g_count;
    if (Sink()) Sink()();
}

int Vibration::Count() { return g_count; }

void Vibration::SetSink(std::function<void()> sink) { Sink() = std::move(sink); }

}  // namespace Engine
