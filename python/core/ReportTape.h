// A report's values recorded as they are given to a JsonOut, as a tape of
// typed events with no JSON text, to be given to another JsonOut later, on
// another thread: the inspections record their reports on the threads that
// make them, and the thread that holds the interpreter plays them into
// Python objects.

#ifndef ZENTROVA_PYTHON_CORE_REPORTTAPE_H_
#define ZENTROVA_PYTHON_CORE_REPORTTAPE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "diagnosis/Inspect.h"
#include "diagnosis/JsonWriter.h"

namespace pycore {

// The number of a member's name, the same for the same name on every
// thread for as long as the process runs: a tape holds names by their
// numbers. Names given from the same place again (the literals of the
// reports) are found without a lock. Throws std::length_error beyond
// 65,536 names.
uint16_t NameId(std::string_view name);

// The name NameId gave id; throws std::out_of_range for an id it did not
// give.
std::string_view NameOf(uint16_t id);

// Appends the events to a string: each a byte that names it, then its
// value (a number's bytes as the machine holds them, a name's number, a
// text's length and its bytes as given). Tapes appended one after another
// play one after another.
class TapeOut final : public inspect::JsonOut {
 public:
  explicit TapeOut(std::string& tape) : tape_(tape) {}

  void BeginObject() override;
  void EndObject() override;
  void BeginArray() override;
  void EndArray() override;
  // Key throws as NameId does, String std::length_error for a text of 4
  // GiB or more.
  void Key(std::string_view name) override;
  void String(std::string_view text) override;
  void Signed(int64_t value) override;
  void Unsigned(uint64_t value) override;
  void Real(double value) override;
  void Bool(bool value) override;
  void Null() override;

 private:
  template <typename Value>
  void Put(char event, Value value);

  std::string& tape_;
};

// The tape of one table's report, as inspect::JsonReport gives its values;
// Append... appends it to tape.
std::string ReportTape(std::string_view path, const inspect::TableReport& report);
void AppendReportTape(std::string& tape, std::string_view path, const inspect::TableReport& report);

// A JsonOut that takes a member's name by its number as well.
class NumberedNamesOut : public inspect::JsonOut {
 public:
  virtual void KeyNumber(uint16_t id) = 0;
};

// Gives the events of the value tape begins with (an object with all it
// holds) to out, in their order, a member's name by its number where out
// takes that; returns the bytes they took. Throws std::invalid_argument
// for a tape that does not begin with a whole value, what NameOf throws,
// and what out throws.
size_t PlayValue(std::string_view tape, inspect::JsonOut& out);
size_t PlayValue(std::string_view tape, NumberedNamesOut& out);

}  // namespace pycore

#endif  // ZENTROVA_PYTHON_CORE_REPORTTAPE_H_
