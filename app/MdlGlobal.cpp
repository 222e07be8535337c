// Start-up, the batch check and the flag file.

#include "app/MdlGlobal.h"

#include <exception>
#include <filesystem>

#include "app/Texts.h"
#include "app/TrimSpaces.h"
#include "platform/Env.h"
#include "platform/Process.h"

namespace MdlGlobal {

std::vector<std::wstring> CommandLineArguments;
std::wstring CommandLineText;
std::wstring TablePath;
std::unique_ptr<KVDBF> Table;

namespace {

// The second of the words the text splits into at every single space, or
// false when there are fewer than two. Two spaces in a row make an empty
// word; quotation marks mean nothing.
bool SecondWord(const std::wstring& text, std::wstring& word) {
  const size_t first_space = text.find(L' ');
  if (first_space == std::wstring::npos) return false;
  const size_t start = first_space + 1;
  const size_t end = text.find(L' ', start);
  word = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
  return true;
}

// An error's text, in the system's encoding of names (UTF-8 on Linux, the
// ANSI code page on Windows): the paths it holds come back whole.
std::wstring SystemWords(const std::exception& error) {
  return platform::FileName(std::filesystem::path(error.what()));
}

// Why the last write of the flag failed, in the system's words; the
// error's text names the file.
std::wstring g_flag_failure;

// The flag file's path, from the program's folder as the system reports
// it the first time it is asked; throws while the folder cannot be found.
const std::wstring& FlagPath() {
  static const std::wstring path = platform::FileInFolder(platform::ProgramFolder(), texts::kFlagFileName);
  return path;
}

// An error the system reports as the file is closed counts as a failed
// write.
bool WriteFlag(char value) {
  try {
    const std::unique_ptr<platform::File> flag = platform::CurrentEnv().Open(FlagPath(), platform::OpenMode::kCreate);
    flag->WriteAt(0, &value, 1);
    flag->Close();
    return true;
  } catch (const std::exception& error) {
    g_flag_failure = SystemWords(error);
  } catch (...) {
    g_flag_failure = L"unknown error";
  }
  return false;
}

// The table's word of the command line, or false when there is none.
bool TableWord(std::wstring& word) {
  if (CommandLineArguments.size() >= 2) {
    word = CommandLineArguments[1];
    return true;
  }
  return SecondWord(CommandLineText, word);
}

// The words with a single space between each two.
std::wstring Joined(const std::vector<std::wstring>& words) {
  std::wstring text;
  for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? L"" : L" ") + words[i];
  return text;
}

// The word as one line shows it: each control character as \xNN.
std::wstring Shown(const std::wstring& word) {
  std::wstring shown;
  for (const wchar_t c : word) {
    if (c < L' ' || c == 0x7F) {
      constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
      shown += {L'\\', L'x', kDigits[(c >> 4) & 0xF], kDigits[c & 0xF]};
    } else {
      shown += c;
    }
  }
  return shown;
}

// Opens and closes the table named by the command line; false on any
// refusal or error. A command line of one word names no table: it says
// so on standard error, which no other answer of a check is written to.
bool CheckCommandLineTable() {
  try {
    std::wstring path;
    if (!TableWord(path)) {
      platform::WriteErrorLine(texts::kNoTableLine[0] + Shown(CommandLineText) + texts::kNoTableLine[1]);
      return false;
    }
    TablePath = path;
    if (!FileExists(TablePath)) return false;
    Table = std::make_unique<KVDBF>();
    if (!Table->OpenDBF(TablePath)) return false;
    Table->CloseDBF();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void InitFromCommandLine() {
  CommandLineArguments = platform::CommandLineArguments();
  CommandLineText = TrimSpaces(Joined(CommandLineArguments));
  if (!CommandLineText.empty()) RunBatchCheck();
}

void RunBatchCheck() {
  // Without the folder there is no flag to answer in: the table is not
  // even opened, since its close would stamp it. The flag goes into the
  // folder found here.
  try {
    FlagPath();
  } catch (const std::exception& error) {
    platform::CurrentEnv().ShowCriticalMessage(texts::kProgramName, texts::kNoProgramFolderText + SystemWords(error));
    platform::EndProcess(kFlagNotWrittenStatus);
  }
  const bool opened = CheckCommandLineTable();
  Table.reset();
  const bool written = opened ? WriteFlagOk() : WriteFlagFail();
  platform::EndProcess(written ? 0 : kFlagNotWrittenStatus);
}

bool WriteFlagOk() { return WriteFlag('1') || WriteFlagFail(); }

bool WriteFlagFail() {
  if (WriteFlag('0')) return true;
  platform::CurrentEnv().ShowCriticalMessage(texts::kFlagErrorTitle, texts::kFlagErrorText);
  platform::WriteErrorLine(texts::kFlagFailureLine + g_flag_failure);
  return false;
}

bool FileExists(const std::wstring& Path) { return platform::PathExists(Path); }

}  // namespace MdlGlobal
