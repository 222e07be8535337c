/*
 * Turns the cell values of a batch into Python objects, singly or gathered by column. A column
 * starts as a typed vector where arrays are wanted and its type letter has one, and falls back to
 * a Python list at the first value the vector cannot hold; it does not go back. The batch-wide
 * AddTyped fills the vector without Python and stops at such a value, Add takes a value by either
 * route, and Take hands over whichever form the column ended in. ImportDateTime has to succeed
 * before a date object is made.
 */
#include "python/core/PyValues.h"

// The datetime module's C interface, after Python.h.
#include <datetime.h>
#include <pybind11/pybind11.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace pycore {
namespace {

constexpr int64_t kNotATime = std::numeric_limits<int64_t>::min();  // NumPy's NaT

// A new reference, or nullptr with a Python error set.
PyObject* ToPython(const Batch& batch, const Value& v, const std::string& encoding, const char* errors,
                   PyObject* decimal_type) {
  switch (v.Type) {
    case Kind::kNone:
      Py_RETURN_NONE;
    case Kind::kInt:
      return PyLong_FromLongLong(v.Int);
    case Kind::kIntText: {
      // Copied out because PyLong_FromString reads up to a terminating zero, while the digits lie
      // amid other bytes of the batch.
      const std::string digits = batch.Bytes.substr(v.Start, v.Size);
      return PyLong_FromString(digits.c_str(), nullptr, 10);
    }
    case Kind::kFloat:
      return PyFloat_FromDouble(v.Float);
    case Kind::kNumber: {
      PyObject* text = PyUnicode_FromStringAndSize(batch.Bytes.data() + v.Start, static_cast<Py_ssize_t>(v.Size));
      if (text == nullptr) return nullptr;
      PyObject* number = PyObject_CallOneArg(decimal_type, text);
      Py_DECREF(text);
      return number;
    }
    case Kind::kBool:
      return PyBool_FromLong(static_cast<long>(v.Int));
    case Kind::kDate:
      // The date is packed in decimal: 20240315 gives 20240315 / 10000 = 2024, then 202403 % 100 =
      // 3, then 20240315 % 100 = 15.
      return PyDate_FromDate(static_cast<int>(v.Int / 10000), static_cast<int>(v.Int / 100 % 100),
                             static_cast<int>(v.Int % 100));
    case Kind::kText: {
      const char16_t* from = batch.Text.data() + v.Start;
      const auto size = static_cast<Py_ssize_t>(v.Size);
      if (v.Widest >= 0x100) {
        // Py_UCS2 is the same 16 bits a character.
        return PyUnicode_FromKindAndData(PyUnicode_2BYTE_KIND, from, size);
      }
      // The second argument is the widest character the str may hold, and it sets the storage:
      // Widest 0x41 makes an ASCII str, 0xE9 a Latin-1 one. Both keep one byte a character, so the
      // loop below can narrow each char16_t without loss as long as Widest is right.
      PyObject* text = PyUnicode_New(size, v.Widest < 0x80 ? 0x7F : 0xFF);
      if (text == nullptr) return nullptr;
      Py_UCS1* to = PyUnicode_1BYTE_DATA(text);
      for (Py_ssize_t i = 0; i < size; ++i) to[i] = static_cast<Py_UCS1>(from[i]);
      return text;
    }
    case Kind::kEncoded:
      return PyUnicode_Decode(batch.Bytes.data() + v.Start, static_cast<Py_ssize_t>(v.Size), encoding.c_str(), errors);
    case Kind::kBytes:
      return PyBytes_FromStringAndSize(batch.Bytes.data() + v.Start, static_cast<Py_ssize_t>(v.Size));
  }
  Py_RETURN_NONE;
}

// Days since 1970-01-01 of a YYYYMMDD date.
int64_t Days(int64_t date) {
  // Splits the digits as ToPython does: 19700201 becomes 1970, 2 and 1, which is day 31.
  const std::chrono::year_month_day day{std::chrono::year(static_cast<int>(date / 10000)),
                                        std::chrono::month(static_cast<unsigned>(date / 100 % 100)),
                                        std::chrono::day(static_cast<unsigned>(date % 100))};
  return std::chrono::sys_days(day).time_since_epoch().count();
}

// Passes a new reference through, and turns nullptr into a C++ exception that carries the pending
// Python error. Call it only on results that set an error when they are nullptr.
PyObject* Checked(PyObject* object) {
  if (object == nullptr) throw pybind11::error_already_set();
  return object;
}

// Whether text holds the size characters of chars.
bool SameText(PyObject* text, const char16_t* chars, size_t size) {
  // Equal lengths come first, as the comparisons below read size characters from both sides.
  if (PyUnicode_GET_LENGTH(text) != static_cast<Py_ssize_t>(size)) return false;
  if (PyUnicode_KIND(text) == PyUnicode_2BYTE_KIND) {
    return std::memcmp(PyUnicode_2BYTE_DATA(text), chars, size * 2) == 0;
  }
  // What is left is a str of four bytes a character, which holds at least one character too wide
  // for a char16_t, so it cannot match.
  if (PyUnicode_KIND(text) != PyUnicode_1BYTE_KIND) return false;
  const Py_UCS1* data = PyUnicode_1BYTE_DATA(text);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != chars[i]) return false;
  }
  return true;
}

}  // namespace

