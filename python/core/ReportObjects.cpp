#include "python/core/ReportObjects.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "python/core/ReportTape.h"

namespace py = pybind11;

namespace pycore {

// Gathers the values of each object and array until its end, then makes
// it at its full size at once; a finished value goes to the object or
// array open around it, or is the result when none is. The values
// waiting are owned here, so that a failure frees all.
class ObjectsOut final : public NumberedNamesOut {
 public:
  explicit ObjectsOut(ReportObjects& objects) : objects_(objects) {}
  ~ObjectsOut() override {
    Py_XDECREF(result_);
    for (PyObject* value : values_) Py_DECREF(value);
  }
  ObjectsOut(const ObjectsOut&) = delete;
  ObjectsOut& operator=(const ObjectsOut&) = delete;

  // The value given, a new reference.
  PyObject* Take() {
    if (result_ == nullptr) throw std::invalid_argument("no value on the tape");
    return std::exchange(result_, nullptr);
  }

  void BeginObject() override { Begin(true); }
  void EndObject() override { End(true); }
  void BeginArray() override { Begin(false); }
  void EndArray() override { End(false); }
  void Key(std::string_view name) override { KeyNumber(NameId(name)); }
  void KeyNumber(uint16_t id) override { key_ = objects_.Name(id); }
  // CPython's decoder replaces the bytes that are not UTF-8 as the JSON
  // writer does: each byte no character starts with, and each character
  // cut short (as far as its bytes fit), by one U+FFFD.
  void String(std::string_view text) override {
    Put(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
  }
  void Signed(int64_t value) override { Put(PyLong_FromLongLong(value)); }
  void Unsigned(uint64_t value) override { Put(PyLong_FromUnsignedLongLong(value)); }
  // What is no number is written null.
  void Real(double value) override {
    if (std::isfinite(value)) {
      Put(PyFloat_FromDouble(value));
    } else {
      Null();
    }
  }
  void Bool(bool value) override { Put(PyBool_FromLong(value)); }
  void Null() override {
    Py_INCREF(Py_None);
    Put(Py_None);
  }

 private:
  struct Open {
    bool Object;
    size_t First;   // its first value in values_
    PyObject* Key;  // its name in the object around it, borrowed
  };

  // Takes the new reference value.
  void Put(PyObject* value) {
    if (value == nullptr) throw py::error_already_set();
    if (open_.empty()) {
      Py_XDECREF(result_);
      result_ = value;
      return;
    }
    if (open_.back().Object && key_ == nullptr) {
      Py_DECREF(value);
      throw std::invalid_argument("a member without a name on the tape");
    }
    try {
      names_.push_back(key_);
      values_.push_back(value);
    } catch (...) {
      Py_DECREF(value);
      throw;
    }
    key_ = nullptr;
  }

  void Begin(bool object) {
    open_.push_back({object, values_.size(), key_});
    key_ = nullptr;
  }

  void End(bool object) {
    if (open_.empty() || open_.back().Object != object) {
      throw std::invalid_argument("an end that does not match its beginning on the tape");
    }
    const size_t first = open_.back().First;
    key_ = open_.back().Key;
    open_.pop_back();
    const auto count = static_cast<Py_ssize_t>(values_.size() - first);
    // Made at its size, a dict grows no table and a list no array as they
    // fill.
    PyObject* made = object ? _PyDict_NewPresized(count) : PyList_New(count);
    if (made == nullptr) throw py::error_already_set();
    for (Py_ssize_t i = 0; i < count; ++i) {
      const size_t at = first + static_cast<size_t>(i);
      if (object) {
        if (PyDict_SetItem(made, names_[at], values_[at]) != 0) {
          Py_DECREF(made);
          throw py::error_already_set();
        }
        Py_DECREF(values_[at]);
      } else {
        PyList_SET_ITEM(made, i, values_[at]);
      }
      // Owned by made now, or freed.
      values_[at] = nullptr;
    }
    values_.resize(first);
    names_.resize(first);
    Put(made);
  }

  ReportObjects& objects_;
  PyObject* result_ = nullptr;     // owned
  std::vector<Open> open_;         // innermost last
  std::vector<PyObject*> values_;  // owned; the values of the open objects and arrays
  std::vector<PyObject*> names_;   // borrowed from the names; beside each value of an object
  PyObject* key_ = nullptr;        // borrowed from the names
};

ReportObjects::~ReportObjects() {
  for (PyObject* name : names_) Py_XDECREF(name);
}

py::object ReportObjects::Play(std::string_view tape, size_t& taken) {
  ObjectsOut out(*this);
  taken = PlayValue(tape, out);
  return py::reinterpret_steal<py::object>(out.Take());
}

PyObject* ReportObjects::Name(uint16_t id) {
  if (id < names_.size() && names_[id] != nullptr) return names_[id];
  const std::string_view name = NameOf(id);
  PyObject* text = PyUnicode_DecodeUTF8(name.data(), static_cast<Py_ssize_t>(name.size()), "replace");
  if (text == nullptr) throw py::error_already_set();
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
