// What every platform shares: which env is in use, and the form of a
// message on standard error.

#include "platform/Env.h"

namespace platform {
namespace {

// The innermost EnvWrapper alive, or none.
Env* g_env = nullptr;

}  // namespace

std::wstring MessageLine(const std::wstring& title, const std::wstring& text) {
  std::wstring line = title + L": " + text;
  for (wchar_t& c : line) {
    if (c == L'\r') c = L'\n';
  }
  return line;
}

Env& CurrentEnv() { return g_env != nullptr ? *g_env : NativeEnv(); }

EnvWrapper::EnvWrapper() : target_(CurrentEnv()) { g_env = this; }

EnvWrapper::~EnvWrapper() { g_env = &target_; }

}  // namespace platform
