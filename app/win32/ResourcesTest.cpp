// The Windows program's manifest and version resource, read back from the
// built file the way Windows reads them.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/Win32.h"

namespace {

// Reads the manifest and the version resource out of the built program and compares them with
// expected values, partly formed from the project's version macros. Each fixture loads its
// resource afresh before a test: the manifest as XML text in manifest_, the version block as raw
// bytes in block_. Manifest tests search the text through ElementsNamed, a small scanner rather
// than a full XML parser; version tests look values up through Value. A failed assertion in SetUp
// keeps the test body from running, so the bodies rely on loaded data.
std::wstring ProgramPath() { return std::filesystem::path(ZENTROVA_EXE).make_preferred().wstring(); }

// One element of an XML text: its attributes and the text up to the next
// tag.
struct Element {
  std::map<std::string, std::string> attributes;
  std::string text;
};

// Run before any search, since ElementsNamed would also count tags inside comments. Each pass
// removes at least the opening mark, so the loop ends.
std::string WithoutComments(std::string xml) {
  for (std::size_t start; (start = xml.find("<!--")) != std::string::npos;) {
    const std::size_t end = xml.find("-->", start);
    // An unclosed comment is cut to the end of the text. In "a<!--b-->c" start is 1 and end is 6,
    // so 8 characters go and "ac" stays.
    xml.erase(start, end == std::string::npos ? std::string::npos : end + 3 - start);
  }
  return xml;
}

// The elements named name (without a namespace prefix), in order.
std::vector<Element> ElementsNamed(const std::string& xml, const std::string& name) {
  std::vector<Element> found;
  const std::string opening = "<" + name;
  for (std::size_t at = xml.find(opening); at != std::string::npos; at = xml.find(opening, at + 1)) {
    const std::size_t after_name = at + opening.size();
    // The name must end here, so a search for dpiAware passes over dpiAwareness.
    if (after_name >= xml.size() || std::string(" \t\r\n/>").find(xml[after_name]) == std::string::npos) continue;
    const std::size_t tag_end = xml.find('>', after_name);
    if (tag_end == std::string::npos) break;
    Element element;
    const std::string tag = xml.substr(after_name, tag_end - after_name);
    // Only attributes written as key="value", in double quotes and with no space around the equals
    // sign, are picked up.
    for (std::size_t pos = 0;;) {
      const std::size_t equals = tag.find("=\"", pos);
      if (equals == std::string::npos) break;
      // For the tag text ' level="asInvoker"' equals is 6, key_start 1 and value_end 17, which
      // gives the key level and the 9 characters of asInvoker.
      const std::size_t key_start = tag.find_last_of(" \t\r\n", equals) + 1;
      const std::size_t value_end = tag.find('"', equals + 2);
      if (value_end == std::string::npos) break;
      element.attributes[tag.substr(key_start, equals - key_start)] = tag.substr(equals + 2, value_end - equals - 2);
      pos = value_end + 1;
    }
    // A self-closing element keeps an empty text. If no further tag follows, the count wraps to a
    // huge number and substr stops at the end of the text.
    if (tag.empty() || tag.back() != '/') element.text = xml.substr(tag_end + 1, xml.find('<', tag_end) - tag_end - 1);
    found.push_back(element);
  }
  return found;
}

class Win32ManifestTest : public testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data, the program is not run and its imports are not resolved.
    const HMODULE module =
        ::LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "cannot load " << ZENTROVA_EXE << " as data, error " << ::GetLastError();
    // Windows looks for a program's own manifest under resource id 1.
    const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (resource != nullptr) {
      const HGLOBAL loaded = ::LoadResource(module, resource);
      const auto* bytes = static_cast<const char*>(::LockResource(loaded));
      // The bytes lie inside the mapped module and need not end in a zero, so they are copied by
      // size before FreeLibrary.
      if (bytes != nullptr) manifest_ = WithoutComments(std::string(bytes, ::SizeofResource(module, resource)));
    }
    ::FreeLibrary(module);
    // Checked after the release so that a failure does not skip it; a missing, unreadable or empty
    // manifest all end here.
    ASSERT_FALSE(manifest_.empty()) << ZENTROVA_EXE << " has no manifest";
  }

  std::string manifest_;
};

TEST_F(Win32ManifestTest, RunsAsItsCallerWithoutVirtualization) {
  const std::vector<Element> levels = ElementsNamed(manifest_, "requestedExecutionLevel");
  ASSERT_EQ(levels.size(), 1u);
  // A missing attribute makes at() throw, which also fails the test.
  EXPECT_EQ(levels[0].attributes.at("level"), "asInvoker");
  EXPECT_EQ(levels[0].attributes.at("uiAccess"), "false");
  EXPECT_EQ(ElementsNamed(manifest_, "trustInfo").size(), 1u);
}

