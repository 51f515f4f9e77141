// Splitting and classifying command lines, member order, wildcard matching. Portable.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "archiver/unlha.h"

namespace nemuris::lzh {
namespace {

using Strings = std::vector<std::string>;

TEST(ParseCommandLine, SplitsAndClassifies) {
  const struct {
    const char* line;
    char command;
    Strings switches, args;
  } cases[] = {
      {"a C:\\windows\\temp\\20000803.lzh C:\\windows\\temp\\*.ast", 'a', {},
       {"C:\\windows\\temp\\20000803.lzh", "C:\\windows\\temp\\*.ast"}},
      {"s -gu1 C:\\t\\x.lzh C:\\t\\ -grx.exe", 's', {"-gu1", "-grx.exe"}, {"C:\\t\\x.lzh", "C:\\t\\"}},
      {"  A\tx.lzh   *.ast  ", 'a', {}, {"x.lzh", "*.ast"}},
      {"a \"C:\\My Files\\b.lzh\" \"C:\\My Files\\*.ast\"", 'a', {},
       {"C:\\My Files\\b.lzh", "C:\\My Files\\*.ast"}},
      {"a \"C:\\My Files\\\"*.ast x", 'a', {}, {"C:\\My Files\\*.ast", "x"}},
      {"a C:\\\"My Files\"\\b.lzh", 'a', {}, {"C:\\My Files\\b.lzh"}},
      {"a \"-notaswitch\" y", 'a', {}, {"-notaswitch", "y"}},
      {"a \"\" y", 'a', {}, {"", "y"}},
      {"s -gu1 \"C:\\a b\\x.lzh\" \"C:\\a b\\\" \"-grmy x.exe\"", 's', {"-gu1"},
       {"C:\\a b\\x.lzh", "C:\\a b\\", "-grmy x.exe"}},
      {"s x.lzh -gr\"my x.exe\" out", 's', {"-grmy x.exe"}, {"x.lzh", "out"}},
  };
  for (const auto& c : cases) {
    CommandLine cl;
    EXPECT_EQ(ParseCommandLine(c.line, &cl), kOk) << c.line;
    EXPECT_EQ(cl.command, c.command) << c.line;
    EXPECT_EQ(cl.switches, c.switches) << c.line;
    EXPECT_EQ(cl.args, c.args) << c.line;
  }
}

TEST(ParseCommandLine, Errors) {
  const struct {
    const char* line;
    Result want;
  } cases[] = {
      {"", kBadCommand},
      {"   ", kBadCommand},
      {"ab x.lzh", kBadCommand},
      {"1 x.lzh", kBadCommand},
      {"-a x.lzh", kBadCommand},
      {"a \"x.lzh", kBadCommand},
      {"a x.lzh \"*.ast", kBadCommand},
      {"a", kMissingArgument},
      {"s -gu1 -grx.exe", kMissingArgument},
  };
  for (const auto& c : cases) {
    CommandLine cl;
    EXPECT_EQ(ParseCommandLine(c.line, &cl), c.want) << "[" << c.line << "]";
  }
}

// A file access that must never be reached: command-line errors stop before any file work.
class NoFiles : public ArchiveFiles {
 public:
  bool Expand(const std::string&, std::vector<FoundFile>*) override { return Touch(); }
  bool ReadAll(const std::string&, std::vector<std::uint8_t>*) override { return Touch(); }
  std::string Join(const std::string& a, const std::string& b) override { return a + b; }
  bool WriteTemporary(const std::string&, const std::vector<std::uint8_t>&, std::string*) override {
    return Touch();
  }
  bool Replace(const std::string&, const std::string&) override { return Touch(); }
  void Remove(const std::string&) override { Touch(); }
  int touched = 0;

