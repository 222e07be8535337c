// Plain values made Python objects, a cell at a time or a whole column
// at once. Everything here runs with the interpreter's lock held.

#ifndef ZENTROVA_PYTHON_CORE_PYVALUES_H_
#define ZENTROVA_PYTHON_CORE_PYVALUES_H_

#include <Python.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "python/core/CellValues.h"

namespace pycore {

// Imports the datetime module's C interface; throws pybind11's
// error_already_set when it cannot.
void ImportDateTime();

// The object value stands for, a new reference: text left to a codec is
// decoded by encoding, with U+FFFD for what it cannot decode where bad
// cells become None, its bytes where they are kept. nullptr, with no
// Python error set, for such text where bad cells stop the batch; throws
// pybind11's error_already_set for any other failure.
PyObject* Convert(const Batch& batch, const Value& value, const std::string& encoding, BadCells bad,
                  PyObject* decimal_type);

// The bytes of a column's typed array, held for NumPy, which takes them
// through the buffer protocol as they are: no copy, and no fresh memory
// filled while the interpreter's lock is held.
class ArrayMemory {
 public:
  template <typename Item>
  explicit ArrayMemory(std::vector<Item> items) : items_(std::move(items)) {}

  void* Data();
  size_t Size() const;  // in bytes

 private:
  std::variant<std::vector<int64_t>, std::vector<double>, std::vector<uint8_t>> items_;
};

// One column's values gathered over many batches: a list of objects, or,
// where arrays are wanted, the bytes of a NumPy array of one type for as
// long as the values allow (N whole numbers int64, other numbers float64
// with NaN for None, L bool, D days since 1970 with NaT for None).
class ColumnValues {
 public:
  // type is the column's type letter; arrays whether typed arrays are
  // wanted at all; most the most values it will be given.
  ColumnValues(uint8_t type, bool arrays, size_t most);
  ~ColumnValues() { Py_XDECREF(objects_); }
  ColumnValues(const ColumnValues&) = delete;
  ColumnValues& operator=(const ColumnValues&) = delete;

  // Adds the values of column (of width) of batch's records as long as
  // they keep to a typed array, and returns the index of the first record
  // not added. Calls nothing of Python: it may run without the lock.
  size_t AddTyped(const Batch& batch, size_t column, size_t width);

  // Adds value; false as Convert gives nullptr.
  bool Add(const Batch& batch, const Value& value, const std::string& encoding, BadCells bad, PyObject* decimal_type);

  // ("list", list) or (dtype name, ArrayMemory of the array's bytes), a
  // new reference; the ArrayMemory's type must be known to Python.
  PyObject* Take();

 private:
  enum class Mode { kInt, kFloat, kBool, kDate, kObjects };

  // Adds value where it keeps to the typed array, without Python.
  bool AddTyped(const Value& value);

  // Turns the typed values gathered so far into objects.
  void MakeObjects();

  Mode mode_;
  std::vector<int64_t> ints_;  // kInt, and kDate as days since 1970 (NumPy's NaT for None)
  std::vector<double> floats_;
  std::vector<uint8_t> bools_;
  PyObject* objects_;              // owned
  PyObject* last_text_ = nullptr;  // the last text added, held by objects_
};

}  // namespace pycore

#endif  // ZENTROVA_PYTHON_CORE_PYVALUES_H_
