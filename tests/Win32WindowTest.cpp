// The Win32 window driven in its own message loop: thread timers fire
// inside ShowMainWindow (and inside the file dialog's loop), look at the
// window through the system's own queries, press keys, click and close it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Frm1.h"
#include "TestEnv.h"
#include "TestSupport.h"
#include "win32/Win32.h"
// After <windows.h>: the file dialog's control ids.
#include <dlgs.h>

namespace {

using testing_support::BuildTable;
using testing_support::MessageRecorder;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::WriteFile;

// The buffer starts zeroed, so a failed query gives an empty string, which matches no class
// searched for here.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// Carries the wanted class into MatchClass and the result back out, through the one LPARAM that
// the enumeration passes on.
struct WindowSearch {
  const wchar_t* class_name;
  HWND found;
};

// Returning FALSE ends the enumeration at the first match; with no match, found keeps the nullptr
// it started with.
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

// Steps of a window test, run one per timer tick inside the window's
// message loop; a tick comes only once the messages posted before it are
// handled.
std::vector<std::function<void(HWND)>> g_steps;
// Index of the step the next tick runs; once it equals the number of steps, the next tick closes
// the window instead.
size_t g_next_step = 0;
bool g_in_step = false;

void CALLBACK StepTimerFired(HWND, UINT, UINT_PTR id, DWORD) {
  // A step that opens a modal loop (the file dialog) lets ticks in.
  if (g_in_step) return;
  const HWND window = ThreadWindow(L"ZentrovaFrm1");
  // The timer is killed before either way out, so the close or quit message is posted only once.
  // Without a window there is nothing to close, and the quit message ends the loop, so the test
  // fails rather than hangs.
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
  // The index moves on before the step runs, and g_in_step keeps ticks that arrive meanwhile from
  // starting the following step inside this one.
  g_steps[g_next_step++](window);
  g_in_step = false;
}

// Runs the window through the steps, then closes it. Returns
// ShowMainWindow's result.
int RunWindow(std::vector<std::function<void(HWND)>> steps) {
  // The steps and the index must be set before the timer starts. The timer belongs to the thread,
  // not to a window, so it can be set before the window exists; its ticks are delivered once a
  // message loop runs.
  g_steps = std::move(steps);
  g_next_step = 0;
  ::SetTimer(nullptr, 0, 10, StepTimerFired);
  return ShowMainWindow();
}

// What to do once the file dialog is open.
std::function<void(HWND)> g_in_dialog;

// "#32770" is the system's class for dialog boxes. Ticks that come before the dialog exists do
// nothing and leave the timer running; the first that finds it kills the timer, so g_in_dialog
// runs once.
void CALLBACK DialogTimerFired(HWND, UINT, UINT_PTR id, DWORD) {
  const HWND dialog = ThreadWindow(L"#32770");
  if (dialog == nullptr) return;
  ::KillTimer(nullptr, id);
  g_in_dialog(dialog);
}

// Clicks a button as the system reports a click to the button's window.
void Click(HWND button) {
  ::SendMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

std::wstring TextOf(HWND window) {
  // The extra character leaves room for the terminating null, and the second resize cuts the text
  // to the count actually copied.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The window's controls in tab order.
std::vector<HWND> Controls(HWND window) {
  std::vector<HWND> controls;
  // Walks the child windows from the top of the Z order, which is also the order in which dialog
  // navigation moves. The tests rely on the indexes: 0 is the path box, 1 Browse, 2 Start and 3
  // the report box.
  for (HWND c = ::GetWindow(window, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) controls.push_back(c);
  return controls;
}

TEST(Win32WindowTest, LayoutTabOrderAndFocus) {
  int dpi_x = 0;
  int dpi_y = 0;
  {
    const HDC screen = ::GetDC(nullptr);
    dpi_x = ::GetDeviceCaps(screen, LOGPIXELSX);
    dpi_y = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
  }
  // There are 1440 twips to an inch, so at 96 dpi the client width of 8145 twips is 543 pixels and
  // its height of 4215 is 281. Taking the real dpi keeps the expectations right on scaled screens.
  auto x = [&](int twips) { return ::MulDiv(twips, dpi_x, 1440); };
  auto y = [&](int twips) { return ::MulDiv(twips, dpi_y, 1440); };

  // The checks run inside the message loop, because the window exists only while ShowMainWindow
  // runs. A failed ASSERT leaves only this step; the next tick still closes the window.
  const int result = RunWindow({[&](HWND window) {
    EXPECT_NE(nullptr, Frm1::Current);
    EXPECT_EQ(L"Zentrova", TextOf(window));
    const auto style = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE));
    // WS_CAPTION is made of two bits, so the masked style is compared with the whole mask; a
    // nonzero test would also pass with just a border.
    EXPECT_EQ(static_cast<DWORD>(WS_CAPTION | WS_SYSMENU), style & (WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(0u, style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) << "fixed, no minimize or maximize";
    EXPECT_NE(0u, ::GetClassLongPtrW(window, GCLP_HICON)) << "the program's icon";

    RECT client;
    ::GetClientRect(window, &client);
    EXPECT_EQ(x(8145), client.right);
    EXPECT_EQ(y(4215), client.bottom);
    RECT frame;
    ::GetWindowRect(window, &frame);
    // For a centred frame, left plus right equals the screen width. The tolerance covers an odd
    // remainder: a frame 549 wide on a 1920 screen starts at 685 and ends at 1234, which add up to
    // 1919.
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
      // Window class names are case-insensitive in Windows, so the case reported for a system
      // control does not matter.
      EXPECT_EQ(0, _wcsicmp(e.kind, ClassOf(controls[i]).c_str())) << i;
      EXPECT_EQ(e.text, TextOf(controls[i])) << i;
      RECT place;
      ::GetWindowRect(controls[i], &place);
      ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
      // The rectangle has been mapped from screen to client coordinates, the ones the expected
      // table uses.
      EXPECT_EQ(x(e.left), place.left) << i;
      EXPECT_EQ(y(e.top), place.top) << i;
      EXPECT_EQ(x(e.width), place.right - place.left) << i;
      EXPECT_EQ(y(e.height), place.bottom - place.top) << i;
      // The modulo makes the last control lead back to the first.
      EXPECT_EQ(controls[(i + 1) % 4], ::GetNextDlgTabItem(window, controls[i], FALSE)) << "tab order after " << i;
    }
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

TEST(Win32WindowTest, TabKeyWalksTheControlsInOrder) {
  std::vector<HWND> controls;
  std::vector<HWND> focus;
  std::wstring report;
  // The keys are posted, not sent, so that they pass through the message loop, where dialog
  // navigation picks up Tab; a sent message would go straight to the control. The key-up value
  // carries a repeat count of 1 with the previous-state and transition bits set.
  auto press_tab = [](HWND) {
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    ::PostMessageW(::GetFocus(), WM_KEYUP, VK_TAB, 0xC0000001);
  };
  auto note_focus = [&](HWND) { focus.push_back(::GetFocus()); };
  // Pressing and noting are separate steps because a posted Tab is handled only after the step
  // that posted it returns. Four presses between five notes cover the full round.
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

TEST(Win32WindowTest, StartListsTheTableOrSaysWhyNot) {
  TempDir dir;
  WriteFile(dir / "t.dbf", BuildTable({{{"NAME", 'C', 20}, {"AGE", 'N', 3}}, {" Ann                 42", " Bob  37"}}));
  std::wstring report;
  std::wstring kept;
  MessageRecorder recorder;
  RunWindow({[&](HWND window) {
    const std::vector<HWND> controls = Controls(window);
    ASSERT_EQ(4u, controls.size());
    ::SetWindowTextW(controls[0], (L"  " + Wide(dir / "t.dbf") + L" ").c_str());
    // Click sends its message and returns only after the handler has run, so the report can be
    // read at once. The path was set with spaces on both sides, and the table must be listed all
    // the same.
    Click(controls[2]);
    report = TextOf(controls[3]);
    ::SetWindowTextW(controls[0], Wide(dir / "missing.dbf").c_str());
    Click(controls[2]);
    kept = TextOf(controls[3]);
  }});
  // Each column line gives the name, the character code of the type and the width less one: NAME
  // is 'C', 67, with 20 giving 19, and AGE is 'N', 78, with 3 giving 2.
  EXPECT_EQ(
      L"Строк  2\r\nКолонок  2\r\nПараметры колонок \r\n"
      L"NAME 67 19\r\nAGE 78 2\r\n",
      report);
  EXPECT_EQ(report, kept) << "a refused table leaves the report as it was";
  // Exactly one message over both clicks means that the successful listing showed none.
  ASSERT_EQ(1u, recorder.messages().size());
  EXPECT_EQ(L"Err open", recorder.messages()[0].title);
  EXPECT_EQ(L"Не удалось открыть файл ДБФ", recorder.messages()[0].text);
}

TEST(Win32WindowTest, CancellingBrowseEmptiesThePathBox) {
  std::wstring dialog_title;
  std::wstring path_after;
  RunWindow({[&](HWND window) {
    const std::vector<HWND> controls = Controls(window);
    ASSERT_EQ(4u, controls.size());
    ::SetWindowTextW(controls[0], L"C:\\old.dbf");
    // This timer fires inside the dialog's own loop.
    g_in_dialog = [&](HWND dialog) {
      dialog_title = TextOf(dialog);
      ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    ::SetTimer(nullptr, 0, 10, DialogTimerFired);
    // Does not return until the dialog has closed, so the dialog's timer must already be set, and
    // the path box can be read straight afterwards.
    Click(controls[1]);
    path_after = TextOf(controls[0]);
  }});
  EXPECT_EQ(L"Open...", dialog_title);
  EXPECT_EQ(L"", path_after);
}

TEST(Win32WindowTest, BrowseBringsBackTheNameAsChosen) {
  // Names the system's code page cannot hold, each beside a look-alike
  // that it can, if there is one; the two tables tell apart by their
  // column.
  const struct {
    const wchar_t* chosen;
    const wchar_t* look_alike;
  } cases[] = {{L"café.dbf", L"cafe.dbf"}, {L"Ωμέγα.dbf", L"Ωμεγα.dbf"}, {L"表.dbf", nullptr}};
  for (const auto& c : cases) {
    // The name is kept as UTF-8 in a plain string so that failure messages can print it.
    const std::u8string utf8 = std::filesystem::path(c.chosen).u8string();
    const std::string name(utf8.begin(), utf8.end());
    TempDir dir;
    const std::filesystem::path chosen = dir.path() / c.chosen;
    WriteFile(chosen, BuildTable({{{"CHOSEN", 'C', 5}}, {"    a"}}));
    // If the name were squeezed through the code page on its way, this file would be opened
    // instead, and its OTHER column would give that away.
    if (c.look_alike != nullptr) WriteFile(dir.path() / c.look_alike, BuildTable({{{"OTHER", 'C', 5}}, {"    b"}}));
    std::wstring path_after;
    std::wstring report;
    RunWindow({[&](HWND window) {
      const std::vector<HWND> controls = Controls(window);
      ASSERT_EQ(4u, controls.size());
      // Typed into the dialog's name box, then Open.
      g_in_dialog = [&](HWND dialog) {
        // The name box may be a combo box or a plain edit control, depending on the dialog's
        // style, so both ids are tried.
        HWND name_box = ::GetDlgItem(dialog, cmb13);
        if (name_box == nullptr) name_box = ::GetDlgItem(dialog, edt1);
        ASSERT_NE(name_box, nullptr) << "no name box in the dialog";
        ::SetWindowTextW(name_box, Wide(chosen).c_str());
        ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      };
      ::SetTimer(nullptr, 0, 10, DialogTimerFired);
      Click(controls[1]);
      path_after = TextOf(controls[0]);
      Click(controls[2]);
      report = TextOf(controls[3]);
    }});
    EXPECT_EQ(Wide(chosen), path_after) << name;
    // The path text alone would not prove which file was opened. The column does: CHOSEN is of
    // type 'C', 67, and its width of 5 is listed as 4.
    EXPECT_NE(std::wstring::npos, report.find(L"CHOSEN 67 4")) << name << ": the chosen table is the one listed";
  }
}

}  // namespace
