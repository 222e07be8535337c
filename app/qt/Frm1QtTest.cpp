// The main window and the interactive check, driven through the real Qt
// widgets on the offscreen platform. Message boxes and the file dialog are
// the real ones; the test answers them through their own buttons.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MdlGlobal.h"
#include "app/qt/Frm1Qt.h"
#include "app/qt/MessageBoxQt.h"
#include "app/qt/WindowProgramQt.h"
#include "platform/Process.h"
#include "testing/TestEnv.h"
#include "testing/TestSupport.h"

namespace {

using testing_support::BuildTable;
using testing_support::Bytes;
using testing_support::ColumnLayout;
using testing_support::FixedDateBytes;
using testing_support::FixedDateEnv;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// A message box as the user saw it, and what stood in the report box
// behind it.
struct SeenMessage {
  QMessageBox::Icon icon;
  QString title;
  QString text;
  // Declared with the list's own size type so that the braced initialisation in AnswerModal needs
  // no narrowing conversion.
  QList<QAbstractButton*>::size_type button_count;
  bool has_ok_button;
  // Kept for comparing addresses with the window. The record itself owns nothing.
  QWidget* parent;
  bool modal;
  // Copied while the box is still open, so a test can tell lines written before the error from
  // lines written after it.
  QString report;
};

// Passes everything on to the window and keeps the report text exactly as
// the check handed it over, line ends included.
class ReportRecorder final : public Frm1 {
 public:
  // Takes the window's place as Frm1::Current, so it has to be created after the window and before
  // the check whose report it is to catch.
  explicit ReportRecorder(Frm1& window) : window_(window) { Frm1::Current = this; }
  // Hands the place back to the window, which must therefore outlive the recorder. As a local in a
  // test body it goes before the fixture tears the window down.
  ~ReportRecorder() override { Frm1::Current = &window_; }

  std::wstring TxtFileText() const override { return window_.TxtFileText(); }
  void SetTxtFileText(const std::wstring& Text) override { window_.SetTxtFileText(Text); }
  void SetTxtIhfoText(const std::wstring& Text) override {
    // Stored before it is forwarded, because the text box turns each CR LF into a single line
    // break and the original line ends cannot be read back from it.
    report = Text;
    window_.SetTxtIhfoText(Text);
  }

  std::wstring report;

 private:
  Frm1& window_;
};

// Each test gets a fresh, active window and a timer that plays the user for modal windows. A click
// that opens a message box or file dialog blocks in that window's own event loop; the timer fires
// inside that loop, AnswerModal records and answers what is up, and the click then returns. Test
// bodies can therefore set hold_box_ or answer_dialog_ first, click, and look at messages_ and
// dialogs_ straight afterwards.
class Frm1QtTest : public ::testing::Test {
 protected:
  Frm1QtTest() {
    window_ = std::make_unique<Frm1Qt>();
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // Whatever modal window opens is answered: message boxes with OK, the
    // file dialog by the test's own answer (cancel when there is none).
    QObject::connect(&watcher_, &QTimer::timeout, &watcher_, [this] { AnswerModal(); });
    // Every 10 ms, which also sets how long a held box waits before hold_box_ is asked again.
    watcher_.start(10);
  }

  ~Frm1QtTest() override {
    // Stopped before the window goes, since AnswerModal reads the report box through window_.
    watcher_.stop();
    window_.reset();
    // The table object is global and a check that fails midway leaves it in place, so it is
    // dropped here to keep it from reaching the next test.
    MdlGlobal::Table.reset();
  }

  template <typename T>
  T* Control(const char* name) const {
    // Looks up by object name and type together, so renaming a control in the window's constructor
    // breaks the tests here. EXPECT is used because ASSERT cannot stand in a function that returns
    // a value.
    T* control = window_->findChild<T*>(name);
    EXPECT_NE(nullptr, control) << name;
    return control;
  }
  QLineEdit* TxtFile() const { return Control<QLineEdit>("TxtFile"); }
  QPushButton* CmdBrowse() const { return Control<QPushButton>("CmdBrowse"); }
  QPushButton* Cmdcheck() const { return Control<QPushButton>("Cmdcheck"); }
  QPlainTextEdit* TxtIhfo() const { return Control<QPlainTextEdit>("TxtIhfo"); }