TEST_F(Win32ManifestTest, NamesEveryWindowsFromSevenToEleven) {
  std::set<std::string> ids;
  for (const Element& os : ElementsNamed(manifest_, "supportedOS")) ids.insert(os.attributes.at("Id"));
  const std::set<std::string> expected = {
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
  };
  // Whole sets are compared: a missing or an additional id fails, a repeated one does not.
  EXPECT_EQ(ids, expected);
}

TEST_F(Win32ManifestTest, NamesItselfAndDependsOnCommonControlsSix) {
  const std::string own_version = std::to_string(ZENTROVA_VERSION_MAJOR) + "." +
                                  std::to_string(ZENTROVA_VERSION_MINOR) + "." +
                                  std::to_string(ZENTROVA_VERSION_PATCH) + ".0";
  const std::map<std::string, std::map<std::string, std::string>> expected = {
      {"Zentrova", {{"type", "win32"}, {"version", own_version}, {"processorArchitecture", "x86"}}},
      {"Microsoft.Windows.Common-Controls",
       {{"type", "win32"},
        {"version", "6.0.0.0"},
        {"processorArchitecture", "x86"},
        {"publicKeyToken", "6595b64144ccf1df"}}},
  };
  std::map<std::string, std::map<std::string, std::string>> found;
  for (const Element& identity : ElementsNamed(manifest_, "assemblyIdentity")) {
    std::map<std::string, std::string> attributes = identity.attributes;
    // Copied before the erase below; an identity without a name lands under an empty key and fails
    // the comparison.
    const std::string name = attributes["name"];
    attributes.erase("name");
    // The language may be present or absent; any other additional attribute fails the test.
    attributes.erase("language");
    found[name] = attributes;
  }
  EXPECT_EQ(found, expected);
  EXPECT_EQ(ElementsNamed(manifest_, "dependentAssembly").size(), 1u);
}

TEST_F(Win32ManifestTest, KeepsItsDpiAwareness) {
  const std::vector<Element> dpi = ElementsNamed(manifest_, "dpiAware");
  ASSERT_EQ(dpi.size(), 1u);
  // The match is exact, so even whitespace around the word fails.
  EXPECT_EQ(dpi[0].text, "true");
}

class Win32VersionTest : public testing::Test {
 protected:
  void SetUp() override {
    const DWORD size = ::GetFileVersionInfoSizeW(ProgramPath().c_str(), nullptr);
    ASSERT_NE(size, 0u) << ZENTROVA_EXE << " has no version resource, error " << ::GetLastError();
    block_.resize(size);
    ASSERT_NE(::GetFileVersionInfoW(ProgramPath().c_str(), 0, size, block_.data()), 0);
  }

  // The value at path in the version block, or nullptr.
  void* Value(const std::wstring& path, UINT& length) {
    void* value = nullptr;
    // The result points into block_, so it must not be freed and lasts only as long as that
    // buffer. The length counts bytes for binary values but characters for strings.
    if (::VerQueryValueW(block_.data(), path.c_str(), &value, &length) == 0) return nullptr;
    return value;
  }

  std::vector<std::byte> block_;
};

TEST_F(Win32VersionTest, NumbersAreTheProjectsVersion) {
  UINT length = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Value(L"\\", length));
  ASSERT_NE(fixed, nullptr);
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Two 16-bit parts share each word: version 1.2.3 gives high 0x00010002 and low 0x00030000, the
  // fourth part being zero.
  const DWORD high = (ZENTROVA_VERSION_MAJOR << 16) | ZENTROVA_VERSION_MINOR;
  const DWORD low = ZENTROVA_VERSION_PATCH << 16;
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(Win32VersionTest, TextsNameTheProgramAndItsVersion) {
  UINT length = 0;
  const auto* translation = static_cast<const std::uint16_t*>(Value(L"\\VarFileInfo\\Translation", length));
  ASSERT_NE(translation, nullptr);
  // Four bytes make one pair of language and code page, the two numbers read below.
  ASSERT_GE(length, 4u);
  // Eight hexadecimal digits and the terminator; 0x0409 with 0x04B0 gives 040904b0, the name of
  // the string table searched below.
  wchar_t language[9];
  ::swprintf(language, 9, L"%04x%04x", translation[0], translation[1]);
  const std::wstring version = std::filesystem::path(ZENTROVA_VERSION_TEXT).wstring();
  const struct {
    const wchar_t* name;
    std::wstring value;
  } cases[] = {
      {L"FileVersion", version},      {L"ProductVersion", version},
      {L"ProductName", L"Zentrova"},  {L"OriginalFilename", L"zentrova.exe"},
      {L"InternalName", L"zentrova"},
  };
  for (const auto& c : cases) {
    const auto* text =
        static_cast<const wchar_t*>(Value(std::wstring(L"\\StringFileInfo\\") + language + L"\\" + c.name, length));
    ASSERT_NE(text, nullptr) << "no " << std::filesystem::path(c.name).string();
    EXPECT_EQ(std::wstring(text), c.value) << std::filesystem::path(c.name).string();
  }
}

}  // namespace
