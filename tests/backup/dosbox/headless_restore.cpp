#include "tests/backup/dosbox/headless_restore.h"

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "tests/backup/dosbox/dosbox_restore.h"

namespace nemuris::testing {
namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// KEYS.COM: three Returns into the BIOS keyboard buffer, for the batch's Pause to read.
//   mov ah, 05h / mov cx, 1C0Dh / int 16h   (three times)   ret
std::string KeysProgram() {
  const std::string one = "\xB4\x05\xB9\x0D\x1C\xCD\x16";
  return one + one + one + "\xC3";
}

}  // namespace

HeadlessResult RunHeadlessRestore(const HeadlessRestore& run, const fs::path& work) {
  fs::create_directories(work);
  WriteHostFile(run.tools / "KEYS.COM", KeysProgram());
  fs::remove(run.tools / "END.TXT");
  std::ostringstream conf;
  conf << "[sdl]\nfullscreen=false\n[cpu]\ncycles=max\n[autoexec]\n";
  for (const auto& d : run.drives) {
    conf << (d.image ? "imgmount " : "mount ") << d.letter << " \"" << fs::absolute(d.source).string() << "\""
         << (d.image || d.floppy ? " -t floppy" : "") << "\n";
  }
  conf << "mount t \"" << fs::absolute(run.tools).string() << "\"\n"
       << "set PATH=Z:\\;T:\\\n"
       << run.startDrive << ":\n"
       << "T:\\KEYS.COM\n"
       << "T:\\BATRUN.COM " << run.batch << "\n"
       << "echo end> T:\\END.TXT\n"
       << "exit\n";
  WriteHostFile(work / "dosbox.conf", conf.str());
  const std::string command = "cd " + Quote(work.string()) +
                              " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --kill-after=5 120 dosbox -conf " +
                              Quote((work / "dosbox.conf").string()) + " -noconsole >" +
                              Quote((work / "dosbox.out").string()) + " 2>&1";
  const int status = std::system(command.c_str());
  HeadlessResult result;
  result.log = ReadHostFile(work / "dosbox.out");
  // DOSBox ends with status 0 even when it could not start ("Exit to error: ..."): only the
  // marker after the batch says it ran.
  result.finished = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                    fs::exists(run.tools / "END.TXT") && result.log.find("Exit to error") == std::string::npos;
  return result;
}

}  // namespace nemuris::testing
