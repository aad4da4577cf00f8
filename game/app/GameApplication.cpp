#include "game/app/GameApplication.h"

#include "engine/scene/Registry.h"

INKSTORY_COMPONENT(Korvane::GameApplication, "GameApplication") {
    using Korvane::GameApplication;
    type.Field("PushNotificationMinLevel", &GameApplication::PushNotificationMinLevel)
        .Field("RateMinLevel", &GameApplication::RateMinLevel)
        .Field("DisableNativeAds", &GameApplication::DisableNativeAds)
        .Field("skipEndLevelAds", &GameApplication::skipEndLevelAds)
        .Field("debugCode", &GameApplication::debugCode)
        .Field("InitFireBaseEvent", &GameApplication::InitFireBaseEvent)
        .Operation("Init", &GameApplication::Init)
        .Operation("SetupAdNetworks", &GameApplication::SetupAdNetworks);
}