void ImportDateTime() {
  // Fills the PyDateTimeAPI pointer that PyDate_FromDate goes through; a date made before this
  // would follow a null pointer.
  PyDateTime_IMPORT;
  if (PyDateTimeAPI == nullptr) throw pybind11::error_already_set();
}

PyObject* Convert(const Batch& batch, const Value& value, const std::string& encoding, BadCells bad,
                  PyObject* decimal_type) {
  // With "replace" undecodable bytes raise no error, so the handling below is reached for bad text
  // only under "strict".
  PyObject* object = ToPython(batch, value, encoding, bad == BadCells::kNone ? "replace" : "strict", decimal_type);
  if (object != nullptr) return object;
  // Only a failed decoding counts as a bad cell. Other errors, such as an unknown codec name or
  // memory running out, go to the caller as exceptions.
  if (value.Type != Kind::kEncoded || !PyErr_ExceptionMatches(PyExc_UnicodeDecodeError)) {
    throw pybind11::error_already_set();
  }
  // Cleared before either way out: nullptr here promises that no error is set, and no further
  // object should be made with one pending.
  PyErr_Clear();
  if (bad == BadCells::kStop) return nullptr;
  return Checked(PyBytes_FromStringAndSize(batch.Bytes.data() + value.Start, static_cast<Py_ssize_t>(value.Size)));
}

// The list is made even for a typed column, so that MakeObjects has somewhere to put the values if
// the column falls back.
ColumnValues::ColumnValues(uint8_t type, bool arrays, size_t most) : objects_(Checked(PyList_New(0))) {
  mode_ = !arrays       ? Mode::kObjects
          : type == 'N' ? Mode::kInt
          : type == 'F' ? Mode::kFloat
          : type == 'L' ? Mode::kBool
          : type == 'D' ? Mode::kDate
                        : Mode::kObjects;
  // Room for all at once: a vector that grows copies what it holds into
  // fresh memory each time.
  if (mode_ == Mode::kInt || mode_ == Mode::kDate) ints_.reserve(most);
  if (mode_ == Mode::kFloat) floats_.reserve(most);
  if (mode_ == Mode::kBool) bools_.reserve(most);
}

bool ColumnValues::AddTyped(const Value& value) {
  const Kind kind = value.Type;
  // NumPy's int64 has no missing value, so the first None, like the first fraction, moves the
  // whole column to doubles: 1, 2, None becomes 1.0, 2.0, NaN. This comes before the switch so
  // that the value itself is then added as a float.
  if (mode_ == Mode::kInt && (kind == Kind::kFloat || kind == Kind::kNone)) {
    floats_.assign(ints_.begin(), ints_.end());
    ints_.clear();
    mode_ = Mode::kFloat;
  }
  switch (mode_) {
    case Mode::kInt:
      if (kind != Kind::kInt) return false;
      ints_.push_back(value.Int);
      return true;
    case Mode::kFloat:
      if (kind != Kind::kInt && kind != Kind::kFloat && kind != Kind::kNone) return false;
      floats_.push_back(kind == Kind::kInt     ? static_cast<double>(value.Int)
                        : kind == Kind::kFloat ? value.Float
                                               : std::numeric_limits<double>::quiet_NaN());
      return true;
    case Mode::kBool:
      // A None is refused here too, as a bool array has no spare value for it, and the column
      // becomes a list.
      if (kind != Kind::kBool) return false;
      bools_.push_back(static_cast<uint8_t>(value.Int));
      return true;
    case Mode::kDate:
      if (kind != Kind::kDate && kind != Kind::kNone) return false;
      ints_.push_back(kind == Kind::kDate ? Days(value.Int) : kNotATime);
      return true;
    case Mode::kObjects:
      return false;
  }
  return false;
}

