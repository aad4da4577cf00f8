#pragma once
// The singleton kinds as the game's utilities module names them: the engine's kinds, with the
// publisher SDK's log tag in front of their messages.
#include "engine/core/Singleton.h"

namespace Korvane::Utilities {

struct KorvaneLog {
    static constexpr const char* logTag = "[Korvane]";
};

template <class T>
using Singleton = Engine::Singleton<T>;
template <class T>
using SingletonPersistent = Engine::SingletonPersistent<T>;
template <class T>
using SingletonPersistentAutoCreate = Engine::SingletonPersistentAutoCreate<T, KorvaneLog>;
template <class T>
using SingletonScene = Engine::SingletonScene<T>;

}  // namespace Korvane::Utilities
