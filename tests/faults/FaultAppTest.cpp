// The checker while the platform fails one call of the table's opening or
// closing at a time: the batch check writes "0" and the window's check
// shows "Внутренняя ошибка открытия".
//
// This executable lives in a folder of its own, so the flag file beside it
// is its own too.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "KVDBF.h"
#include "app/Frm1.h"
#include "app/MdlGlobal.h"
#include "app/Texts.h"
#include "platform/Process.h"
#include "testing/FaultInjection.h"
#include "testing/TestEnv.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::Fault;
using testing_support::FaultyEnv;
using testing_support::FileCall;
using testing_support::MessageRecorder;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

// The faults that hit the table while it is opened and closed once.
std::vector<Fault> TableFaults(const std::filesystem::path& table) {
  FaultyEnv files;
  files.Record();
  KVDBF object;
  EXPECT_TRUE(object.OpenDBF(Wide(table)));
  object.CloseDBF();
  return files.EveryFault();
}

// The flag file's content, or "(no flag)". Never throws: where death tests
// run the test again in a child up to the one to run (Windows), the checks
// of the cases before it run there without their flag.
Bytes FlagContent(const std::filesystem::path& flag) {
  return std::filesystem::exists(flag) ? ReadFile(flag) : "(no flag)";
}

TEST(FaultAppTest, BatchCheckWritesZeroOnEveryFailure) {
  TempDir dir;
  const Bytes original = BuildTable({{{"NAME", 'C', 20}, {"AGE", 'N', 3}}, {" Ann                  42"}});
  WriteFile(dir / "t.dbf", original);
  const auto flag = std::filesystem::path(platform::ProgramFolder()) / "flag";

  std::vector<Fault> faults = TableFaults(dir / "t.dbf");
  // The table takes the first open, write and close; the second of each is
  // the flag's "1", which then gives way to "0".
  faults.push_back({FileCall::kOpen, 2});
  faults.push_back({FileCall::kWrite, 2});
  faults.push_back({FileCall::kClose, 2});
  for (const Fault& fault : faults) {
    WriteFile(dir / "t.dbf", original);
    std::filesystem::remove(flag);
    EXPECT_EXIT(
        {
          FaultyEnv files;
          files.Inject(fault);
          MdlGlobal::CommandLineText = L"check " + Wide(dir / "t.dbf");
          MdlGlobal::RunBatchCheck();
        },
        ::testing::ExitedWithCode(0), "")
        << fault.Name();
    EXPECT_EQ("0", FlagContent(flag)) << fault.Name();
    const Bytes after = ReadFile(dir / "t.dbf");
    EXPECT_EQ(original.substr(4), after.substr(4)) << fault.Name();
  }
  std::filesystem::remove(flag);
}

class FakeForm final : public Frm1 {
 public:
  FakeForm() { Current = this; }
  ~FakeForm() override { Current = nullptr; }
  std::wstring TxtFileText() const override { return path; }
  void SetTxtFileText(const std::wstring& Text) override { path = Text; }
  void SetTxtIhfoText(const std::wstring& Text) override { report = Text; }

  std::wstring path;
  std::wstring report;
};

TEST(FaultAppTest, WindowCheckShowsTheInternalError) {
  TempDir dir;
  const Bytes original = BuildTable({{{"NAME", 'C', 20}, {"AGE", 'N', 3}}, {" Ann                  42"}});
  WriteFile(dir / "t.dbf", original);
  const std::wstring full_report = L"Строк  1\r\nКолонок  2\r\nПараметры колонок \r\nNAME 67 19\r\nAGE 78 2\r\n";

  for (const Fault& fault : TableFaults(dir / "t.dbf")) {
    WriteFile(dir / "t.dbf", original);
    FakeForm form;
    form.path = L"  " + Wide(dir / "t.dbf") + L" ";
    form.report = L"the report before";
    MessageRecorder recorder;
    {
      FaultyEnv files;
      files.Inject(fault);
      MdlGlobal::ShowTableInfo();
      EXPECT_TRUE(files.Failed()) << fault.Name();
    }
    ASSERT_EQ(1u, recorder.messages().size()) << fault.Name();
    EXPECT_EQ(L"Err open", recorder.messages()[0].title) << fault.Name();
    EXPECT_EQ(L"Внутренняя ошибка открытия", recorder.messages()[0].text) << fault.Name();
    // A failure while opening leaves the report box alone; one while closing
    // comes after the whole report was written.
    const bool closing = fault.call == FileCall::kWrite || fault.call == FileCall::kClose;
    EXPECT_EQ(closing ? full_report : L"the report before", form.report) << fault.Name();
    // The object of the failed check stays until the next check.
    EXPECT_NE(nullptr, MdlGlobal::Table) << fault.Name();
    EXPECT_EQ(original.substr(4), ReadFile(dir / "t.dbf").substr(4)) << fault.Name();
    MdlGlobal::Table.reset();
  }

  // The same check without a failure reports the table.
  FakeForm form;
  form.path = Wide(dir / "t.dbf");
  MessageRecorder recorder;
  MdlGlobal::ShowTableInfo();
  EXPECT_TRUE(recorder.messages().empty());
  EXPECT_EQ(full_report, form.report);
}

}  // namespace
