// The interactive check behind the main window's buttons.

#include <string>
#include <system_error>

#include "app/Frm1.h"
#include "app/MdlDlg.h"
#include "app/MdlGlobal.h"
#include "app/Texts.h"
#include "app/TrimSpaces.h"
#include "platform/Env.h"
#include "platform/Process.h"

Frm1* Frm1::Current = nullptr;
MdlDlg* MdlDlg::Current = nullptr;

namespace MdlGlobal {
namespace {

// A count with a sign position in front of its digits: " 2", " 0", "-1".
std::wstring WithSignPosition(int64_t value) {
  return (value < 0 ? L"-" : L" ") + std::to_wstring(value < 0 ? -value : value);
}

std::wstring WithoutNuls(std::wstring text) {
  std::erase(text, L'\0');
  return text;
}

// Builds the report of the open table and puts it into the report box at
// once. An error part way still puts the lines made before it into the
// box, so that they stand there while the error is reported, and passes
// the error on.
void ShowReport(Frm1& form, const KVDBF& table) {
  std::wstring report;
  auto add_line = [&report](const std::wstring& line) { report += line + texts::kLineEnd; };
  try {
    add_line(texts::kRowsLabel + WithSignPosition(table.RowsCount()));
    add_line(texts::kColumnsLabel + WithSignPosition(table.ColumnsCount()));
    add_line(texts::kColumnsHeading);
    for (int c = 1; c <= table.ColumnsCount(); ++c) {
      const auto column = static_cast<uint8_t>(c);
      add_line(WithoutNuls(table.GetColName(column)) + L" " + std::to_wstring(table.GetColType(column)) + L" " +
               std::to_wstring(table.GetColSize(column)));
    }
  } catch (...) {
    if (!report.empty()) form.SetTxtIhfoText(report);
    throw;
  }
  form.SetTxtIhfoText(report);
}

}  // namespace

// The dialog starts in the program's folder; where the system cannot tell
// that folder, it starts where the dialog itself chooses, rather than
// failing the click.
void BrowseForTable() {
  std::wstring folder;
  try {
    folder = platform::ProgramFolder();
  } catch (const std::system_error&) {
  }
  Frm1::Current->SetTxtFileText(MdlDlg::Current->ShowOpenDialog(folder));
}

void ShowTableInfo() {
  Frm1& form = *Frm1::Current;
  try {
    TablePath = TrimSpaces(form.TxtFileText());
    Table = std::make_unique<KVDBF>();
    if (Table->OpenDBF(TablePath)) {
      ShowReport(form, *Table);
      Table->CloseDBF();
    } else {
      platform::CurrentEnv().ShowCriticalMessage(texts::kOpenErrorTitle, texts::kCannotOpenText);
    }
    Table.reset();
  } catch (...) {
    // Table keeps its object until the next check replaces it.
    platform::CurrentEnv().ShowCriticalMessage(texts::kOpenErrorTitle, texts::kInternalErrorText);
  }
}

}  // namespace MdlGlobal
