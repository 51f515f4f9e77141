// The restore batch: the DOS batch that puts the backed-up files back, in its plain form
// (<name>.bat beside the self-extracting program) or its floppy form (Autoexec.bat on the
// automatic restore floppy).
#pragma once
#include <string>

#include "gui/cls_progress_bar.h"
#include "gui/main_window.h"

namespace nemuris::backup {

// The percentage shown while a batch is built. One object belongs to one build.
class BatchProgress {
 public:
  BatchProgress(gui::clsProgressBar& display, int entryCount) : display_(display), entryCount_(entryCount) {}
  // 2 begins a build, 0 takes a step, 1 ends it; each shows "バッチファイル作成中...(n%)".
  void StepBatchProgress(int stage);
  float ShownPercent() const { return shown_; }
  float Step() const { return step_; }

 private:
  gui::clsProgressBar& display_;
  int entryCount_;
  float shown_ = 0;
  float step_ = 0;
};

// The batch text for the list as it stands: every line ended by CR LF, in the program's UTF-8
// (the caller converts it to the system code page when it writes the file).
// - destinationFolder: the folder that holds <backupName>.exe at restore time, ending in "\".
// - floppyDrive: "a:" or the PC-9800's floppy drive with its colon; empty for the plain batch.
// - floppyDriveCount: 1 or 2 floppy drives of a PC-9800 restore floppy, 0 otherwise.
// Each path the batch names (the entries and the destination folder) is on its own drive,
// under the letter that drive has when the batch runs, and a name DOS cannot open is written by
// its short alias where it has one (see backup/dos_paths.h); the temporary folder is made on
// the system drive. The backup run refuses or asks about paths that have neither beforehand.
// The batch removes what an earlier restore left in its temporary folder before it extracts,
// makes a target's folder where it is missing, and stops without copying anything (saying why)
// when the program is not there, when the program reports an error (its exit code) or when
// Attrib is not there; the plain batch takes Attrib from the Windows command folder.
// Returns the empty text when it saw CancelRequested set. It also stops with the empty text
// when an entry's attributes cannot be read (the file vanished after it was staged): it says
// so in an error box and sets CancelRequested, so the backup run ends as cancelled through its
// clean-up instead of writing a batch that would restore the file without its attributes.
std::string BuildRestoreBatch(gui::MainWindow& window, const std::string& destinationFolder,
                              const std::string& backupName, const std::string& floppyDrive, int floppyDriveCount);

// Row 6 of the batch, our own credit line.
inline constexpr const char* kBatchCredit = "Nemuris 2.44 (C) Kumotobi";

}  // namespace nemuris::backup
