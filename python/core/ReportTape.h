// A report's values recorded as they are given to a JsonOut, as a tape of
// typed events with no JSON text, to be given to another JsonOut later, on
// another thread: the inspections record their reports on the threads that
// make them, and the thread that holds the interpreter plays them into
// Python objects.

#ifndef ZENTROVA_PYTHON_CORE_REPORTTAPE_H_
#define ZENTROVA_PYTHON_CORE_REPORTTAPE_H_

#include <cstdint>
#include <cstring>
#include <stdexcept>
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

// The calling thread's numbers of names, where NameId looks.
class NameNumbers;
NameNumbers& ThreadNameNumbers();

// Appends the events to a string: each a byte that names it, then its
// value (a number's bytes as the machine holds them, a text's length and
// its bytes as given). A member's name is not an event of its own: the
// event of its value says that the name's number comes first. Tapes
// appended one after another play one after another.
class TapeOut final : public inspect::JsonOut {
 public:
  // Takes the names' numbers from the calling thread's: a TapeOut stays
  // on the thread that made it.
  explicit TapeOut(std::string& tape);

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
  // Appends the event's byte, and the name's number of a member's value.
  void Begin(char event);
  template <typename Value>
  void Put(char event, Value value);

  std::string& tape_;
  NameNumbers& names_;
  bool named_ = false;  // the next value is a member's, of the name numbered name_
  uint16_t name_ = 0;
};

// The tape of one table's report, as inspect::JsonReport gives its values;
// Append... appends it to tape.
std::string ReportTape(std::string_view path, const inspect::TableReport& report);
void AppendReportTape(std::string& tape, std::string_view path, const inspect::TableReport& report);

// Gives the events of the value tape begins with (an object with all it
// holds) to out, in their order; returns the bytes they took. Throws
// std::invalid_argument for a tape that does not begin with a whole
// value, what NameOf throws, and what out throws.
size_t PlayValue(std::string_view tape, inspect::JsonOut& out);

// The same to out of any type with the calls of a JsonOut, but for a
// member's name, which is given to name as its number: a caller of its
// own type has its calls made directly.
template <typename Out, typename Name>
size_t PlayValue(std::string_view tape, Out& out, Name name);

namespace tape_format {

// The bytes that begin the events, and what follows each. A member's
// value has kNamed added to its event's byte, and its name's number (two
// bytes) before what follows the byte.
constexpr char kNamed = '\x80';
constexpr char kBeginObject = '{';
constexpr char kEndObject = '}';
constexpr char kBeginArray = '[';
constexpr char kEndArray = ']';
constexpr char kString = 's';    // four bytes of length, the text
constexpr char kSigned = 'i';    // eight bytes
constexpr char kUnsigned = 'u';  // eight bytes
constexpr char kReal = 'r';      // eight bytes
constexpr char kTrue = 't';
constexpr char kFalse = 'f';
constexpr char kNull = 'n';

// Reads a tape's values, each checked against its end.
class Reader {
 public:
  explicit Reader(std::string_view tape) : tape_(tape) {}

  size_t At() const { return at_; }

  template <typename Value>
  Value Take() {
    Value value;
    std::memcpy(&value, Bytes(sizeof value).data(), sizeof value);
    return value;
  }

  std::string_view Bytes(size_t size) {
    if (size > tape_.size() - at_) throw std::invalid_argument("the tape ends inside an event");
    const std::string_view bytes = tape_.substr(at_, size);
    at_ += size;
    return bytes;
  }

 private:
  std::string_view tape_;
  size_t at_ = 0;
};

}  // namespace tape_format

template <typename Out, typename Name>
size_t PlayValue(std::string_view tape, Out& out, Name name) {
  using namespace tape_format;  // NOLINT(google-build-using-namespace): the events' names
  Reader reader(tape);
  // The objects and arrays begun and not ended.
  size_t open = 0;
  do {
    auto event = reader.Take<char>();
    if ((event & kNamed) != 0) {
      name(reader.Take<uint16_t>());
      event = static_cast<char>(event & ~kNamed);
    }
    switch (event) {
      case kBeginObject:
        out.BeginObject();
        ++open;
        break;
      case kEndObject:
        if (open-- == 0) throw std::invalid_argument("an end without a beginning on the tape");
        out.EndObject();
        break;
      case kBeginArray:
        out.BeginArray();
        ++open;
        break;
      case kEndArray:
        if (open-- == 0) throw std::invalid_argument("an end without a beginning on the tape");
        out.EndArray();
        break;
      case kString:
        out.String(reader.Bytes(reader.Take<uint32_t>()));
        break;
      case kSigned:
        out.Signed(reader.Take<int64_t>());
        break;
      case kUnsigned:
        out.Unsigned(reader.Take<uint64_t>());
        break;
      case kReal:
        out.Real(reader.Take<double>());
        break;
      case kTrue:
        out.Bool(true);
        break;
      case kFalse:
        out.Bool(false);
        break;
      case kNull:
        out.Null();
        break;
      default:
        throw std::invalid_argument("a byte that begins no event on the tape");
    }
  } while (open != 0);
  return reader.At();
}

}  // namespace pycore

#endif  // ZENTROVA_PYTHON_CORE_REPORTTAPE_H_
