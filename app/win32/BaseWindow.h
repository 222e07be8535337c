// A top-level window whose messages go to one member function:
// class MyWindow : public BaseWindow<MyWindow> with
// LRESULT HandleMessage(UINT, WPARAM, LPARAM).

#ifndef ZENTROVA_APP_WIN32_BASEWINDOW_H_
#define ZENTROVA_APP_WIN32_BASEWINDOW_H_

#include "platform/win32/Win32.h"

template <typename Derived>
class BaseWindow {
 public:
  BaseWindow() = default;
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  // The window, or nullptr before Create and after WM_NCDESTROY.
  HWND Window() const { return window_; }

 protected:
  ~BaseWindow() = default;

  // Registers the window class class_name (once per process) and creates
  // the window with the given outer frame in screen coordinates. Returns
  // false when either fails.
  bool Create(const wchar_t* class_name, HICON icon, const wchar_t* caption, DWORD style, const RECT& frame) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    if (::GetClassInfoExW(instance, class_name, &window_class) == 0) {
      window_class.cbSize = sizeof(window_class);
      window_class.lpfnWndProc = WindowProc;
      window_class.hInstance = instance;
      window_class.hIcon = icon;
      window_class.hIconSm = icon;
      window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
      window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      window_class.lpszClassName = class_name;
      if (::RegisterClassExW(&window_class) == 0) return false;
    }
    return ::CreateWindowExW(0, class_name, caption, style, frame.left, frame.top, frame.right - frame.left,
                             frame.bottom - frame.top, nullptr, nullptr, instance, this) != nullptr;
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      // Create passed the object; keep it with the window for the messages
      // that follow.
      auto* self = static_cast<BaseWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
      self->window_ = window;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<BaseWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      self->window_ = nullptr;
      return ::DefWindowProcW(window, message, wparam, lparam);
    }
    return static_cast<Derived*>(self)->HandleMessage(message, wparam, lparam);
  }

  HWND window_ = nullptr;
};

#endif  // ZENTROVA_APP_WIN32_BASEWINDOW_H_