  // Clicks the middle of control through its window, as the window system
  // hands over a click: a window behind a modal one does not take it.
  void ClickThroughWindow(QWidget* control) const {
    // Sent to the QWindow rather than to the widget: a click given straight to the widget would
    // skip the modal check. The position is therefore converted to window coordinates.
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                      control->mapTo(window_.get(), control->rect().center()));
  }

  // Types path into the path box as a user would and presses Start.
  void Check(const QString& path) {
    // Typing adds to what is there, so the path of an earlier check has to go first.
    TxtFile()->clear();
    QTest::keyClicks(TxtFile(), path);
    QTest::mouseClick(Cmdcheck(), Qt::LeftButton);
  }
  void Check(const std::filesystem::path& path) { Check(QString::fromStdString(path.string())); }

  // The report box's lines. Qt keeps a CR LF pair as one line break.
  QStringList ReportLines() const {
    // The report ends with a line break, so splitting leaves one empty string at the end: "a\nb\n"
    // gives "a", "b", "". That one is dropped, and an empty box yields an empty list.
    QStringList lines = TxtIhfo()->toPlainText().split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
  }

  void AnswerModal() {
    QWidget* modal = QApplication::activeModalWidget();
    // A window stays modal a little after its answer; answer it once.
    if (modal == nullptr || modal == answered_) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      // Returning here leaves answered_ untouched, so the same box is offered to hold_box_ again
      // at the next tick.
      if (hold_box_ && !hold_box_(*box)) return;
      // Marked before the click, so that a tick arriving while the answer is under way does not
      // answer the box twice.
      answered_ = modal;
      // Everything is read before the OK click, which ends the box.
      messages_.push_back({box->icon(), box->windowTitle(), box->text(), box->buttons().size(),
                           box->button(QMessageBox::Ok) != nullptr, box->parentWidget(), box->isModal(),
                           TxtIhfo()->toPlainText()});
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      // Marked first here too: an answer may run the event loop itself, as the wait for the Open
      // button does, and ticks then come in while the dialog is still up.
      answered_ = modal;
      ++dialogs_;
      if (answer_dialog_) {
        answer_dialog_(*dialog);
      } else {
        // Without an answer the dialog would keep its event loop running and the test would hang.
        dialog->reject();
      }
    }
  }

  // Today is a fixed date, and messages are the front's own boxes.
  FixedDateEnv today_;
  MessageBoxEnv boxes_;
  std::unique_ptr<Frm1Qt> window_;
  std::vector<SeenMessage> messages_;
  // Asked at each tick while a message box is up; the box is answered
  // once it returns true.
  std::function<bool(QMessageBox&)> hold_box_;
  int dialogs_ = 0;
  std::function<void(QFileDialog&)> answer_dialog_;
  TempDir dir_;

 private:
  QTimer watcher_;
  // A QPointer turns null when its widget is destroyed, so a later box that happens to get the
  // same address is not mistaken for the one already answered.
  QPointer<QWidget> answered_;
};

// Rounds to the nearest pixel by adding half of 1440 before the division. At 120 dpi, 285 twips
// give (34200 + 720) / 1440 = 24, where plain division would give 23. Written out here so that the
// expected values do not come from the layout code being tested.
int TwipsToPixels(int twips, int dpi) { return (twips * dpi + 720) / 1440; }

