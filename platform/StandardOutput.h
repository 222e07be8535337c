// The process's standard output as the programs' reports leave: held in
// a buffer and written a piece at a time, every write checked. One
// implementation per platform lives in posix/ and win32/, in the target
// zentrova_process.

#ifndef ZENTROVA_PLATFORM_STANDARDOUTPUT_H_
#define ZENTROVA_PLATFORM_STANDARDOUTPUT_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// Standard output. After a failure nothing more is written.
class Output {
 public:
  // Text is held until piece bytes or more are, then written out.
  explicit Output(size_t piece = size_t{64} << 10) : piece_(piece) {}
  virtual ~Output() = default;

  // Adds text, which is written out whole with the piece it ends; false
  // once a write has failed.
  bool Write(std::string_view text);

  // Adds text as Write does, taking its memory instead of copying it, and
  // leaves text empty, with the memory of a text already written out
  // where there is one. False when a write failed, this one's or one
  // before; after one before, text is left as it was.
  bool Give(std::string& text);

  // Writes out what is held; false when this or any write before failed.
  bool Flush();

  // Writes out what is held and closes standard output; false when this
  // or any write before failed.
  bool Close();

  // The first failure; empty while there was none.
  const std::error_code& Failure() const { return failure_; }

 protected:
  // Writes all of bytes.
  virtual std::error_code Put(std::string_view bytes) = 0;

  // Writes all of pieces, one after the other: by default joined, at once
  // by Put.
  virtual std::error_code PutAll(const std::vector<std::string>& pieces);

  // Closes standard output.
  virtual std::error_code End() = 0;

  // Records error as the first failure.
  void Fail(const std::error_code& error) {
    if (!failure_) failure_ = error;
  }

 private:
  // An empty string, with the memory of a piece written out where there
  // is one.
  std::string Spare();

  const size_t piece_;
  // The text held, in the order it came: what Write is given is added to the
  // last piece.
  std::vector<std::string> pieces_;
  size_t held_ = 0;                 // bytes in pieces_
  std::vector<std::string> spare_;  // pieces written out, emptied, their memory kept
  std::string joined_;              // PutAll's by default
  std::error_code failure_;
};

// The process's standard output. On Linux standard input, output and
// error are made to stay taken (by /dev/null when closed), so that no file
// opened later gets their numbers; a closed standard output is a failure
// from the start.
std::unique_ptr<Output> StandardOutput();

}  // namespace platform

#endif  // ZENTROVA_PLATFORM_STANDARDOUTPUT_H_
