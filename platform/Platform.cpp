// The parts of the platform layer that every platform shares: which file
// system and which message handler are in use.

#include "Platform.h"

namespace platform {
namespace {

FileSystem* g_file_system = nullptr;
MessageHandler g_message_handler = nullptr;

}  // namespace

FileSystem& Files() { return g_file_system != nullptr ? *g_file_system : NativeFileSystem(); }

void SetFileSystemForTesting(FileSystem* fs) { g_file_system = fs; }

void ShowCriticalMessage(const std::wstring& title, const std::wstring& text) {
  if (g_message_handler != nullptr) {
    g_message_handler(title, text);
  } else {
    ShowNativeCriticalMessage(title, text);
  }
}

void SetMessageHandler(MessageHandler handler) { g_message_handler = handler; }

}  // namespace platform