TEST_F(Frm1QtTest, LayoutFromTwips) {
  // The expected rectangles follow the DPI the window reports, so the test holds whatever the
  // platform's DPI is.
  const int dpi_x = window_->logicalDpiX();
  const int dpi_y = window_->logicalDpiY();
  auto rect = [&](int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left, dpi_x), TwipsToPixels(top, dpi_y), TwipsToPixels(width, dpi_x),
                 TwipsToPixels(height, dpi_y));
  };
  EXPECT_EQ(QSize(TwipsToPixels(8145, dpi_x), TwipsToPixels(4215, dpi_y)), window_->size());
  EXPECT_EQ(rect(120, 120, 6855, 285), TxtFile()->geometry());
  EXPECT_EQ(rect(7080, 120, 975, 255), CmdBrowse()->geometry());
  EXPECT_EQ(rect(120, 480, 7935, 255), Cmdcheck()->geometry());
  EXPECT_EQ(rect(120, 840, 7935, 3255), TxtIhfo()->geometry());
  // Plain numbers as a check on the formula itself: 8145 / 15 = 543 and 4215 / 15 = 281 for the
  // window, 840 / 15 = 56 for the top of the report box.
  if (dpi_x == 96 && dpi_y == 96) {
    // 15 twips to a pixel.
    EXPECT_EQ(QSize(543, 281), window_->size());
    EXPECT_EQ(QRect(8, 56, 529, 217), TxtIhfo()->geometry());
  }
}

TEST_F(Frm1QtTest, FixedCentredWindowWithCaptionsAndIcon) {
  EXPECT_EQ("Zentrova", window_->windowTitle());
  // Equal minimum and maximum sizes are what setFixedSize leaves behind, and they keep the user
  // from resizing the window.
  EXPECT_EQ(window_->size(), window_->minimumSize());
  EXPECT_EQ(window_->size(), window_->maximumSize());
  const Qt::WindowFlags flags = window_->windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  const QPoint screen_centre = window_->screen()->geometry().center();
  // Within a pixel each way: the platform may shift a window by its frame.
  const QPoint offset = screen_centre - window_->geometry().center();
  EXPECT_LE(std::abs(offset.x()), 1);
  EXPECT_LE(std::abs(offset.y()), 1);
  EXPECT_FALSE(window_->windowIcon().isNull());

  EXPECT_EQ("Browse", CmdBrowse()->text());
  EXPECT_EQ("Start", Cmdcheck()->text());
  EXPECT_EQ("", TxtFile()->text());
  EXPECT_EQ("", TxtIhfo()->toPlainText());
  EXPECT_FALSE(TxtIhfo()->isReadOnly());
  EXPECT_EQ(Qt::ScrollBarAlwaysOn, TxtIhfo()->verticalScrollBarPolicy());
  EXPECT_TRUE(TxtIhfo()->verticalScrollBar()->isVisible());
}

TEST_F(Frm1QtTest, FocusStartsInPathBoxAndTabFollowsTheOrder) {
  EXPECT_EQ(TxtFile(), QApplication::focusWidget());
  // Starts at Browse because the path box already has the focus, and ends at the path box to show
  // that the order wraps round. The step out of the report box also shows that Tab is not typed
  // there as a character.
  const std::vector<QWidget*> order = {CmdBrowse(), Cmdcheck(), TxtIhfo(), TxtFile()};
  for (QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(next, QApplication::focusWidget()) << next->objectName().toStdString();
  }
}

TEST_F(Frm1QtTest, BothBoxesAcceptTyping) {
  QTest::keyClicks(TxtFile(), "abc");
  EXPECT_EQ("abc", TxtFile()->text());
  TxtIhfo()->setFocus();
  QTest::keyClicks(TxtIhfo(), "note");
  EXPECT_EQ("note", TxtIhfo()->toPlainText());
}

TEST_F(Frm1QtTest, ReportOfTheTwoColumnExample) {
  const auto table = dir_ / "t.dbf";
  WriteFile(table,
            BuildTable({{{"NAME", 'C', 20}, {"AGE", 'N', 3}}, {" Ann                 42", " Bob                  7"}}));
  // In place before the check, which hands its report to whatever Frm1::Current is at that moment.
  ReportRecorder recorder(*window_);
  Check(table);
  // A column line holds the name, the type letter's character code and the width less one: NAME of
  // type C and width 20 gives 67 and 19, AGE of type N and width 3 gives 78 and 2.
  EXPECT_EQ(L"Строк  2\r\nКолонок  2\r\nПараметры колонок \r\nNAME 67 19\r\nAGE 78 2\r\n", recorder.report);
  EXPECT_EQ(QStringList({"Строк  2", "Колонок  2", "Параметры колонок ", "NAME 67 19", "AGE 78 2"}), ReportLines());
  EXPECT_TRUE(messages_.empty());
  // A check that runs to its end leaves no table object behind.
  EXPECT_EQ(nullptr, MdlGlobal::Table);
}

