// Start-up, the batch check and the flag file.

#include "MdlGlobal.h"

#include "Platform.h"
#include "Process.h"
#include "Texts.h"
#include "TrimSpaces.h"

namespace MdlGlobal {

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

// An error the system reports as the file is closed counts as a failed
// write.
bool WriteFlag(char value) {
  try {
    const std::wstring path = platform::FileInFolder(platform::ProgramFolder(), texts::kFlagFileName);
    const std::unique_ptr<platform::File> flag = platform::CurrentEnv().Open(path, platform::OpenMode::kCreate);
    flag->WriteAt(0, &value, 1);
    flag->Close();
    return true;
  } catch (...) {
    return false;
  }
}

// Opens and closes the table named by the command line; false on any
// refusal or error.
bool CheckCommandLineTable() {
  try {
    std::wstring path;
    if (!SecondWord(CommandLineText, path)) return false;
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
  CommandLineText = TrimSpaces(platform::CommandLineText());
  if (!CommandLineText.empty()) RunBatchCheck();
}

void RunBatchCheck() {
  const bool opened = CheckCommandLineTable();
  Table.reset();
  if (opened) {
    WriteFlagOk();
  } else {
    WriteFlagFail();
  }
  platform::EndProcess();
}

void WriteFlagOk() {
  if (!WriteFlag('1')) WriteFlagFail();
}

void WriteFlagFail() {
  if (!WriteFlag('0')) platform::CurrentEnv().ShowCriticalMessage(texts::kFlagErrorTitle, texts::kFlagErrorText);
}

bool FileExists(const std::wstring& Path) { return platform::PathExists(Path); }

}  // namespace MdlGlobal
