#include "python/core/ReportObjects.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "python/core/ReportTape.h"

namespace py = pybind11;

namespace pycore {
namespace {

// The words kept, and the longest kept.
constexpr size_t kWordsLog = 8;
constexpr size_t kLongestWord = 32;

// The str of text. CPython's decoder replaces the bytes that are not
// UTF-8 as the JSON writer does: each byte no character starts with, and
// each character cut short (as far as its bytes fit), by one U+FFFD.
PyObject* Decoded(std::string_view text) {
  PyObject* made = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (made == nullptr) throw py::error_already_set();
  return made;
}

// A hash of a short text from its length and its first and last eight
// bytes (all of them where it is shorter).
size_t WordHash(std::string_view text) {
  uint64_t head = 0;
  uint64_t tail = 0;
  if (text.size() >= 8) {
    std::memcpy(&head, text.data(), 8);
    std::memcpy(&tail, text.data() + text.size() - 8, 8);
  } else {
    for (const char c : text) head = head << 8 | static_cast<uint8_t>(c);
  }
  const uint64_t mixed = (head ^ (tail * 0xC2B2AE3D27D4EB4FU) ^ text.size()) * 0x9E3779B97F4A7C15U;
  return static_cast<size_t>(mixed >> (64 - kWordsLog));
}

}  // namespace

// Gathers the values of each object and array until its end, then makes
// it at its full size at once; a finished value goes to the object or
// array open around it, or is the result when none is. The values
// waiting are owned here, so that a failure frees all.
class ObjectsOut final {
 public:
  explicit ObjectsOut(ReportObjects& objects) : objects_(objects) {}
  ~ObjectsOut() {
    Py_XDECREF(result_);
    for (const Member& member : members_) Py_DECREF(member.Value);
  }
  ObjectsOut(const ObjectsOut&) = delete;
  ObjectsOut& operator=(const ObjectsOut&) = delete;

  // The value given, a new reference.
  PyObject* Take() {
    if (result_ == nullptr) throw std::invalid_argument("no value on the tape");
    return std::exchange(result_, nullptr);
  }

  void BeginObject() { Begin(true); }
  void EndObject() { End(true); }
  void BeginArray() { Begin(false); }
  void EndArray() { End(false); }
  void Key(uint16_t id) { key_ = objects_.Name(id); }
  void String(std::string_view text) { Put(objects_.Text(text)); }
  void Signed(int64_t value) { Put(PyLong_FromLongLong(value)); }
  void Unsigned(uint64_t value) { Put(PyLong_FromUnsignedLongLong(value)); }
  // What is no number is written null.
  void Real(double value) {
    if (std::isfinite(value)) {
      Put(PyFloat_FromDouble(value));
    } else {
      Null();
    }
  }
  void Bool(bool value) { Put(PyBool_FromLong(value)); }
  void Null() {
    Py_INCREF(Py_None);
    Put(Py_None);
  }

 private:
  struct Open {
    bool Object;
    size_t First;   // its first member in members_
    PyObject* Key;  // its name in the object around it, borrowed
  };
  struct Member {
    PyObject* Key;    // borrowed from the names; nullptr in an array
    PyObject* Value;  // owned
  };

  // Takes the new reference value.
  void Put(PyObject* value) {
    if (value == nullptr) throw py::error_already_set();
    if (open_.empty()) {
      Py_XDECREF(result_);
      result_ = value;
      return;
    }
    if (open_.back().Object == (key_ == nullptr)) {
      Py_DECREF(value);
      throw std::invalid_argument("a member without a name, or a name in an array, on the tape");
    }
    try {
      members_.push_back({key_, value});
    } catch (...) {
      Py_DECREF(value);
      throw;
    }
    key_ = nullptr;
  }

  void Begin(bool object) {
    open_.push_back({object, members_.size(), key_});
    key_ = nullptr;
  }

  void End(bool object) {
    if (open_.empty() || open_.back().Object != object) {
      throw std::invalid_argument("an end that does not match its beginning on the tape");
    }
    const Open open = open_.back();
    open_.pop_back();
    const auto count = static_cast<Py_ssize_t>(members_.size() - open.First);
    Member* const members = members_.data() + open.First;
    // Made at its size, a dict grows no table and a list no array as they
    // fill.
    PyObject* made = object ? _PyDict_NewPresized(count) : PyList_New(count);
    if (made == nullptr) throw py::error_already_set();
    if (object) {
      for (Py_ssize_t i = 0; i < count; ++i) {
        if (PyDict_SetItem(made, members[i].Key, members[i].Value) != 0) {
          Py_DECREF(made);
          throw py::error_already_set();
        }
      }
      for (Py_ssize_t i = 0; i < count; ++i) Py_DECREF(members[i].Value);
    } else {
      for (Py_ssize_t i = 0; i < count; ++i) PyList_SET_ITEM(made, i, members[i].Value);
    }
    members_.resize(open.First);
    key_ = open.Key;
    Put(made);
  }

  ReportObjects& objects_;
  PyObject* result_ = nullptr;   // owned
  std::vector<Open> open_;       // innermost last
  std::vector<Member> members_;  // of the open objects and arrays
  PyObject* key_ = nullptr;      // borrowed from the names
};

ReportObjects::~ReportObjects() {
  for (PyObject* name : names_) Py_XDECREF(name);
  for (const Word& word : words_) Py_XDECREF(word.Text);
}

py::object ReportObjects::Play(std::string_view tape, size_t& taken) {
  ObjectsOut out(*this);
  taken = PlayValue(tape, out, [&out](uint16_t id) { out.Key(id); });
  return py::reinterpret_steal<py::object>(out.Take());
}

PyObject* ReportObjects::Text(std::string_view text) {
  if (text.size() > kLongestWord) return Decoded(text);
  if (words_.empty()) words_.resize(size_t{1} << kWordsLog);
  Word& word = words_[WordHash(text)];
  if (word.Text == nullptr || word.Bytes != text) {
    PyObject* made = Decoded(text);
    try {
      word.Bytes = text;
    } catch (...) {
      Py_DECREF(made);
      throw;
    }
    Py_XDECREF(word.Text);
    word.Text = made;
  }
  Py_INCREF(word.Text);
  return word.Text;
}

PyObject* ReportObjects::Name(uint16_t id) {
  if (id < names_.size() && names_[id] != nullptr) return names_[id];
  PyObject* text = Decoded(NameOf(id));
  PyUnicode_InternInPlace(&text);
  try {
    if (id >= names_.size()) names_.resize(size_t{id} + 1);
  } catch (...) {
    Py_DECREF(text);
    throw;
  }
  names_[id] = text;
  return text;
}

}  // namespace pycore