size_t ColumnValues::AddTyped(const Batch& batch, size_t column, size_t width) {
  const size_t records = batch.Records.size();
  for (size_t r = 0; r < records; ++r) {
    // Values lie record after record: with width 3, column 1 of record 2 is at 2 * 3 + 1 = 7.
    // Records before the returned index are already stored, so a caller goes on from that index
    // with Add.
    if (!AddTyped(batch.Values[r * width + column])) return r;
  }
  return records;
}

bool ColumnValues::Add(const Batch& batch, const Value& value, const std::string& encoding, BadCells bad,
                       PyObject* decimal_type) {
  if (AddTyped(value)) return true;
  // The earlier values must enter the list before this one, or the column would lose its order.
  if (mode_ != Mode::kObjects) MakeObjects();
  // A text the same as the one before it is the same str: columns repeat
  // their values (a town, a code), and a str held again costs neither the
  // making nor the memory of a copy.
  PyObject* object = nullptr;
  if (value.Type == Kind::kText && last_text_ != nullptr &&
      SameText(last_text_, batch.Text.data() + value.Start, value.Size)) {
    object = last_text_;
    Py_INCREF(object);
  } else {
    object = Convert(batch, value, encoding, bad, decimal_type);
    if (object != nullptr && value.Type == Kind::kText) last_text_ = object;
  }
  // A bad cell that stops the batch adds nothing to the list.
  if (object == nullptr) return false;
  const int appended = PyList_Append(objects_, object);
  // The list took a reference of its own, so this one is dropped whether or not the append worked.
  // For a text, last_text_ then relies on the list's reference.
  Py_DECREF(object);
  if (appended != 0) throw pybind11::error_already_set();
  return true;
}

void ColumnValues::MakeObjects() {
  // Uses up the reference it is given, which is why None is increfed before each call below.
  const auto append = [this](PyObject* object) {
    const int appended = PyList_Append(objects_, Checked(object));
    Py_DECREF(object);
    if (appended != 0) throw pybind11::error_already_set();
  };
  switch (mode_) {
    case Mode::kInt:
      for (const int64_t v : ints_) append(PyLong_FromLongLong(v));
      break;
    case Mode::kFloat:
      // A number read is never NaN: NaN stands for None.
      for (const double v : floats_) {
        if (std::isnan(v)) {
          Py_INCREF(Py_None);
          append(Py_None);
        } else {
          append(PyFloat_FromDouble(v));
        }
      }
      break;
    case Mode::kBool:
      for (const uint8_t v : bools_) append(PyBool_FromLong(v));
      break;
    case Mode::kDate:
      for (const int64_t v : ints_) {
        if (v == kNotATime) {
          Py_INCREF(Py_None);
          append(Py_None);
        } else {
          // The reverse of Days: 31 becomes 1970-02-01.
          const std::chrono::year_month_day day{std::chrono::sys_days(std::chrono::days(v))};
          append(PyDate_FromDate(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
                                 static_cast<int>(static_cast<unsigned>(day.day()))));
        }
      }
      break;
    case Mode::kObjects:
      break;
  }
  ints_ = {};
  floats_ = {};
  bools_ = {};
  // From here AddTyped refuses every value, so Add goes straight to making objects.
  mode_ = Mode::kObjects;
}

void* ArrayMemory::Data() {
  return std::visit([](auto& items) { return static_cast<void*>(items.data()); }, items_);
}

size_t ArrayMemory::Size() const {
  // The size in bytes, as three int64 values give 24. sizeof does not evaluate items[0], so an
  // empty vector is fine.
  return std::visit([](const auto& items) { return items.size() * sizeof(items[0]); }, items_);
}

PyObject* ColumnValues::Take() {
  const auto array = [](const char* dtype, auto& items) {
    // The vector is moved, not copied, into the Python-owned ArrayMemory, which leaves the
    // column's own vector without its values: take a typed column once, after the last Add.
    PyObject* memory = pybind11::cast(ArrayMemory(std::move(items))).release().ptr();
    return Checked(Py_BuildValue("(sN)", dtype, memory));
  };
  switch (mode_) {
    case Mode::kInt:
      return array("int64", ints_);
    case Mode::kFloat:
      return array("float64", floats_);
    case Mode::kBool:
      return array("bool", bools_);
    case Mode::kDate:
      return array("datetime64[D]", ints_);
    case Mode::kObjects:
      break;
  }
  // "O" adds a reference where "N" above gives one away: the column keeps its own on objects_ for
  // the destructor to drop, and the caller gets the same list, not a copy.
  PyObject* taken = Checked(Py_BuildValue("(sO)", "list", objects_));
  return taken;
}

}  // namespace pycore