TEST_F(Frm1QtTest, EnterPressesStartFromThePathBoxAndAFocusedButton) {
  const auto table = dir_ / "t.dbf";
  WriteFile(table, BuildTable({{{"NAME", 'C', 20}}, {}}));
  // One string for three cases, with bare line feeds because it is compared with the text box
  // rather than with the recorder.
  const QString report = "Строк  0\nКолонок  1\nПараметры колонок \nNAME 67 19\n";
  EXPECT_TRUE(Cmdcheck()->isDefault());
  EXPECT_FALSE(CmdBrowse()->isDefault());
  struct Case {
    const char* name;
    QWidget* control;
    Qt::Key key;
    QString report_box;  // afterwards
    int dialogs;
  };
  const Case cases[] = {
      {"Enter in the path box", TxtFile(), Qt::Key_Return, report, 0},
      {"keypad Enter in the path box", TxtFile(), Qt::Key_Enter, report, 0},
      {"Enter on Start", Cmdcheck(), Qt::Key_Return, report, 0},
      {"Enter on Browse", CmdBrowse(), Qt::Key_Return, "", 1},
      {"Enter in the report box", TxtIhfo(), Qt::Key_Return, "\n", 0},
  };
  for (const Case& c : cases) {
    // Emptied each round, so that a report left by the previous case cannot pass for a new one.
    TxtIhfo()->clear();
    // Set again each round because a cancelled Browse leaves the path box empty.
    TxtFile()->setText(QString::fromStdString(table.string()));
    dialogs_ = 0;
    // The offscreen platform leaves no window active after the file dialog.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get())) << c.name;
    c.control->setFocus();
    ASSERT_EQ(c.control, QApplication::focusWidget()) << c.name;
    QTest::keyClick(c.control, c.key);
    EXPECT_EQ(c.report_box, TxtIhfo()->toPlainText()) << c.name;
    EXPECT_EQ(c.dialogs, dialogs_) << c.name;
  }
  EXPECT_TRUE(messages_.empty());
}

// The first look at the box queues two clicks on Start and keeps the box open. A later tick counts
// the visible message boxes and lets the box be answered, by which time the queued clicks have
// run.
TEST_F(Frm1QtTest, ClicksOnStartWhileABoxIsUpLeaveThatOneBox) {
  TxtFile()->setText(QString::fromStdString((dir_ / "missing.dbf").string()));
  int looks = 0;
  qsizetype boxes_up = 0;
  hold_box_ = [&](QMessageBox&) {
    if (looks++ == 0) {
      // From the event loop, so that a click that got through would open
      // its box there rather than inside this answer.
      QTimer::singleShot(0, window_.get(), [this] {
        ClickThroughWindow(Cmdcheck());
        ClickThroughWindow(Cmdcheck());
      });
      return false;
    }
    // Counted over all top-level windows, since activeModalWidget would name just one box even if
    // several were open.
    const QWidgetList windows = QApplication::topLevelWidgets();
    boxes_up = std::count_if(windows.begin(), windows.end(),
                             [](QWidget* w) { return w->isVisible() && qobject_cast<QMessageBox*>(w) != nullptr; });
    return true;
  };
  // Returns after the box has been held, looked at again and closed, so boxes_up is filled in by
  // the next line.
  ClickThroughWindow(Cmdcheck());
  EXPECT_EQ(1, boxes_up);
  ASSERT_EQ(1u, messages_.size()) << "the clicks behind the box opened no more boxes";
  EXPECT_EQ("Не удалось открыть файл ДБФ", messages_[0].text);
  EXPECT_EQ(window_.get(), messages_[0].parent) << "the box stays above its window";
  EXPECT_TRUE(messages_[0].modal);

  // The same clicks reach Start when no box is up.
  TxtFile()->setText(QString::fromStdString((dir_ / "missing.dbf").string()));
  hold_box_ = nullptr;
  ClickThroughWindow(Cmdcheck());
  // The counterpart to the first half: it shows that these clicks do work, so the single box above
  // is due to the modal window and not to clicks that miss the button.
  EXPECT_EQ(2u, messages_.size());
}

