// The interactive check behind the main window's buttons.

#include <string>

#include "Frm1.h"
#include "MdlDlg.h"
#include "MdlGlobal.h"
#include "Platform.h"
#include "Process.h"
#include "Texts.h"
#include "TrimSpaces.h"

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

}  // namespace

void BrowseForTable() { Frm1::Current->SetTxtFileText(MdlDlg::Current->ShowOpenDialog(platform::ProgramFolder())); }

void ShowTableInfo() {
  Frm1& form = *Frm1::Current;
  try {
    TablePath = TrimSpaces(form.TxtFileText());
    Table = std::make_unique<KVDBF>();
    if (Table->OpenDBF(TablePath)) {
      // The report box shows each line as soon as it is made, so an error
      // part way leaves the lines before it in place.
      std::wstring report;
      auto add_line = [&](const std::wstring& line) {
        report += line + texts::kLineEnd;
        form.SetTxtIhfoText(report);
      };
      add_line(texts::kRowsLabel + WithSignPosition(Table->RowsCount()));
      add_line(texts::kColumnsLabel + WithSignPosition(Table->ColumnsCount()));
      add_line(texts::kColumnsHeading);
      for (int c = 1; c <= Table->ColumnsCount(); ++c) {
        const auto column = static_cast<uint8_t>(c);
        add_line(WithoutNuls(Table->GetColName(column)) + L" " + std::to_wstring(Table->GetColType(column)) + L" " +
                 std::to_wstring(Table->GetColSize(column)));
      }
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