 private:
  bool Touch() {
    touched++;
    return false;
  }
};

TEST(Run, RejectsBadCommandLinesBeforeTouchingFiles) {
  const struct {
    const char* line;
    Result want;
  } cases[] = {
      {"", kBadCommand},
      {"x a.lzh", kBadCommand},
      {"a \"a.lzh", kBadCommand},
      {"a", kMissingArgument},
      {"a a.lzh", kMissingArgument},
      {"a -r a.lzh *.ast", kBadSwitch},
      {"a -zff a.lzh *.ast", kBadSwitch},
      {"a -z a.lzh *.ast", kBadSwitch},
      {"s a.lzh out\\", kMissingArgument},
      {"s -gu1 a.lzh -grx.exe", kMissingArgument},
      {"s -gu1 a.lzh out\\ extra -grx.exe", kMissingArgument},
      {"s -gu2 a.lzh out\\ -grx.exe", kBadSwitch},
      {"s -gw1 a.lzh out\\ -grx.exe", kBadSwitch},
      {"s -gu1 a.lzh out\\ -gr", kMissingArgument},
      // The output name is a plain file name: no folder, no drive, in any spelling.
      {"s -gu1 a.lzh out\\ -gr..\\x.exe", kBadSwitch},
      {"s -gu1 a.lzh out\\ -gr\\x.exe", kBadSwitch},
      {"s -gu1 a.lzh out\\ -grsub/x.exe", kBadSwitch},
      {"s -gu1 a.lzh out\\ -grC:x.exe", kBadSwitch},
      {"s -gu1 a.lzh out\\ -gr\"C:\\My Dir\\x.exe\"", kBadSwitch},
      {"s -gu1 a.lzh out\\ -gr..", kBadSwitch},
      {"t -v a.lzh", kBadSwitch},
      {"t a.lzh b.lzh", kMissingArgument},
  };
  for (const auto& c : cases) {
    NoFiles files;
    std::string message;
    EXPECT_EQ(lzh::Run(c.line, files, &message), c.want) << c.line;
    EXPECT_EQ(files.touched, 0) << c.line;
    EXPECT_FALSE(message.empty()) << c.line;
  }
}

TEST(Run, TakesAShiftJisOutputNameWhoseTrailByteIsABackslash) {
  // 0x95 0x5C is one character; its trail byte is no folder separator. The name passes, and the
  // command goes on to read the archive.
  NoFiles files;
  std::string message;
  EXPECT_EQ(lzh::Run("s -gu1 a.lzh out\\ -gr\x95\x5C.exe", files, &message), kReadError) << message;
  EXPECT_GT(files.touched, 0);
}

TEST(NameLess, NumbersByValueThenText) {
  const Strings sorted = {"0.ast", "1.ast", "2.ast", "9.ast", "10.ast", "11.ast", "100.ast",
                          "a.dat", "B.dat", "b.dat", "c10.txt", "C11.TXT", "c100.txt"};
  for (std::size_t i = 0; i < sorted.size(); i++)
    for (std::size_t j = 0; j < sorted.size(); j++)
      EXPECT_EQ(NameLess(sorted[i], sorted[j]), i < j) << sorted[i] << " / " << sorted[j];
}

TEST(NameLess, ShiftJisTrailBytesAreNotDigits) {
  // 0x82 0x4F and 0x82 0x50 are the full-width digits zero and one; no ASCII digit inside.
  const std::string a = "\x82\x4F.ast", b = "\x82\x50.ast";
  EXPECT_TRUE(NameLess(a, b));
  EXPECT_FALSE(NameLess(b, a));
  EXPECT_FALSE(NameLess(a, a));
}

char Upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

TEST(WildcardMatch, StarsQuestionMarksAndCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.ast", "0.ast", true},       {"*.ast", "10.AST", true},   {"*.AST", "x.ast", true},
      {"*.ast", "x.asta", false},     {"*.ast", "ast", false},     {"?.ast", "1.ast", true},
      {"?.ast", "10.ast", false},     {"*", "anything", true},     {"*", "", true},
      {"a*b*c", "aXXbYYc", true},     {"a*b*c", "aXXbYY", false},  {"*.*", "x.y", true},
      {"user.dat", "USER.DAT", true}, {"user.dat", "user.da", false}, {"**", "x", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name, Upper), c.match) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace nemuris::lzh