TEST_F(Frm1QtTest, ReportOfTheWidestTableAppearsInOneChange) {
  std::vector<ColumnLayout> columns;
  for (int c = 1; c <= 255; ++c) columns.push_back({"C" + std::to_string(c), 'C', 2});
  const auto table = dir_ / "wide.dbf";
  WriteFile(table, BuildTable({columns, {}}));
  TxtFile()->setText(QString::fromStdString(table.string()));
  // Attached after the path is filled in and before Enter, so it counts the changes of this one
  // check.
  const QSignalSpy changes(TxtIhfo(), &QPlainTextEdit::textChanged);
  QTest::keyClick(TxtFile(), Qt::Key_Return);
  EXPECT_EQ(1, changes.count());
  const QStringList lines = ReportLines();
  // Three heading lines and 255 column lines, which puts the first column at index 3.
  ASSERT_EQ(258, lines.size());
  EXPECT_EQ("Колонок  255", lines[1]);
  EXPECT_EQ("C1 67 1", lines[3]);
  EXPECT_EQ("C255 67 1", lines.back());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(Frm1QtTest, ReportCases) {
  Bytes negative = BuildTable({{{"N", 'N', 5}}, {}});
  // The record count is a little-endian 32-bit number at offset 4 of the header: fb ff ff ff is
  // 0xfffffffb, or -5 when read as signed. In the report the minus sign takes the place of the
  // second space that stands before other counts.
  negative.replace(4, 4, "\xfb\xff\xff\xff", 4);
  struct Case {
    const char* name;
    Bytes table;
    QStringList lines;
  };
  const Case cases[] = {
      {"space-padded name",
       BuildTable({{{"AB", 'C', 5, 0, ' '}}, {" hello"}}),
       {"Строк  1", "Колонок  1", "Параметры колонок ", "AB          67 4"}},
      {"no records",
       BuildTable({{{"CODE", 'C', 1}}, {}}),
       {"Строк  0", "Колонок  1", "Параметры колонок ", "CODE 67 0"}},
      {"negative record count", negative, {"Строк -5", "Колонок  1", "Параметры колонок ", "N 78 4"}},
      {"no columns", BuildTable({{}, {}}), {"Строк  0", "Колонок  0", "Параметры колонок "}},
  };
  for (const Case& c : cases) {
    const auto table = dir_ / "case.dbf";
    WriteFile(table, c.table);
    Check(table);
    EXPECT_EQ(c.lines, ReportLines()) << c.name;
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(Frm1QtTest, PathWithSpacesAroundIsFound) {
  const auto table = dir_ / "t.dbf";
  WriteFile(table, BuildTable({{{"NAME", 'C', 20}}, {}}));
  // The typed spaces are part of the box's text, and TablePath is then expected to hold the path
  // without them.
  Check("  " + QString::fromStdString(table.string()) + "  ");
  EXPECT_EQ(QStringList({"Строк  0", "Колонок  1", "Параметры колонок ", "NAME 67 19"}), ReportLines());
  EXPECT_EQ(testing_support::Wide(table), MdlGlobal::TablePath);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(Frm1QtTest, TwoChecksGiveTheSameReportAndStampTheDate) {
  const auto table = dir_ / "t.dbf";
  WriteFile(table, BuildTable({{{"NAME", 'C', 20}, {"AGE", 'N', 3}}, {" Ann                 42"}}));
  Check(table);
  const QStringList first = ReportLines();
  // The second run reads a file whose header the first run has already stamped, and the report
  // must not change through that.
  Check(table);
  EXPECT_EQ(first, ReportLines());
  EXPECT_EQ(5, first.size());
  // Bytes 1 to 3 of the header hold the date of the last update, here the fixed date that today_
  // supplies.
  EXPECT_EQ(FixedDateBytes(), ReadFile(table).substr(1, 3));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(Frm1QtTest, TableThatCannotBeOpenedIsReportedAndTheReportKept) {
  const auto good = dir_ / "good.dbf";
  WriteFile(good, BuildTable({{{"NAME", 'C', 20}}, {}}));
  // Ten bytes are fewer than a DBF header takes, so the file exists but cannot be opened as a
  // table.
  WriteFile(dir_ / "ten.dbf", Bytes(10, 'x'));
  std::filesystem::create_directory(dir_ / "folder");
  Check(good);
  // Each failure below must leave these lines of the good table standing in the report box.
  const QStringList report = ReportLines();
  for (const char* name : {"missing.dbf", "ten.dbf", "folder"}) {
    // Cleared so that the count of one applies to this case alone.
    messages_.clear();
    Check(dir_ / name);
    ASSERT_EQ(1u, messages_.size()) << name;
    EXPECT_EQ(QMessageBox::Critical, messages_[0].icon) << name;
    EXPECT_EQ("Err open", messages_[0].title) << name;
    EXPECT_EQ("Не удалось открыть файл ДБФ", messages_[0].text) << name;
    EXPECT_EQ(1, messages_[0].button_count) << name;
    EXPECT_TRUE(messages_[0].has_ok_button) << name;
    EXPECT_EQ(report, ReportLines()) << name;
    EXPECT_EQ(nullptr, MdlGlobal::Table) << name;
  }
}

TEST_F(Frm1QtTest, ColumnOfWidthZeroStopsTheReportWithoutStampingTheDate) {
  const auto table = dir_ / "zero.dbf";
  // The zero width sits in the middle on purpose: WIDE before it is still reported as 10 - 1 = 9,
  // while NONE and AFTER get no line.
  const Bytes bytes = BuildTable({{{"WIDE", 'C', 10}, {"NONE", 'N', 0}, {"AFTER", 'C', 3}}, {}});
  WriteFile(table, bytes);
  const QSignalSpy changes(TxtIhfo(), &QPlainTextEdit::textChanged);
  Check(table);
  EXPECT_EQ(QStringList({"Строк  0", "Колонок  3", "Параметры колонок ", "WIDE 67 9"}), ReportLines());
  EXPECT_EQ(1, changes.count());
  ASSERT_EQ(1u, messages_.size());
  EXPECT_EQ("Строк  0\nКолонок  3\nПараметры колонок \nWIDE 67 9\n", messages_[0].report)
      << "the lines before the error stand in the box while it is reported";
  EXPECT_EQ(QMessageBox::Critical, messages_[0].icon);
  EXPECT_EQ("Err open", messages_[0].title);
  EXPECT_EQ("Внутренняя ошибка открытия", messages_[0].text);
  EXPECT_TRUE(messages_[0].has_ok_button);
  // Comparing the whole file also covers the date bytes, which a completed check would have
  // changed.
  EXPECT_EQ(bytes, ReadFile(table));
  // The object stays, its table open, until the next check replaces it.
  ASSERT_NE(nullptr, MdlGlobal::Table);
  EXPECT_TRUE(MdlGlobal::Table->IsDbfOpen());

  const auto good = dir_ / "good.dbf";
  WriteFile(good, BuildTable({{{"NAME", 'C', 20}}, {}}));
  Check(good);
  EXPECT_EQ(QStringList({"Строк  0", "Колонок  1", "Параметры колонок ", "NAME 67 19"}), ReportLines());
  EXPECT_EQ(nullptr, MdlGlobal::Table);
  // Read again after the good check has replaced the old object, to show that letting go of the
  // failed table does not write to its file either.
  EXPECT_EQ(bytes, ReadFile(table));
}

TEST_F(Frm1QtTest, BrowseShowsTheOpenDialogInTheProgramFolder) {
  // Gives the path box something to lose: cancelling is expected to empty it, not to keep the old
  // path.
  TxtFile()->setText("old path");
  answer_dialog_ = [](QFileDialog& dialog) {
    EXPECT_EQ("Open...", dialog.windowTitle());
    EXPECT_EQ(QStringList({"DBF Files (*.dbf)"}), dialog.nameFilters());
    EXPECT_EQ("DBF Files (*.dbf)", dialog.selectedNameFilter());
    EXPECT_EQ(QString::fromStdWString(platform::ProgramFolder()), dialog.directory().absolutePath());
    EXPECT_EQ(QFileDialog::AcceptOpen, dialog.acceptMode());
    EXPECT_EQ(nullptr, dialog.parentWidget());
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(nullptr, buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  };
  QTest::mouseClick(CmdBrowse(), Qt::LeftButton);
  EXPECT_EQ(1, dialogs_);
  EXPECT_EQ("", TxtFile()->text());
}

TEST_F(Frm1QtTest, BrowseFillsThePathBoxWithTheChosenFile) {
  // The dialog starts in the program's folder: the table is put there, under
  // a name of this process's own, and chosen by its name.
  const std::string name = "browse-" + std::to_string(QCoreApplication::applicationPid()) + ".dbf";
  const auto table = std::filesystem::path(platform::ProgramFolder()) / name;
  // A scope guard: the pointer refers to the local path and its deleter removes the file instead
  // of freeing memory. This way the table leaves the program's folder even when an ASSERT ends the
  // test early.
  const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> remove_table(
      &table, [](const std::filesystem::path* path) { std::filesystem::remove(*path); });
  WriteFile(table, BuildTable({{{"NAME", 'C', 20}}, {}}));
  answer_dialog_ = [&name](QFileDialog& dialog) {
    // The name Qt gives the file name field in its own dialog; a native dialog would have no such
    // child widget.
    auto* name_box = dialog.findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(nullptr, name_box);
    ASSERT_NE(nullptr, buttons);
    QTest::keyClicks(name_box, QString::fromStdString(name));
    // Typing opens the completer's list; Escape closes it, as a user would.
    if (QWidget* list = name_box->completer()->popup(); list->isVisible()) QTest::keyClick(list, Qt::Key_Escape);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    // The button may become enabled a little after the typing, so the event loop is run until it
    // does. A click on a disabled button would do nothing and leave the dialog open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return open->isEnabled(); }));
    QTest::mouseClick(open, Qt::LeftButton);
  };
  QTest::mouseClick(CmdBrowse(), Qt::LeftButton);
  EXPECT_EQ(1, dialogs_);
  EXPECT_EQ(QString::fromStdString(table.string()), TxtFile()->text());
  QTest::mouseClick(Cmdcheck(), Qt::LeftButton);
  EXPECT_EQ(QStringList({"Строк  0", "Колонок  1", "Параметры колонок ", "NAME 67 19"}), ReportLines());
}

// The window program's other form: one message box for the batch program.
TEST_F(Frm1QtTest, WindowProgramShowsTheMessageItIsGiven) {
  // Comes back with 0 once the watcher has pressed OK. The angle brackets in title and text must
  // show up unchanged, not be taken for markup.
  EXPECT_EQ(0, RunWindowProgram({"--critical-message", "Err<0>", "Ошибка записи флага <0>"}));
  ASSERT_EQ(1u, messages_.size());
  EXPECT_EQ(QMessageBox::Critical, messages_[0].icon);
  EXPECT_EQ("Err<0>", messages_[0].title);
  EXPECT_EQ("Ошибка записи флага <0>", messages_[0].text);
  EXPECT_EQ(1, messages_[0].button_count);
  EXPECT_TRUE(messages_[0].has_ok_button);
}

TEST_F(Frm1QtTest, WindowProgramRefusesOtherArguments) {
  // An unknown first word, then the message form with one argument too few and one too many, then
  // an unknown option with the right number of arguments.
  const QStringList refused[] = {
      {"check", "t.dbf"},
      {"--critical-message", "title only"},
      {"--critical-message", "Err<0>", "text", "more"},
      {"--other", "a", "b"},
  };
  for (const QStringList& arguments : refused) {
    EXPECT_EQ(2, RunWindowProgram(arguments)) << arguments.join(' ').toStdString();
  }
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(0, dialogs_);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to precede the QApplication, which picks its platform plugin while it is being
  // constructed. It lets the tests run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Created before any widget and alive until the last test is done. It takes Qt's own options out
  // of argc and argv, and GoogleTest then reads what is left.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
