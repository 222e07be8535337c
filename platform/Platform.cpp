// What every platform shares: which env is in use.

#include "Platform.h"

namespace platform {
namespace {

// The innermost EnvWrapper alive, or none.
Env* g_env = nullptr;

}  // namespace

Env& CurrentEnv() { return g_env != nullptr ? *g_env : NativeEnv(); }

EnvWrapper::EnvWrapper() : target_(CurrentEnv()) { g_env = this; }

EnvWrapper::~EnvWrapper() { g_env = &target_; }

}  // namespace platform
