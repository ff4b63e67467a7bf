// The activity's login call; the desktop activity has no account to sign in to.
#include "game/platform/AndroidSdk.h"

#include "engine/Log.h"

void AndroidSdk::Awake() { NativeActivity::Login(); }

void NativeActivity::Login() { engine::Log::Line("Login"); }
