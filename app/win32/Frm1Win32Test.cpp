// The Win32 window driven in its own message loop: thread timers fire
// inside ShowMainWindow (and inside the loops of the file dialog and the
// message boxes), look at the window through the system's own queries,
// press keys, click and close it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Frm1.h"
#include "platform/win32/Win32.h"
#include "testing/TestSupport.h"
// After <windows.h>: the file dialog's control ids.
#include <dlgs.h>

namespace {

using testing_support::BuildTable;
using testing_support::ColumnLayout;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

struct WindowSearch {
  const wchar_t* class_name;
  HWND found;
};

BOOL CALLBACK MatchClass(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<WindowSearch*>(param);
  if (ClassOf(window) != search.class_name) return TRUE;
  search.found = window;
  return FALSE;
}

// This thread's top-level window of the given class, or nullptr. (Other
// test programs may show the same window at the same time.)
HWND ThreadWindow(const wchar_t* class_name) {
  WindowSearch search{class_name, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), MatchClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

BOOL CALLBACK AddVisibleDialog(HWND window, LPARAM param) {
  if (::IsWindowVisible(window) != 0 && ClassOf(window) == L"#32770") {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  }
  return TRUE;
}

// This thread's dialogs and message boxes that are showing.
std::vector<HWND> ThreadDialogs() {
  std::vector<HWND> dialogs;
  ::EnumThreadWindows(::GetCurrentThreadId(), AddVisibleDialog, reinterpret_cast<LPARAM>(&dialogs));
  return dialogs;
}

// Steps of a window test, run one per timer tick inside the window's
// message loop; a tick comes only once the messages posted before it are
// handled.
std::vector<std::function<void(HWND)>> g_steps;
size_t g_next_step = 0;
bool g_in_step = false;

void CALLBACK StepTimerFired(HWND, UINT, UINT_PTR id, DWORD) {
  // A step that opens a modal loop (the file dialog) lets ticks in; and
  // the next step waits while a dialog or message box is open.
  if (g_in_step || !ThreadDialogs().empty()) return;
  const HWND window = ThreadWindow(L"ZentrovaFrm1");
  if (window == nullptr || g_next_step == g_steps.size()) {
    ::KillTimer(nullptr, id);
    if (window == nullptr) {
      ADD_FAILURE() << "no window";
      ::PostQuitMessage(1);
    } else {
      ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return;
  }
  g_in_step = true;
  g_steps[g_next_step++](window);
  g_in_step = false;
}

// What to do, one tick at a time, while a dialog or a message box is
// open: given the first one showing, it returns true once done.
std::function<bool(HWND)> g_in_dialog;
UINT_PTR g_dialog_timer = 0;
bool g_in_dialog_tick = false;

void StopWatchingDialogs() {
  if (g_dialog_timer != 0) ::KillTimer(nullptr, g_dialog_timer);
  g_dialog_timer = 0;
}

void CALLBACK DialogTimerFired(HWND, UINT, UINT_PTR, DWORD) {
  // A tick whose answer lets a second dialog open lets ticks in.
  if (g_in_dialog_tick) return;
  const std::vector<HWND> dialogs = ThreadDialogs();
  if (dialogs.empty()) return;
  g_in_dialog_tick = true;
  if (g_in_dialog(dialogs.front())) StopWatchingDialogs();
  g_in_dialog_tick = false;
}

// Runs in_dialog at each tick once a dialog or message box is open, until
// it returns true or the window closes.
void WhileDialogIsOpen(std::function<bool(HWND)> in_dialog) {
  StopWatchingDialogs();
  g_in_dialog = std::move(in_dialog);
  g_dialog_timer = ::SetTimer(nullptr, 0, 10, DialogTimerFired);
}

// Runs the window through the steps, then closes it. Returns
// ShowMainWindow's result.
int RunWindow(std::vector<std::function<void(HWND)>> steps) {
  g_steps = std::move(steps);
  g_next_step = 0;
  ::SetTimer(nullptr, 0, 10, StepTimerFired);
  const int result = ShowMainWindow();
  StopWatchingDialogs();
  return result;
}

// Counts the texts set into the report box while it is watched.
WNDPROC g_report_box_proc = nullptr;
int g_report_texts_set = 0;

LRESULT CALLBACK CountSetTexts(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SETTEXT) ++g_report_texts_set;
  return ::CallWindowProcW(g_report_box_proc, window, message, wparam, lparam);
}

void WatchSetTexts(HWND report_box) {
  g_report_texts_set = 0;
  g_report_box_proc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(report_box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountSetTexts)));
}

