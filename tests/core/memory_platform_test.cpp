// The in-memory platform must behave like Windows where the logic relies on it, or the
// logic's tests prove nothing.
#include <gtest/gtest.h>

#include "app/frm_main_form.h"
#include "core/files.h"
#include "tests/support/memory_platform.h"

namespace nemuris {
namespace {

using platform::kHidden;
using platform::kReadOnly;
using platform::kSystem;

TEST(MemoryFileSystem, WildcardsAttributesAndCopies) {
  testing::MemoryPlatform p;
  p.fs.AddFile("C:\\WINDOWS\\TEMP\\0.ast", "x");
  p.fs.AddFile("C:\\WINDOWS\\TEMP\\12.AST", "y");
  p.fs.AddFile("C:\\WINDOWS\\TEMP\\keep.lzh", "z");
  p.fs.AddFile("C:\\WINDOWS\\System.dat", "reg", kReadOnly | kHidden | kSystem);

  EXPECT_TRUE(p.fs.DeleteMatching("C:\\WINDOWS\\TEMP\\*.ast"));
  EXPECT_EQ(std::set<std::string>{"keep.lzh"}, p.fs.FilesIn("C:\\WINDOWS\\TEMP"));

  ASSERT_TRUE(p.fs.CopyFileWithAttributes("C:\\WINDOWS\\System.dat", "C:\\WINDOWS\\TEMP\\0.ast"));
  EXPECT_EQ(kReadOnly | kHidden | kSystem, p.fs.GetAttributes("C:\\WINDOWS\\TEMP\\0.ast").attributes);
  EXPECT_FALSE(p.fs.CopyFileWithAttributes("C:\\WINDOWS\\none", "C:\\WINDOWS\\TEMP\\1.ast"));
  EXPECT_FALSE(p.fs.CopyFileWithAttributes("C:\\WINDOWS\\System.dat", "C:\\NOFOLDER\\1.ast"));

  // A directory search leaves hidden and system files out unless asked for them.
  EXPECT_TRUE(p.fs.Find("C:\\WINDOWS\\System.dat", 0).empty());
  EXPECT_EQ(1u, p.fs.Find("C:\\WINDOWS\\System.dat", kHidden | kSystem).size());
  EXPECT_EQ(1u, p.fs.Find("C:\\windows", platform::kDirectory).size());
}

TEST(MemoryFileSystem, CanOpenFileAndDriveErrors) {
  testing::MemoryPlatform p;
  p.fs.AddFile("C:\\A.txt", "a");
  p.fs.AddDrive('A', {platform::kDriveRemovable, 1440 * 1024, 21});
  struct Case {
    std::string path;
    bool ok;
  } cases[] = {{"C:\\A.txt", true}, {"c:\\a.TXT", true}, {"C:\\WINDOWS", false}, {"", false}, {"C:\\B.txt", false}};
  for (const auto& c : cases) EXPECT_EQ(c.ok, CanOpenFile(p.fs, c.path)) << c.path;

  const auto q = p.fs.GetAttributes("A:\\");
  EXPECT_FALSE(q.ok);
  EXPECT_EQ(21u, q.lastError);
  p.fs.Drive('A').rootError = 31;
  EXPECT_EQ(31u, p.fs.GetAttributes("a:\\").lastError);
}

TEST(MemoryFileSystem, InjectedFailureHitsOnlyTheChosenCall) {
  testing::MemoryPlatform p;
  p.fs.AddFile("C:\\A.txt", "a");
  p.faults.FailAt("fs.CopyFile", 2);
  EXPECT_TRUE(p.fs.CopyFileWithAttributes("C:\\A.txt", "C:\\B.txt"));
  EXPECT_FALSE(p.fs.CopyFileWithAttributes("C:\\A.txt", "C:\\C.txt"));
  EXPECT_TRUE(p.fs.CopyFileWithAttributes("C:\\A.txt", "C:\\D.txt"));
  EXPECT_FALSE(p.fs.Exists("C:\\C.txt"));
}

TEST(MemoryToolkit, MainWindowDesignIsRealised) {
  testing::MemoryPlatform p;
  int backups = 0, cancels = 0;
  platform::FormHandlers h;
  h.click = [&](const std::string& name, int) {
    if (name == "CmdBackUp") ++backups;
    if (name == "CmdCancel") ++cancels;
  };
  auto form = p.ui.CreateForm(app::FrmMainSpec(), h);
  auto& main = static_cast<testing::MemoryForm&>(*form);

  EXPECT_EQ("ねむりす", main.Design().caption);
  EXPECT_EQ(4530, main.Design().clientWidth);
  EXPECT_FALSE(main("PicProgress").Visible());
  // CmdBackUp and CmdCancel share one rectangle, CmdBackUp on top.
  auto& backup = main.Get("CmdBackUp");
  auto& cancel = main.Get("CmdCancel");
  EXPECT_EQ(backup.Left(), cancel.Left());
  EXPECT_EQ(backup.Top(), cancel.Top());
  EXPECT_GT(backup.ZOrder(), cancel.ZOrder());
  // The progress surface lies above the text box and the list it covers during a long operation.
  EXPECT_GT(main.Get("PicProgress").ZOrder(), main.Get("TxtBackUpDir").ZOrder());
  EXPECT_GT(main.Get("PicProgress").ZOrder(), main.Get("LstBackUpFiles").ZOrder());

  main.PressEnter();
  main.PressEsc();  // Esc reaches CmdCancel although CmdBackUp covers it
  EXPECT_EQ(1, backups);
  EXPECT_EQ(1, cancels);
  backup.SetVisible(false);
  main.PressEnter();  // a hidden default button takes no Enter
  EXPECT_EQ(1, backups);
  EXPECT_FALSE(main.MenuVisible("MnuPopUpMenu"));
  EXPECT_TRUE(main.MenuVisible("MnuExit"));
}

TEST(MemoryToolkit, ScriptedMessageBoxesAreCheckedInOrder) {
  testing::MemoryPlatform p;
  p.ui.Expect({"はい？", platform::MessageIcon::Question, platform::MessageButtons::YesNo, platform::MessageAnswer::No, "", 0, nullptr});
  const auto answer = p.ui.ShowMessage(nullptr, {"はい？", "", platform::MessageIcon::Question,
                                                  platform::MessageButtons::YesNo, 0});
  EXPECT_EQ(platform::MessageAnswer::No, answer);
  EXPECT_TRUE(p.ui.AllMessagesShown());
}

}  // namespace
}  // namespace nemuris
