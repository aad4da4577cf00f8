// A game process that only tracks events, for the kill test: it queues `count` events named
// "<prefix>-<n>", printing "Q <name>" the moment each counts as queued, sends them to the
// backend, and prints "DONE" once nothing is left unsent. The test kills it at random moments.
//   tracking_kill_child DATA_DIR BACKEND_URL PREFIX COUNT
#include <cstdio>
#include <string>
#include <thread>

#include "engine/core/World.h"
#include "engine/platform/DeviceFacts.h"
#include "engine/platform/Paths.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/TrackingManager.h"

int main(int argc, char** argv) {
    if (argc != 5) return 64;
    Engine::Paths::SetPersistentDataFolder(argv[1]);
    Korvane::GameInfo::SetApiOverride(std::string(argv[2]));
    Engine::DesktopDeviceFacts::SetReachabilityOverride([] { return Engine::NetworkReachability::reachableViaLocalAreaNetwork; });
    std::string prefix = argv[3];
    int count = std::stoi(argv[4]);
    auto info = std::make_shared<Korvane::GameInfo>();
    info->trackingEventAPI = "tracking/event";
    info->buildNumber = "1";
    info->buildVersion = "kill";
    Engine::World world;
    auto* tracking = Engine::GameObject::Create("TrackingManager")->AddComponent<Korvane::SDK::TrackingManager>();
    tracking->Initialize(info);
    Korvane::SDK::DeviceInfo::Instance().kvUID = "kv-kill";
    tracking->SetKVUID("kv-kill");
    world.Step();
    for (int i = 0; i < count || !tracking->GetQueue().empty() || tracking->IsSending(); ++i) {
        if (i < count) {
            std::string name = prefix + "-" + std::to_string(i);
            tracking->SendEvent(name);
            std::printf("Q %s\n", name.c_str());
            std::fflush(stdout);
        }
        // A third of a second of game time per event: the pace at which a game tracks, and one
        // that sending (five events a batch, a second apart) keeps up with. Faster, the unsent
        // queue outgrows its cap of 3000 over the kills and the oldest are dropped on purpose,
        // which is not what this test is about.
        for (int f = 0; f < 20; ++f) {
            world.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(150));
        }
    }
    std::printf("DONE\n");
    std::fflush(stdout);
    return 0;
}