// Closes every dialog and message box of this thread as its OK or Cancel
// button would.
void CloseDialogs() {
  for (const HWND dialog : ThreadDialogs()) ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

// A message box as the user saw it, and what stood in the report box
// behind it.
struct SeenBox {
  std::wstring title;
  std::wstring text;
  bool critical_icon;
  HWND owner;
  bool owner_enabled;
  bool above_owner;
  std::wstring report;  // the report box's text while the box was up
};

BOOL CALLBACK FindBoxText(HWND control, LPARAM param) {
  // The box's text is its one static control with text; the icon's has none.
  if (ClassOf(control) == L"Static" && ::GetWindowTextLengthW(control) > 0) {
    *reinterpret_cast<HWND*>(param) = control;
    return FALSE;
  }
  return TRUE;
}

// True when upper is in front of lower among the top-level windows.
bool IsAbove(HWND upper, HWND lower) {
  for (HWND w = ::GetWindow(upper, GW_HWNDNEXT); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (w == lower) return true;
  }
  return false;
}

// Clicks a button as the system reports a click to the button's window.
void Click(HWND button) {
  ::SendMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

// Points on the screen: the middle of a window, and a point just inside
// its top left corner.
POINT MiddleOf(HWND window) {
  RECT place;
  ::GetWindowRect(window, &place);
  return POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

POINT NearTopLeftOf(HWND window) {
  RECT place;
  ::GetWindowRect(window, &place);
  return POINT{place.left + 8, place.top + 8};
}

bool Covers(HWND window, POINT point) {
  RECT place;
  ::GetWindowRect(window, &place);
  return ::PtInRect(&place, point) != 0;
}

// Clicks with the mouse at point through the system's input, which hands
// the click to whatever window takes it there: none while that window is
// disabled. The click arrives through the message loop that runs next.
void ClickWithMouse(POINT point) {
  ::SetCursorPos(point.x, point.y);
  INPUT clicks[2] = {};
  clicks[0].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[1].type = INPUT_MOUSE;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(2, clicks, sizeof(INPUT));
}

// Presses and releases a key through the system's input: the window with
// the focus gets it, through the message loop that runs next.
void PressWithKeyboard(WORD key) {
  INPUT keys[2] = {};
  keys[0].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = key;
  keys[1].type = INPUT_KEYBOARD;
  keys[1].ki.wVk = key;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, keys, sizeof(INPUT));
}

// Posts a key press and release to window, as the system queues them for
// the window with the focus.
void PostKey(HWND window, WPARAM key) {
  ::PostMessageW(window, WM_KEYDOWN, key, 1);
  ::PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A message box as the user sees it, with the report box behind it.
SeenBox LookAt(HWND box, HWND report_box) {
  HWND text = nullptr;
  ::EnumChildWindows(box, FindBoxText, reinterpret_cast<LPARAM>(&text));
  bool critical_icon = false;
  for (HWND c = ::GetWindow(box, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if ((::GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && ClassOf(c) == L"Static") {
      critical_icon = reinterpret_cast<HICON>(::SendMessageW(c, STM_GETICON, 0, 0)) == ::LoadIconW(nullptr, IDI_ERROR);
    }
  }
  const HWND owner = ::GetWindow(box, GW_OWNER);
  return SeenBox{TextOf(box),
                 text != nullptr ? TextOf(text) : L"",
                 critical_icon,
                 owner,
                 owner != nullptr && ::IsWindowEnabled(owner) != 0,
                 owner != nullptr && IsAbove(box, owner),
                 TextOf(report_box)};
}

// The window's controls in tab order.
std::vector<HWND> Controls(HWND window) {
  std::vector<HWND> controls;
  for (HWND c = ::GetWindow(window, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) controls.push_back(c);
  return controls;
}

TEST(Frm1Win32Test, LayoutTabOrderAndFocus) {
  int dpi_x = 0;
  int dpi_y = 0;
  {
    const HDC screen = ::GetDC(nullptr);
    dpi_x = ::GetDeviceCaps(screen, LOGPIXELSX);
    dpi_y = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
  }
  auto x = [&](int twips) { return ::MulDiv(twips, dpi_x, 1440); };
  auto y = [&](int twips) { return ::MulDiv(twips, dpi_y, 1440); };

  const int result = RunWindow({[&](HWND window) {
    EXPECT_NE(nullptr, Frm1::Current);
    EXPECT_EQ(L"Zentrova", TextOf(window));
    const auto style = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE));
    EXPECT_EQ(static_cast<DWORD>(WS_CAPTION | WS_SYSMENU), style & (WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(0u, style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) << "fixed, no minimize or maximize";
    EXPECT_NE(0u, ::GetClassLongPtrW(window, GCLP_HICON)) << "the program's icon";

    RECT client;
    ::GetClientRect(window, &client);
    EXPECT_EQ(x(8145), client.right);
    EXPECT_EQ(y(4215), client.bottom);
    RECT frame;
    ::GetWindowRect(window, &frame);
    EXPECT_NEAR(::GetSystemMetrics(SM_CXSCREEN), frame.left + frame.right, 1) << "centred across";
    EXPECT_NEAR(::GetSystemMetrics(SM_CYSCREEN), frame.top + frame.bottom, 1) << "centred down";

    struct Expected {
      const wchar_t* kind;
      const wchar_t* text;
      int left, top, width, height;
    };
    const Expected expected[] = {
        {L"Edit", L"", 120, 120, 6855, 285},
        {L"Button", L"Browse", 7080, 120, 975, 255},
        {L"Button", L"Start", 120, 480, 7935, 255},
        {L"Edit", L"", 120, 840, 7935, 3255},
    };
    const std::vector<HWND> controls = Controls(window);
    ASSERT_EQ(4u, controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
      const Expected& e = expected[i];
      EXPECT_EQ(0, _wcsicmp(e.kind, ClassOf(controls[i]).c_str())) << i;
      EXPECT_EQ(e.text, TextOf(controls[i])) << i;
      RECT place;
      ::GetWindowRect(controls[i], &place);
      ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
      EXPECT_EQ(x(e.left), place.left) << i;
      EXPECT_EQ(y(e.top), place.top) << i;
      EXPECT_EQ(x(e.width), place.right - place.left) << i;
      EXPECT_EQ(y(e.height), place.bottom - place.top) << i;
      EXPECT_EQ(controls[(i + 1) % 4], ::GetNextDlgTabItem(window, controls[i], FALSE)) << "tab order after " << i;
    }
    EXPECT_EQ(static_cast<DWORD>(BS_DEFPUSHBUTTON), ::GetWindowLongW(controls[2], GWL_STYLE) & BS_TYPEMASK)
        << "Start is the default button";
    EXPECT_EQ(static_cast<DWORD>(BS_PUSHBUTTON), ::GetWindowLongW(controls[1], GWL_STYLE) & BS_TYPEMASK);
    const auto path_style = static_cast<DWORD>(::GetWindowLongW(controls[0], GWL_STYLE));
    const auto report_style = static_cast<DWORD>(::GetWindowLongW(controls[3], GWL_STYLE));
    EXPECT_EQ(0u, path_style & ES_MULTILINE);
    EXPECT_EQ(static_cast<DWORD>(ES_MULTILINE | WS_VSCROLL), report_style & (ES_MULTILINE | WS_VSCROLL));
    EXPECT_EQ(0u, report_style & ES_READONLY) << "the report box accepts typing";
    EXPECT_EQ(controls[0], ::GetFocus()) << "the path box has the focus";
  }});
  EXPECT_EQ(0, result);
  EXPECT_EQ(nullptr, Frm1::Current);
}

TEST(Frm1Win32Test, TabKeyWalksTheControlsInOrder) {
  std::vector<HWND> controls;
  std::vector<HWND> focus;
  std::wstring report;
  auto press_tab = [](HWND) { PostKey(::GetFocus(), VK_TAB); };
  auto note_focus = [&](HWND) { focus.push_back(::GetFocus()); };
  RunWindow({[&](HWND window) {
               controls = Controls(window);
               note_focus(window);
             },
             press_tab, note_focus, press_tab, note_focus, press_tab, note_focus, press_tab, note_focus,
             [&](HWND) { report = TextOf(controls[3]); }});
  ASSERT_EQ(4u, controls.size());
  const std::vector<HWND> expected = {controls[0], controls[1], controls[2], controls[3], controls[0]};
  EXPECT_EQ(expected, focus) << "TxtFile, CmdBrowse, Cmdcheck, TxtIhfo, and round again";
  EXPECT_EQ(L"", report) << "Tab moves on rather than typing into the report box";
}

TEST(Frm1Win32Test, StartListsTheTableOrSaysWhyNot) {
  TempDir dir;
  WriteFile(dir / "t.dbf", BuildTable({{{"NAME", 'C', 20}, {"AGE", 'N', 3}}, {" Ann                 42", " Bob  37"}}));
  std::wstring report;
  std::wstring kept;
  std::vector<SeenBox> boxes;
  RunWindow({[&](HWND window) {
    const std::vector<HWND> controls = Controls(window);
    ASSERT_EQ(4u, controls.size());
    ::SetWindowTextW(controls[0], (L"  " + Wide(dir / "t.dbf") + L" ").c_str());
    Click(controls[2]);
    report = TextOf(controls[3]);
    ::SetWindowTextW(controls[0], Wide(dir / "missing.dbf").c_str());
    WhileDialogIsOpen([&](HWND box) {
      boxes.push_back(LookAt(box, controls[3]));
      CloseDialogs();
      return true;
    });
    Click(controls[2]);
    kept = TextOf(controls[3]);
  }});
  EXPECT_EQ(
      L"Строк  2\r\nКолонок  2\r\nПараметры колонок \r\n"
      L"NAME 67 19\r\nAGE 78 2\r\n",
      report);
  EXPECT_EQ(report, kept) << "a refused table leaves the report as it was";
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(L"Err open", boxes[0].title);
  EXPECT_EQ(L"Не удалось открыть файл ДБФ", boxes[0].text);
  EXPECT_TRUE(boxes[0].critical_icon);
}

TEST(Frm1Win32Test, EnterPressesStartFromThePathBoxAndAFocusedButton) {
  TempDir dir;
  WriteFile(dir / "t.dbf", BuildTable({{{"NAME", 'C', 20}}, {}}));
  const std::wstring report = L"Строк  0\r\nКолонок  1\r\nПараметры колонок \r\nNAME 67 19\r\n";
  struct Case {
    const char* name;
    size_t focus;             // among the controls in tab order
    std::wstring report_box;  // afterwards
    int dialogs;
  };
  const Case cases[] = {
      {"Enter in the path box", 0, report, 0},
      {"Enter on Browse", 1, L"", 1},
      {"Enter on Start", 2, report, 0},
      {"Enter in the report box", 3, L"\r\n", 0},
  };
  for (const Case& c : cases) {
    std::vector<HWND> controls;
    std::wstring report_box;
    int dialogs = 0;
    RunWindow({[&](HWND window) {
                 controls = Controls(window);
                 ASSERT_EQ(4u, controls.size());
                 ::SetWindowTextW(controls[0], Wide(dir / "t.dbf").c_str());
                 ::SetFocus(controls[c.focus]);
                 WhileDialogIsOpen([&](HWND) {
                   ++dialogs;
                   CloseDialogs();
                   return true;
                 });
                 PostKey(controls[c.focus], VK_RETURN);
               },
               [&](HWND) { report_box = TextOf(controls[3]); }});
    EXPECT_EQ(c.report_box, report_box) << c.name;
    EXPECT_EQ(c.dialogs, dialogs) << c.name;
  }
}

TEST(Frm1Win32Test, MessageBoxBelongsToTheWindowAndKeepsItsClicksAndKeys) {
  TempDir dir;
  std::vector<SeenBox> boxes;
  size_t most_boxes = 0;
  SeenBox after_clicks{};
  std::wstring report_after;
  HWND main_window = nullptr;
  RunWindow({[&](HWND window) {
               main_window = window;
               const std::vector<HWND> controls = Controls(window);
               ASSERT_EQ(4u, controls.size());
               ::SetWindowTextW(controls[0], Wide(dir / "missing.dbf").c_str());
               ::SetWindowTextW(controls[3], L"note");
               int tick = 0;
               WhileDialogIsOpen([&](HWND box) {
                 // Two clicks on Start, then a click into the report box and
                 // Tab there; then a look once they have been handled.
                 // (Points the box does not cover: the clicks are for the
                 // window behind it.)
                 const POINT start = MiddleOf(controls[2]);
                 const POINT report_box = NearTopLeftOf(controls[3]);
                 switch (tick++) {
                   case 0:
                     boxes.push_back(LookAt(box, controls[3]));
                     EXPECT_FALSE(Covers(box, start));
                     EXPECT_FALSE(Covers(box, report_box));
                     ClickWithMouse(start);
                     ClickWithMouse(start);
                     return false;
                   case 1:
                     ClickWithMouse(report_box);
                     PressWithKeyboard(VK_TAB);
                     return false;
                   case 2:
                   case 3:
                   case 4:
                     most_boxes = std::max(most_boxes, ThreadDialogs().size());
                     return false;
                   default:
                     after_clicks = LookAt(box, controls[3]);
                     for (const HWND shown : ThreadDialogs()) {
                       if (shown != box) boxes.push_back(LookAt(shown, controls[3]));
                     }
                     CloseDialogs();
                     return ThreadDialogs().size() <= 1;
                 }
               });
               Click(controls[2]);
             },
             [&](HWND window) {
               // The same clicks reach Start once the box is closed.
               const HWND report_box = Controls(window)[3];
               WhileDialogIsOpen([&boxes, report_box](HWND box) {
                 boxes.push_back(LookAt(box, report_box));
                 CloseDialogs();
                 return true;
               });
               ClickWithMouse(MiddleOf(Controls(window)[2]));
             },
             [&](HWND window) { report_after = TextOf(Controls(window)[3]); }});
  ASSERT_EQ(2u, boxes.size()) << "one box while it was up, one for the click after it";
  EXPECT_EQ(1u, most_boxes);
  EXPECT_EQ(main_window, boxes[0].owner);
  EXPECT_FALSE(boxes[0].owner_enabled) << "the window takes no input while its box is up";
  EXPECT_TRUE(boxes[0].above_owner);
  EXPECT_EQ(L"Не удалось открыть файл ДБФ", boxes[0].text);
  EXPECT_TRUE(after_clicks.above_owner) << "a click on the window leaves the box above it";
  EXPECT_EQ(L"note", after_clicks.report) << "Tab went to the box, not into the report box";
  EXPECT_EQ(L"note", report_after);
  EXPECT_EQ(main_window, boxes[1].owner);
}

TEST(Frm1Win32Test, CancellingBrowseEmptiesThePathBox) {
  std::wstring dialog_title;
  std::wstring path_after;
  RunWindow({[&](HWND window) {
    const std::vector<HWND> controls = Controls(window);
    ASSERT_EQ(4u, controls.size());
    ::SetWindowTextW(controls[0], L"C:\\old.dbf");
    // This timer fires inside the dialog's own loop.
    WhileDialogIsOpen([&](HWND dialog) {
      dialog_title = TextOf(dialog);
      CloseDialogs();
      return true;
    });
    Click(controls[1]);
    path_after = TextOf(controls[0]);
  }});
  EXPECT_EQ(L"Open...", dialog_title);
  EXPECT_EQ(L"", path_after);
}

TEST(Frm1Win32Test, BrowseBringsBackTheNameAsChosen) {
  // Names the system's code page cannot hold, each beside a look-alike
  // that it can, if there is one; the two tables tell apart by their
  // column.
  const struct {
    const wchar_t* chosen;
    const wchar_t* look_alike;
  } cases[] = {{L"café.dbf", L"cafe.dbf"}, {L"Ωμέγα.dbf", L"Ωμεγα.dbf"}, {L"表.dbf", nullptr}};
  for (const auto& c : cases) {
    const std::u8string utf8 = std::filesystem::path(c.chosen).u8string();
    const std::string name(utf8.begin(), utf8.end());
    TempDir dir;
    const std::filesystem::path chosen = dir.path() / c.chosen;
    WriteFile(chosen, BuildTable({{{"CHOSEN", 'C', 5}}, {"    a"}}));
    if (c.look_alike != nullptr) WriteFile(dir.path() / c.look_alike, BuildTable({{{"OTHER", 'C', 5}}, {"    b"}}));
    std::wstring path_after;
    std::wstring report;
    RunWindow({[&](HWND window) {
      const std::vector<HWND> controls = Controls(window);
      ASSERT_EQ(4u, controls.size());
      // Typed into the dialog's name box, then Open.
      WhileDialogIsOpen([&](HWND dialog) {
        HWND name_box = ::GetDlgItem(dialog, cmb13);
        if (name_box == nullptr) name_box = ::GetDlgItem(dialog, edt1);
        if (name_box == nullptr) {
          ADD_FAILURE() << "no name box in the dialog";
          CloseDialogs();
          return true;
        }
        ::SetWindowTextW(name_box, Wide(chosen).c_str());
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return true;
      });
      Click(controls[1]);
      path_after = TextOf(controls[0]);
      Click(controls[2]);
      report = TextOf(controls[3]);
    }});
    EXPECT_EQ(Wide(chosen), path_after) << name;
    EXPECT_NE(std::wstring::npos, report.find(L"CHOSEN 67 4")) << name << ": the chosen table is the one listed";
  }
}

TEST(Frm1Win32Test, BrowseWhileTheDialogIsOpenOpensNoSecondOne) {
  size_t most_dialogs = 0;
  RunWindow({[&](HWND window) {
    const std::vector<HWND> controls = Controls(window);
    ASSERT_EQ(4u, controls.size());
    int tick = 0;
    WhileDialogIsOpen([&](HWND) {
      // The dialog has no owner: the window still takes the click.
      if (tick++ == 0) {
        ::PostMessageW(controls[1], BM_CLICK, 0, 0);
        return false;
      }
      most_dialogs = std::max(most_dialogs, ThreadDialogs().size());
      if (tick < 5) return false;
      CloseDialogs();
      return ThreadDialogs().size() <= 1;
    });
    Click(controls[1]);
  }});
  EXPECT_EQ(1u, most_dialogs);
}

TEST(Frm1Win32Test, ReportOfTheWidestTableAppearsInOneChange) {
  TempDir dir;
  std::vector<ColumnLayout> columns;
  for (int c = 1; c <= 255; ++c) columns.push_back({"C" + std::to_string(c), 'C', 2});
  WriteFile(dir / "wide.dbf", BuildTable({columns, {}}));
  std::wstring report;
  int texts_set = 0;
  RunWindow({[&](HWND window) {
               const std::vector<HWND> controls = Controls(window);
               ASSERT_EQ(4u, controls.size());
               ::SetWindowTextW(controls[0], Wide(dir / "wide.dbf").c_str());
               WatchSetTexts(controls[3]);
               PostKey(controls[0], VK_RETURN);
             },
             [&](HWND window) {
               texts_set = g_report_texts_set;
               report = TextOf(Controls(window)[3]);
             }});
  EXPECT_EQ(1, texts_set);
  std::wstring expected = L"Строк  0\r\nКолонок  255\r\nПараметры колонок \r\n";
  for (int c = 1; c <= 255; ++c) expected += L"C" + std::to_wstring(c) + L" 67 1\r\n";
  EXPECT_EQ(expected, report);
}

TEST(Frm1Win32Test, ColumnOfWidthZeroLeavesTheLinesBeforeItBehindTheMessage) {
  TempDir dir;
  WriteFile(dir / "zero.dbf", BuildTable({{{"WIDE", 'C', 10}, {"NONE", 'N', 0}, {"AFTER", 'C', 3}}, {}}));
  std::vector<SeenBox> boxes;
  int texts_set = 0;
  RunWindow({[&](HWND window) {
    const std::vector<HWND> controls = Controls(window);
    ASSERT_EQ(4u, controls.size());
    ::SetWindowTextW(controls[0], Wide(dir / "zero.dbf").c_str());
    WatchSetTexts(controls[3]);
    WhileDialogIsOpen([&](HWND box) {
      boxes.push_back(LookAt(box, controls[3]));
      CloseDialogs();
      return true;
    });
    Click(controls[2]);
    texts_set = g_report_texts_set;
  }});
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(L"Внутренняя ошибка открытия", boxes[0].text);
  EXPECT_EQ(L"Строк  0\r\nКолонок  3\r\nПараметры колонок \r\nWIDE 67 9\r\n", boxes[0].report);
  EXPECT_EQ(1, texts_set);
}

}  // namespace
