// The main window on Windows: a plain Win32 window with the path box, the
// two buttons and the report box. The buttons run the check procedures of
// MdlGlobal; the procedures reach the boxes through Frm1, and their
// message boxes belong to the window.

#include <memory>
#include <string>

#include "app/Frm1.h"
#include "app/Frm1Layout.h"
#include "app/MdlGlobal.h"
#include "app/Texts.h"
#include "app/win32/BaseWindow.h"
#include "app/win32/MdlDlgWin32.h"
#include "app/win32/Resources.h"
#include "platform/Env.h"
#include "platform/win32/Win32.h"

// After <windows.h>, which it needs.
#include <commctrl.h>

namespace {

// Fixed single border, a system menu to close it, no minimize or maximize
// box.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

enum ControlId : int {
  kTxtFileId = 101,
  kCmdBrowseId,
  kCmdcheckId,
  kTxtIhfoId,
};

// The screen's dots per inch, across and down.
struct Dpi {
  int x;
  int y;
};

Dpi ScreenDpi() {
  const HDC screen = ::GetDC(nullptr);
  const Dpi dpi{::GetDeviceCaps(screen, LOGPIXELSX), ::GetDeviceCaps(screen, LOGPIXELSY)};
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

struct FontDeleter {
  void operator()(HFONT font) const { ::DeleteObject(font); }
};
using ScopedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The font the system uses for message boxes, at the screen's size.
ScopedFont MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) == 0) return nullptr;
  return ScopedFont(::CreateFontIndirectW(&metrics.lfMessageFont));
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

class MainWindow final : public BaseWindow<MainWindow>, public Frm1 {
 public:
  MainWindow() = default;
  ~MainWindow() override {
    if (Window() != nullptr) ::DestroyWindow(Window());
  }

  // Creates the window centred on the screen and shows it. False when the
  // window cannot be created.
  bool Open() {
    const HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_ZENTROVA));
    RECT frame{0, 0, layout::TwipsToPixels(layout::kClientWidth, dpi_.x),
               layout::TwipsToPixels(layout::kClientHeight, dpi_.y)};
    ::AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    if (!Create(L"ZentrovaFrm1", icon, texts::kWindowCaption, kWindowStyle,
                RECT{left, top, left + width, top + height})) {
      return false;
    }
    ::ShowWindow(Window(), SW_SHOWNORMAL);
    ::UpdateWindow(Window());
    return true;
  }

  std::wstring TxtFileText() const override { return WindowText(txt_file_); }
  void SetTxtFileText(const std::wstring& Text) override { ::SetWindowTextW(txt_file_, Text.c_str()); }
  void SetTxtIhfoText(const std::wstring& Text) override { ::SetWindowTextW(txt_ihfo_, Text.c_str()); }

  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_CREATE:
        CreateControls();
        Frm1::Current = this;
        return 0;
      case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED) {
          if (LOWORD(wparam) == kCmdBrowseId) Browse();
          if (LOWORD(wparam) == kCmdcheckId) MdlGlobal::ShowTableInfo();
          return 0;
        }
        break;
      case DM_GETDEFID:
        // Asked by the dialog-key handling of the message loop when Enter
        // is pressed outside a default push button: Browse when it has the
        // focus, Start everywhere else. The report box takes its Enter
        // itself and never asks.
        return MAKELRESULT(::GetFocus() == cmd_browse_ ? kCmdBrowseId : kCmdcheckId, DC_HASDEFID);
      case WM_NEXTDLGCTL:
        // The report box, being multi-line, takes Tab itself and asks its
        // parent, as it would ask a dialog, to move the focus on.
        ::SetFocus(LOWORD(lparam) != 0 ? reinterpret_cast<HWND>(wparam)
                                       : ::GetNextDlgTabItem(Window(), ::GetFocus(), wparam != 0));
        return 0;
      case WM_ACTIVATE:
        // Keep the focused control across a switch to another window and
        // back; the first activation puts the focus into the path box.
        if (LOWORD(wparam) == WA_INACTIVE) {
          focus_ = ::GetFocus();
        } else {
          ::SetFocus(focus_ != nullptr ? focus_ : txt_file_);
        }
        return 0;
      case WM_DESTROY:
        Frm1::Current = nullptr;
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(Window(), message, wparam, lparam);
  }

 private:
  // Made in tab order: TxtFile, CmdBrowse, Cmdcheck, TxtIhfo.
  void CreateControls() {
    txt_file_ = AddControl(L"EDIT", L"", WS_EX_CLIENTEDGE, ES_AUTOHSCROLL, kTxtFileId, layout::kTxtFile);
    cmd_browse_ = AddControl(L"BUTTON", texts::kBrowseCaption, 0, BS_PUSHBUTTON, kCmdBrowseId, layout::kCmdBrowse);
    // The window's default button, run by Enter in the path box.
    AddControl(L"BUTTON", texts::kStartCaption, 0, BS_DEFPUSHBUTTON, kCmdcheckId, layout::kCmdcheck);
    txt_ihfo_ = AddControl(L"EDIT", L"", WS_EX_CLIENTEDGE, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL,
                           kTxtIhfoId, layout::kTxtIhfo);
  }

  // The file dialog has no owner, so the window stays usable while it is
  // open: a click on Browse then must not open a second one.
  void Browse() {
    if (browsing_) return;
    browsing_ = true;
    MdlGlobal::BrowseForTable();
    browsing_ = false;
  }

  HWND AddControl(const wchar_t* kind, const wchar_t* text, DWORD ex_style, DWORD style, ControlId id,
                  const layout::TwipsRect& place) {
    const HWND control = ::CreateWindowExW(
        ex_style, kind, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, layout::TwipsToPixels(place.Left, dpi_.x),
        layout::TwipsToPixels(place.Top, dpi_.y), layout::TwipsToPixels(place.Width, dpi_.x),
        layout::TwipsToPixels(place.Height, dpi_.y), Window(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        ::GetModuleHandleW(nullptr), nullptr);
    if (font_ != nullptr) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    return control;
  }

  const Dpi dpi_ = ScreenDpi();
  const ScopedFont font_ = MessageFont();
  HWND txt_file_ = nullptr;
  HWND cmd_browse_ = nullptr;
  HWND txt_ihfo_ = nullptr;
  HWND focus_ = nullptr;
  bool browsing_ = false;
  MdlDlgWin32 dialog_;
};

// Shows every message of the checker in a box owned by the main window
// while it exists: the box is modal to the window, which takes no clicks
// or keys until it is closed, and it stays above the window.
class WindowMessageEnv final : public platform::EnvWrapper {
 public:
  explicit WindowMessageEnv(const MainWindow& window) : window_(window) {}

  void ShowCriticalMessage(const std::wstring& title, const std::wstring& text) override {
    ::MessageBoxW(window_.Window(), text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
  }

 private:
  const MainWindow& window_;
};

}  // namespace

int ShowMainWindow() {
  // The manifest asks for version 6 of the common controls: loading it now
  // gives the window its themed buttons and boxes.
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  MainWindow window;
  if (!window.Open()) return 1;
  WindowMessageEnv messages(window);
  MSG message;
  BOOL got;
  while ((got = ::GetMessageW(&message, nullptr, 0, 0)) > 0) {
    // The dialog keys: Tab and Shift+Tab move between the controls, Enter
    // presses the default button.
    if (::IsDialogMessageW(window.Window(), &message) == 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return got < 0 ? 1 : static_cast<int>(message.wParam);
}
