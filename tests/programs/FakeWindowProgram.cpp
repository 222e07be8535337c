// Stands in for zentrova-window beside a copy of zentrova: writes the
// arguments it was given, one a line, into the file "arguments" beside
// itself and ends with the exit status that FAKE_WINDOW_EXIT_STATUS names
// (0 when it is not set).

#include <cstdlib>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  std::ofstream out(folder / "arguments", std::ios::binary);
  for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  const char* status = std::getenv("FAKE_WINDOW_EXIT_STATUS");
  return status != nullptr ? std::atoi(status) : 0;
}
