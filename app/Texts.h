// The program's own texts, shared by every front so they cannot drift apart.

#ifndef ZENTROVA_APP_TEXTS_H_
#define ZENTROVA_APP_TEXTS_H_

namespace texts {

// The main window.
inline constexpr wchar_t kWindowCaption[] = L"Zentrova";
inline constexpr wchar_t kBrowseCaption[] = L"Browse";
inline constexpr wchar_t kStartCaption[] = L"Start";

// The file dialog.
inline constexpr wchar_t kOpenDialogTitle[] = L"Open...";
inline constexpr wchar_t kDbfFilterName[] = L"DBF Files ";
inline constexpr wchar_t kDbfFilterPattern[] = L"*.dbf";

// The report of the interactive check; each line ends in CR LF.
inline constexpr wchar_t kRowsLabel[] = L"Строк ";
inline constexpr wchar_t kColumnsLabel[] = L"Колонок ";
inline constexpr wchar_t kColumnsHeading[] = L"Параметры колонок ";
inline constexpr wchar_t kLineEnd[] = L"\r\n";

// Message boxes.
inline constexpr wchar_t kOpenErrorTitle[] = L"Err open";
inline constexpr wchar_t kCannotOpenText[] = L"Не удалось открыть файл ДБФ";
inline constexpr wchar_t kInternalErrorText[] = L"Внутренняя ошибка открытия";
inline constexpr wchar_t kFlagErrorTitle[] = L"Err<0>";
inline constexpr wchar_t kFlagErrorText[] = L"Ошибка записи флага <0>";

// When the batch check finds no folder to write its flag in: the title,
// and the text the reason follows.
inline constexpr wchar_t kProgramName[] = L"zentrova";
inline constexpr wchar_t kNoProgramFolderText[] =
    L"cannot find the program's own folder; no table checked, no flag written: ";

// On standard error after the flag's message: the text the system's
// reason follows.
inline constexpr wchar_t kFlagFailureLine[] = L"zentrova: not even 0 could be written into the flag: ";

// On standard error when the command line is one word: the texts before
// and after that word.
inline constexpr const wchar_t* kNoTableLine[] = {
    L"zentrova: no table named: \"",
    L"\" is taken as the first word, and the table is the second (usage: zentrova WORD TABLE); 0 written into "
    L"the flag"};

// The flag file beside the executable.
inline constexpr wchar_t kFlagFileName[] = L"flag";

// On Linux: the argument with which the batch program starts the window
// program for one message box, followed by its title and text.
inline constexpr char kCriticalMessageArgument[] = "--critical-message";

// What the window program says on standard error when no display can be
// reached, and the status it then exits with.
inline constexpr char kNoDisplayMessage[] =
    "zentrova: no display to show the window on (DISPLAY/WAYLAND_DISPLAY unset or unreachable); run it under "
    "xvfb-run, or check a table without a window: zentrova check PATH";
inline constexpr int kNoDisplayStatus = 2;

}  // namespace texts

#endif  // ZENTROVA_APP_TEXTS_H_
