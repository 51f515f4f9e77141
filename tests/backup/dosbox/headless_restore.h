// Runs a restore batch in DOSBox without any display: the drives are host folders or FAT disk
// images, the batch is run by BATRUN.COM (tests/backup/dos), and the key its Pause waits for is
// put into the BIOS keyboard buffer beforehand, so no window has to receive a key press.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace nemuris::testing {

struct DosDrive {
  char letter;
  std::filesystem::path source;  // a folder, or a disk image when `image` is set
  bool image = false;
  bool floppy = false;  // mounted as a floppy drive (an image is always one)
};

struct HeadlessRestore {
  std::vector<DosDrive> drives;
  std::filesystem::path tools;  // BATRUN.COM (and ATTRIB.COM for the plain form); mounted as T:
  char startDrive = 'C';        // current when the batch starts
  std::string batch;            // as DOS names it, "A:\AUTOEXEC.BAT"
};

// What became of the run; `finished` only when DOSBox started, ran the batch through BATRUN
// and then went on to the line after it.
struct HeadlessResult {
  bool finished = false;
  std::string log;  // DOSBox's own output, for a failure's message
};

HeadlessResult RunHeadlessRestore(const HeadlessRestore& run, const std::filesystem::path& work);

}  // namespace nemuris::testing
