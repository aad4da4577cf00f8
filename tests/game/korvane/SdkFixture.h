/*
 * Gives each SDK test the state of a newly started game and takes it away again afterwards.
 * SdkTest redirects the process-wide folders, store and singletons to a temporary folder, and its
 * static helpers drive a world frame by frame until a condition holds or a routine ends.
 * BackendTest builds on it: it starts a local server and then derives the game settings from the
 * address that server got. Because the redirected state is shared by the process, a derived
 * fixture must run the base SetUp() first and the base TearDown() last.
 */
#pragma once
// A fresh process for the publisher SDK: its own data folder and preference store, the
// repository's content, the SDK's singletons new, and (for integration tests) the development
// backend on an ephemeral loopback port that the game's settings are pointed at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/World.h"
#include "engine/platform/DeviceFacts.h"
#include "engine/platform/Paths.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/FieldCodec.h"
#include "game/korvane/DeviceInfo.h"
#include "game/korvane/Korvane.h"
#include "game/korvane/RemoteConfig.h"
#include "game/korvane/Services.h"
#include "tools/devbackend/DevBackend.h"

namespace KorvaneTest {

class SdkTest : public ::testing::Test {
protected:
    std::filesystem::path data;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "inkstory-sdk-XXXXXX").string();
        // mkdtemp() replaces the six X's in place, which is why it is given the string's own
        // buffer; afterwards `pattern` is the path of the new folder.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        data = pattern;
        Engine::Paths::SetPersistentDataFolder(data);
        Engine::Paths::SetAssetsFolder(INKSTORY_CONTENT_DIR);
        // The shared store outlives a test, so it is closed here to keep values of an earlier test
        // out of this one.
        Engine::PreferenceStore::CloseShared();
        Engine::AssetLibrary::Instance().Clear();
        Korvane::SDK::DeviceInfo::ResetForTesting();
        Korvane::SDK::RemoteConfig::ResetForTesting();
        Korvane::AdTraceback::ResetForTesting();
        Online(true);
    }
    void TearDown() override {
        Korvane::GameInfo::SetApiOverride(std::nullopt);
        Engine::DesktopDeviceFacts::SetReachabilityOverride({});
        Engine::PreferenceStore::CloseShared();
        Engine::AssetLibrary::Instance().Clear();
        Engine::Paths::SetPersistentDataFolder({});
        Engine::Paths::SetAssetsFolder({});
        // With an error code the removal reports failure instead of throwing out of TearDown().
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    static void Online(bool online) {
        Engine::DesktopDeviceFacts::SetReachabilityOverride([online] {
            return online ? Engine::NetworkReachability::reachableViaLocalAreaNetwork
                          : Engine::NetworkReachability::notReachable;
        });
    }
    // The build's settings with the API base replaced.
    static std::shared_ptr<Korvane::GameInfo> Settings(const std::string& base) {
        auto info = std::make_shared<Korvane::GameInfo>();
        // The API base is kept in base64 in the settings, while proxyURL below is plain text.
        // `base` has to end with a slash, since paths are appended to it directly.
        info->apiURL = Korvane::Utils::EncodeBase64(base);
        info->remoteConfigAPI = "rc/config";
        info->trackingEventAPI = "tracking/event";
        info->playerAuthAPI = "player/authen";
        info->proxyURL = base + "game/proxy?link=";
        info->korvaneToken = "test-token";
        info->buildNumber = "41";
        info->buildVersion = "0.3.0";
        return info;
    }
    // Steps frames until `done` or `seconds` of wall time pass; false on time-out.
    static bool StepUntil(Engine::World& world, const std::function<bool()>& done, double seconds = 20) {
        // The condition is tested before the deadline, so one that already holds returns true
        // without stepping a frame.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            world.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // Runs a routine to its end on the frame loop.
    static bool Run(Engine::World& world, Engine::Routine routine, double seconds = 20) {
        auto handle = world.routines().Start(std::move(routine));
        return StepUntil(world, [&] { return !world.routines().IsRunning(handle); }, seconds);
    }
};

class BackendTest : public SdkTest {
protected:
    std::unique_ptr<DevBackend::Server> backend;
    std::shared_ptr<Korvane::GameInfo> info;

    void SetUp() override {
        SdkTest::SetUp();
        DevBackend::Options options;
        options.slowMilliseconds = 1200;
        options.stallMilliseconds = 7000;
        options.latestBuild = "42";
        backend = std::make_unique<DevBackend::Server>(options);
        ASSERT_GT(backend->Start(), 0) << backend->Error();
        // Only possible after Start(): the port in the URL is not known earlier.
        info = Settings(backend->BaseUrl());
    }
    void TearDown() override {
        // The server goes first, while the folders and overrides it ran beside are still in place.
        backend.reset();
        SdkTest::TearDown();
    }
};

}  // namespace KorvaneTest
