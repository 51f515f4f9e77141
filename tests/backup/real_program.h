// A self-extracting program as the backup run makes it: the archiver's own a and s commands run
// on real files in a folder of the test's, so the proof of a whole backup is held to real bytes.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "archiver/archive_files.h"
#include "archiver/unlha.h"

namespace nemuris::testing {

// The program of `members` (name, bytes).
inline std::string RealProgram(const std::vector<std::pair<std::string, std::string>>& members) {
  char tmpl[] = "/tmp/nemuris-program.XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  for (const auto& [name, bytes] : members) std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  const auto files = lzh::MakeSystemFiles();
  std::string message;
  EXPECT_EQ(lzh::kOk, lzh::Run("a " + dir + "/x.lzh " + dir + "/*.ast", *files, &message)) << message;
  EXPECT_EQ(lzh::kOk, lzh::Run("s -gu1 " + dir + "/x.lzh " + dir + " -grx.exe", *files, &message)) << message;
  std::ifstream in(dir + "/x.exe", std::ios::binary);
  std::stringstream program;
  program << in.rdbuf();
  std::system(("rm -rf " + dir).c_str());
  return program.str();
}

}  // namespace nemuris::testing
