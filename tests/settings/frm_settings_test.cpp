// The settings dialog FrmSettings, driven through the in-memory toolkit: what it shows for
// what is stored, what OK and Apply write, what Cancel and the close box leave alone, the folder
// browser, the key filter and the two ways of opening it on its machine page.
#include "settings/frm_settings.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/cls_progress_bar.h"
#include "app/frm_main_form.h"
#include "core/text.h"
#include "list/backup_list.h"
#include "settings/auto_backup_settings.h"
#include "tests/support/memory_platform.h"

namespace nemuris {
namespace {

using platform::ControlKind;
using platform::MessageIcon;
using testing::MemoryControl;
using testing::MemoryForm;
using Writes = std::vector<std::string>;
using Script = std::function<void(MemoryForm&)>;

const std::string kKey = "Software\\Kumotobi\\Nemuris";

// Forwards to the in-memory registry and records every write in order as "Section\Value=text".
class RecordingRegistry : public platform::Registry {
 public:
  RecordingRegistry(testing::MemoryRegistry& inner, platform::TextCodec& codec) : inner_(inner), codec_(codec) {}
  Writes writes;

  std::optional<std::string> QueryValue(const std::string& k, const std::string& v) override {
    return inner_.QueryValue(k, v);
  }
  std::optional<uint32_t> QueryDwordValue(const std::string& k, const std::string& v) override {
    return inner_.QueryDwordValue(k, v);
  }
  bool SetStringValue(const std::string& k, const std::string& v, const std::string& bytes) override {
    writes.push_back(k.substr(k.rfind('\\') + 1) + "\\" + v + "=" + codec_.FromSystem(bytes).value_or("<bytes>"));
    return inner_.SetStringValue(k, v, bytes);
  }
  bool DeleteKeyTree(const std::string& k) override { return inner_.DeleteKeyTree(k); }
  bool KeyExists(const std::string& k) override { return inner_.KeyExists(k); }
  std::optional<std::string> LegacyQuery(const std::string& a, const std::string& s, const std::string& v) override {
    return inner_.LegacyQuery(a, s, v);
  }
  void LegacyDeleteApplication(const std::string& a) override { inner_.LegacyDeleteApplication(a); }

 private:
  testing::MemoryRegistry& inner_;
  platform::TextCodec& codec_;
};

// The chosen options of a two-option group: "0", "1", "-" for none ("01" would be a fault).
std::string Chosen(MemoryForm& f, const char* group) {
  std::string s;
  for (int i = 0; i < 2; ++i) {
    if (f.Get(group, i).Value() != 0) s += std::to_string(i);
  }
  return s.empty() ? std::string("-") : s;
}

// The three PC-9800 controls show and hide together.
std::string Floppy(MemoryForm& f) {
  const bool a = f.Get("FraFDDCount").Visible(), b = f.Get("LblFDDrive").Visible(), c = f.Get("TxtFDDrive").Visible();
  return a && b && c ? "shown" : !a && !b && !c ? "hidden" : "mixed";
}

// The dialog's state in one line, so that a case reads like what the user sees.
std::string Snapshot(MemoryForm& f) {
  return "dir=" + f.Get("TxtStartDirName").Text() + " date=" + std::to_string(f.Get("ChkStartDirName").Value()) +
         " test=" + std::to_string(f.Get("ChkBackupTest").Value()) +
         " after=" + std::to_string(f.Get("chkAfterBackup").Value()) + " res=" + Chosen(f, "OptResFiles") +
         " machine=" + Chosen(f, "OptMachine") + " count=" + Chosen(f, "OptFDDCount") +
         " drive=" + f.Get("TxtFDDrive").Text() + " floppy=" + Floppy(f);
}

// The page the user sees: the one above the tab strip and above the other pages.
int FrontPage(MemoryForm& f) {
  int front = -1, best = f.Get("TabStrip").ZOrder();
  for (int i = 0; i < 3; ++i) {
    if (f.Get("Pic", i).ZOrder() > best) {
      best = f.Get("Pic", i).ZOrder();
      front = i;
    }
  }
  return front;
}

testing::ExpectedMessage ErrorBox(const std::string& text) {
  testing::ExpectedMessage m;
  m.text = text;
  m.icon = MessageIcon::Error;
  return m;
}

void ChooseTab(MemoryForm& f, int tab) {
  f.Get("TabStrip").SelectTab(tab);
  f.Click("TabStrip");
}

void ClearAndType(MemoryForm& f, const std::string& box, const std::u32string& keys) {
  MemoryControl& c = f.Get(box);
  c.SetSelStart(0);
  c.SetSelLength(static_cast<int>(text::CharCount(c.Text())));
  f.Type(box, 8);
  for (char32_t k : keys) f.Type(box, k);
}

class FrmSettingsTest : public ::testing::Test {
 protected:
  FrmSettingsTest()
      : recorder(p.registry, p.codec),
        platform{p.fs, p.system, recorder, p.shell, p.archiver, p.codec, p.ui},
        mainForm(p.ui.CreateForm(app::FrmMainSpec(), {})),
        list((*mainForm)("LstBackUpFiles")),
        window{platform, *mainForm, state, list, progress} {
    state.WinFolder = "C:\\WINDOWS";
  }

  void Store(const std::string& section, const std::string& value, const std::string& text) {
    p.registry.SetStringValue(kKey + "\\" + section, value, p.codec.ToSystem(text).value());
  }
  std::string Stored(const std::string& section, const std::string& value) {
    const auto bytes = p.registry.Text(kKey + "\\" + section, value);
    return bytes ? p.codec.FromSystem(*bytes).value_or("<bytes>") : "<missing>";
  }
  void StoreEverything() {
    Store("Settings", "DefaultDirName", "D:\\Old");
    Store("Settings", "DefaultDirNameDate", "0");
    Store("Settings", "BeforeBackupTest", "0");
    Store("Settings", "AfterBackup", "1");
    Store("Settings", "ResFilesCopy", "True");
    Store("Machine", "Machine", "2");
    Store("Machine", "FDDriveCount", "2");
    Store("Machine", "FDDrive", "b");
  }
  std::map<std::string, std::string> EverythingStored() {
    std::map<std::string, std::string> m;
    for (const char* v : {"DefaultDirName", "DefaultDirNameDate", "BeforeBackupTest", "AfterBackup", "ResFilesCopy"}) {
      m[v] = Stored("Settings", v);
    }
    for (const char* v : {"Machine", "FDDriveCount", "FDDrive"}) m[v] = Stored("Machine", v);
    return m;
  }

  // Opens the dialog from the Settings command; `script` is what the user does while it shows.
  void Open(Script script) {
    Script wrapped = [&, script](MemoryForm& f) {
      shown = true;
      script(f);
    };
    p.ui.onModal["FrmSettings"] = wrapped;
    settings::ShowSettingsDialog(window);
    ASSERT_TRUE(shown) << "the dialog was never shown";
  }

  testing::MemoryPlatform p;
  RecordingRegistry recorder;
  platform::Platform platform;
  std::unique_ptr<platform::Form> mainForm;
  SharedState state;
  list::BackupList list;
  gui::clsProgressBar progress;
  gui::MainWindow window;
  bool shown = false;
};

// ---------------------------------------------------------------------------------------------
// The design.

TEST(FrmSettingsDesign, WindowIsAFixedToolWindowOutsideTheTaskbar) {
  const platform::FormSpec& f = settings::FrmSettingsSpec();
  EXPECT_EQ("FrmSettings", f.name);
  EXPECT_EQ("オプション", f.caption);
  EXPECT_EQ(platform::BorderStyle::FixedToolWindow, f.border);
  EXPECT_FALSE(f.minButton);
  EXPECT_FALSE(f.maxButton);
  EXPECT_FALSE(f.showInTaskbar);
  EXPECT_FALSE(f.systemPosition);
  EXPECT_EQ(5100, f.clientWidth);
  EXPECT_EQ(3885, f.clientHeight);
  EXPECT_EQ(3180, f.left);
  EXPECT_EQ(2325, f.top);
}

// A control put in the wrong container shows on the wrong page (or on none), and option
// buttons exclude each other only within one container.
TEST(FrmSettingsDesign, EveryControlLivesOnThePageOfItsTab) {
  const platform::FormSpec& f = settings::FrmSettingsSpec();
  auto find = [&](const std::string& name, int index) -> const platform::ControlSpec* {
    for (const auto& c : f.controls) {
      if (c.name == name && c.index == index) return &c;
    }
    return nullptr;
  };
  auto pageOf = [&](const std::string& name, int index) {
    const platform::ControlSpec* c = find(name, index);
    for (int depth = 0; c != nullptr && depth < 5; ++depth) {
      if (c->container == "Pic") return c->containerIndex;
      if (c->container.empty()) return -1;
      c = find(c->container, c->containerIndex);
    }
    return -2;  // a container that is not declared
  };
  struct Case {
    const char* name;
    int index;
    int page;  // -1: on the form itself
  };
  const Case cases[] = {
      {"TxtStartDirName", -1, 0}, {"CmdBrowse", -1, 0},   {"ChkStartDirName", -1, 0}, {"ChkBackupTest", -1, 0},
      {"chkAfterBackup", -1, 0},  {"OptResFiles", 0, 1},  {"OptResFiles", 1, 1},      {"OptMachine", 0, 2},
      {"OptMachine", 1, 2},       {"OptFDDCount", 0, 2},  {"OptFDDCount", 1, 2},      {"LblFDDrive", -1, 2},
      {"TxtFDDrive", -1, 2},      {"CmdOk", 0, -1},       {"CmdCancel", -1, -1},      {"CmdOk", 1, -1},
      {"TabStrip", -1, -1},       {"Pic", 0, -1},         {"Pic", 2, -1},
  };
  for (const Case& c : cases) {
    ASSERT_NE(nullptr, find(c.name, c.index)) << c.name << "(" << c.index << ")";
    EXPECT_EQ(c.page, pageOf(c.name, c.index)) << c.name << "(" << c.index << ")";
  }
  EXPECT_EQ(find("OptMachine", 0)->container, find("OptMachine", 1)->container);
  EXPECT_EQ(find("OptFDDCount", 0)->container, find("OptFDDCount", 1)->container);
  EXPECT_EQ(find("OptResFiles", 0)->container, find("OptResFiles", 1)->container);
  EXPECT_NE(find("OptMachine", 0)->container, find("OptFDDCount", 0)->container);

  EXPECT_EQ(1, find("TxtFDDrive", -1)->maxLength);
  EXPECT_TRUE(find("CmdOk", 0)->isDefault);
  EXPECT_TRUE(find("CmdCancel", -1)->isCancel);
  EXPECT_FALSE(find("CmdOk", 1)->isDefault);
  EXPECT_EQ((std::vector<std::string>{"バックアップ", " リストア ", " 機種設定 "}), find("TabStrip", -1)->tabs);
  EXPECT_EQ("バックアップファイル数が多く処理の遅い場合はチェックを入れてください", find("ChkBackupTest", -1)->tooltip);
  EXPECT_EQ("バックアップ終了後 自動でプログラムを終了します", find("chkAfterBackup", -1)->tooltip);
}

// ---------------------------------------------------------------------------------------------
// Opening.

TEST_F(FrmSettingsTest, WithNothingStoredOpensOnTheBackupPageWithTheDesignedChoices) {
  Open([&](MemoryForm& f) {
    EXPECT_EQ("dir=C:\\WINDOWS\\Nemuris date=1 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden",
              Snapshot(f));
    EXPECT_EQ(0, f.Get("TabStrip").SelectedTab());
    EXPECT_EQ(0, FrontPage(f));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(210, f.Get("Pic", i).Left()) << i;
      EXPECT_EQ(420, f.Get("Pic", i).Top()) << i;
      EXPECT_EQ(4560, f.Get("Pic", i).Width()) << i;
    }
    // The pages not in front lie behind the tab strip, not merely under Pic(0).
    EXPECT_LT(f.Get("Pic", 1).ZOrder(), f.Get("TabStrip").ZOrder());
    EXPECT_LT(f.Get("Pic", 2).ZOrder(), f.Get("TabStrip").ZOrder());
    EXPECT_EQ("TxtStartDirName", f.FocusName());
    f.Click("CmdCancel");
  });
  EXPECT_TRUE(recorder.writes.empty());
  EXPECT_EQ((std::vector<std::string>{"FrmSettings"}), p.ui.modalForms);
}

// What each stored text shows. Texts the program never writes must open the dialog all the
// same, showing what the program's own readers make of them.
TEST_F(FrmSettingsTest, ShowsWhatIsStored) {
  struct Case {
    const char* section;
    const char* value;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"Machine", "Machine", "1", "date=1 test=1 after=0 res=1 machine=0 count=0 drive=c floppy=hidden"},
      {"Machine", "Machine", "2", "date=1 test=1 after=0 res=1 machine=1 count=0 drive=c floppy=shown"},
      {"Machine", "Machine", "0", "date=1 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Machine", "Machine", "7", "date=1 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Machine", "Machine", "abc", "date=1 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Machine", "Machine", "-1", "date=1 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Machine", "Machine", "2x", "date=1 test=1 after=0 res=1 machine=1 count=0 drive=c floppy=shown"},
      {"Machine", "Machine", "99999999999999999999999", "date=1 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Machine", "FDDriveCount", "2", "date=1 test=1 after=0 res=1 machine=- count=1 drive=c floppy=hidden"},
      {"Machine", "FDDriveCount", "7", "date=1 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Machine", "FDDriveCount", "-1", "date=1 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Machine", "FDDrive", "", "date=1 test=1 after=0 res=1 machine=- count=0 drive= floppy=hidden"},
      {"Machine", "FDDrive", "ab", "date=1 test=1 after=0 res=1 machine=- count=0 drive=a floppy=hidden"},
      {"Settings", "DefaultDirNameDate", "0", "date=0 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Settings", "DefaultDirNameDate", "7", "date=0 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Settings", "DefaultDirNameDate", "-1", "date=0 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Settings", "BeforeBackupTest", "0", "date=1 test=0 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Settings", "BeforeBackupTest", "abc", "date=1 test=0 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Settings", "BeforeBackupTest", "7", "date=1 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Settings", "BeforeBackupTest", "-1", "date=1 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Settings", "AfterBackup", "1", "date=1 test=1 after=1 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Settings", "AfterBackup", "7", "date=1 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Settings", "ResFilesCopy", "True", "date=1 test=1 after=0 res=0 machine=- count=0 drive=c floppy=hidden"},
      {"Settings", "ResFilesCopy", "False", "date=1 test=1 after=0 res=1 machine=- count=0 drive=c floppy=hidden"},
      {"Settings", "ResFilesCopy", "abc", "date=1 test=1 after=0 res=0 machine=- count=0 drive=c floppy=hidden"},
      {"Settings", "ResFilesCopy", "", "date=1 test=1 after=0 res=0 machine=- count=0 drive=c floppy=hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + "=\"" + c.text + "\"");
    testing::MemoryPlatform fresh;
    RecordingRegistry rec(fresh.registry, fresh.codec);
    platform::Platform pl{fresh.fs, fresh.system, rec, fresh.shell, fresh.archiver, fresh.codec, fresh.ui};
    auto main = fresh.ui.CreateForm(app::FrmMainSpec(), {});
    list::BackupList l((*main)("LstBackUpFiles"));
    gui::MainWindow w{pl, *main, state, l, progress};
    fresh.registry.SetStringValue(kKey + "\\" + c.section, c.value, fresh.codec.ToSystem(c.text).value());
    std::string seen;
    fresh.ui.onModal["FrmSettings"] = [&](MemoryForm& f) {
      seen = Snapshot(f);
      f.Click("CmdCancel");
    };
    settings::ShowSettingsDialog(w);
    EXPECT_EQ(std::string("dir=C:\\WINDOWS\\Nemuris ") + c.shown, seen);
    EXPECT_TRUE(rec.writes.empty());
  }
}

TEST_F(FrmSettingsTest, StoredFolderIsShownAsItIs) {
  Store("Settings", "DefaultDirName", "C:\\バックアップ");
  Open([&](MemoryForm& f) {
    EXPECT_EQ("C:\\バックアップ", f.Get("TxtStartDirName").Text());
    f.Click("CmdCancel");
  });
}

TEST_F(FrmSettingsTest, EachOpeningShowsWhatWasStoredLast) {
  Open([&](MemoryForm& f) {
    f.Click("ChkStartDirName");
    f.Click("ChkBackupTest");
    f.Click("chkAfterBackup");
    f.Click("OptResFiles", 0);
    f.Click("OptMachine", 1);
    f.Click("OptFDDCount", 1);
    ClearAndType(f, "TxtFDDrive", U"d");
    f.Get("TxtStartDirName").SetText("E:\\Save");
    f.Click("CmdOk", 0);
  });
  shown = false;
  Open([&](MemoryForm& f) {
    EXPECT_EQ("dir=E:\\Save date=0 test=0 after=1 res=0 machine=1 count=1 drive=d floppy=shown", Snapshot(f));
    EXPECT_EQ(0, FrontPage(f));
    f.Click("CmdCancel");
  });
}

TEST_F(FrmSettingsTest, AWindowThatCannotBeMadeIsReportedAndNothingIsWritten) {
  p.faults.FailAt("ui.CreateForm", 2);  // the first made the main window
  p.ui.Expect(ErrorBox("設定画面を開くことができませんでした。"));
  settings::ShowSettingsDialog(window);
  EXPECT_TRUE(p.ui.modalForms.empty());
  EXPECT_TRUE(recorder.writes.empty());
}

// ---------------------------------------------------------------------------------------------
// Pages.

TEST_F(FrmSettingsTest, EachTabBringsItsPageToTheFront) {
  Open([&](MemoryForm& f) {
    for (int tab : {2, 1, 0, 2}) {
      ChooseTab(f, tab);
      EXPECT_EQ(tab, FrontPage(f)) << "tab " << tab;
    }
    f.Click("CmdCancel");
  });
}

// Tab walks only the page in front and the controls outside the pages: a control of a page
// behind it would take the focus unseen, and Space would then change a hidden setting.
TEST_F(FrmSettingsTest, TabReachesOnlyThePageInFront) {
  Store("Machine", "Machine", "2");  // the PC-9800 controls are shown on the machine page
  Open([&](MemoryForm& f) {
    auto pageOf = [&](const std::string& focus) {
      for (const auto& c : f.Design().controls) {
        const std::string name = c.index >= 0 ? c.name + "(" + std::to_string(c.index) + ")" : c.name;
        if (name != focus) continue;
        for (const platform::ControlSpec* at = &c; at != nullptr;) {
          if (at->container == "Pic") return at->containerIndex;
          if (at->container.empty()) return -1;
          at = &f.Get(at->container, at->containerIndex).Design();
        }
      }
      return -2;
    };
    // First as the dialog opens, no tab chosen yet (the first one is selected), then each tab.
    for (int tab : {-1, 0, 1, 2, 0}) {
      SCOPED_TRACE("tab " + std::to_string(tab));
      if (tab >= 0) ChooseTab(f, tab);
      f.Get("TabStrip").SetFocus();
      std::set<int> reached;
      for (int step = 0; step < 40; ++step) {
        f.PressTab(step % 3 == 2);  // now and then backwards
        reached.insert(pageOf(f.FocusName()));
      }
      EXPECT_EQ((std::set<int>{-1, std::max(tab, 0)}), reached) << "the page in front and the buttons, nothing else";
    }
    f.Click("CmdCancel");
  });
}

TEST_F(FrmSettingsTest, MachineOptionShowsTheFloppyControlsOnlyForThePc9800) {
  Open([&](MemoryForm& f) {
    ChooseTab(f, 2);
    f.Click("OptMachine", 1);
    EXPECT_EQ("1 shown", Chosen(f, "OptMachine") + " " + Floppy(f));
    f.Click("OptMachine", 0);
    EXPECT_EQ("0 hidden", Chosen(f, "OptMachine") + " " + Floppy(f));
    f.Click("OptMachine", 1);
    EXPECT_EQ("1 shown", Chosen(f, "OptMachine") + " " + Floppy(f));
    f.Click("CmdCancel");
  });
}

// ---------------------------------------------------------------------------------------------
// OK and Apply.

TEST_F(FrmSettingsTest, OkWritesAllEightValuesInOrderAndCloses) {
  struct Case {
    const char* name;
    bool storeFirst;
    Script change;
    Writes writes;
  };
  const Case cases[] = {
      {"nothing stored, nothing changed: no machine chosen stores the PC-9800 series", false, [](MemoryForm&) {},
       {"Settings\\DefaultDirName=C:\\WINDOWS\\Nemuris", "Settings\\DefaultDirNameDate=1",
        "Settings\\BeforeBackupTest=1", "Settings\\AfterBackup=0", "Settings\\ResFilesCopy=False",
        "Machine\\Machine=2", "Machine\\FDDriveCount=1", "Machine\\FDDrive=c"}},
      {"every value changed", true,
       [](MemoryForm& f) {
         f.Get("TxtStartDirName").SetText("E:\\新しい");
         f.Click("ChkStartDirName");
         f.Click("ChkBackupTest");
         f.Click("chkAfterBackup");
         ChooseTab(f, 1);
         f.Click("OptResFiles", 1);
         ChooseTab(f, 2);
         f.Click("OptFDDCount", 0);
         ClearAndType(f, "TxtFDDrive", U"e");
         f.Click("OptMachine", 0);
       },
       {"Settings\\DefaultDirName=E:\\新しい", "Settings\\DefaultDirNameDate=1", "Settings\\BeforeBackupTest=1",
        "Settings\\AfterBackup=0", "Settings\\ResFilesCopy=False", "Machine\\Machine=1", "Machine\\FDDriveCount=1",
        "Machine\\FDDrive=e"}},
      {"stored values written again unchanged", true, [](MemoryForm&) {},
       {"Settings\\DefaultDirName=D:\\Old", "Settings\\DefaultDirNameDate=0", "Settings\\BeforeBackupTest=0",
        "Settings\\AfterBackup=1", "Settings\\ResFilesCopy=True", "Machine\\Machine=2", "Machine\\FDDriveCount=2",
        "Machine\\FDDrive=b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.writes.clear();
    if (c.storeFirst) StoreEverything();
    shown = false;
    Open([&](MemoryForm& f) {
      c.change(f);
      f.Click("CmdOk", 0);
      EXPECT_FALSE(f.IsOpen());
    });
    EXPECT_EQ(c.writes, recorder.writes);
  }
}

TEST_F(FrmSettingsTest, EnterIsOk) {
  Open([&](MemoryForm& f) {
    f.PressEnter();
    EXPECT_FALSE(f.IsOpen());
  });
  EXPECT_EQ(8u, recorder.writes.size());
  EXPECT_EQ("2", Stored("Machine", "Machine"));
}

// One trailing backslash goes, from the text box itself, before the folder is stored.
TEST_F(FrmSettingsTest, OneTrailingBackslashIsRemovedBeforeStoring) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"C:\\", "C:"},
      {"", ""},
      {"\\", ""},
      {"D:\\Backup\\", "D:\\Backup"},
      {"D:\\Backup\\\\", "D:\\Backup\\"},
      {"D:\\Backup", "D:\\Backup"},
      {"C:\\バックアップ\\", "C:\\バックアップ"},
      {"C:\\表\\", "C:\\表"},  // 表 ends in 0x5C in Shift-JIS: only the real backslash goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    for (int button : {0, 1}) {
      shown = false;
      std::string left;
      Open([&](MemoryForm& f) {
        f.Get("TxtStartDirName").SetText(c.typed);
        f.Click("CmdOk", button);
        left = f.Get("TxtStartDirName").Text();
        if (f.IsOpen()) f.Click("CmdCancel");
      });
      EXPECT_EQ(c.stored, Stored("Settings", "DefaultDirName")) << "button " << button;
      EXPECT_EQ(c.stored, left) << "button " << button;
    }
  }
}

TEST_F(FrmSettingsTest, ApplyWritesAndStaysOpenAndALaterCancelKeepsWhatItWrote) {
  Open([&](MemoryForm& f) {
    f.Get("TxtStartDirName").SetText("D:\\Backup\\");
    f.Click("CmdOk", 1);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ("D:\\Backup", f.Get("TxtStartDirName").Text());
    EXPECT_EQ(8u, recorder.writes.size());
    f.Click("chkAfterBackup");
    f.Get("TxtStartDirName").SetText("E:\\Other");
    f.Click("CmdOk", 1);
    f.Click("chkAfterBackup");
    f.Click("CmdCancel");
    EXPECT_FALSE(f.IsOpen());
  });
  EXPECT_EQ(16u, recorder.writes.size());
  EXPECT_EQ("E:\\Other", Stored("Settings", "DefaultDirName"));
  EXPECT_EQ("1", Stored("Settings", "AfterBackup"));
}

TEST_F(FrmSettingsTest, SwitchingToPcAtHidesTheFloppyControlsButOkStillWritesThem) {
  Store("Machine", "Machine", "2");
  Open([&](MemoryForm& f) {
    ChooseTab(f, 2);
    ClearAndType(f, "TxtFDDrive", U"b");
    f.Click("OptFDDCount", 1);
    f.Click("OptMachine", 0);
    EXPECT_EQ("dir=C:\\WINDOWS\\Nemuris date=1 test=1 after=0 res=1 machine=0 count=1 drive=b floppy=hidden",
              Snapshot(f));
    f.Click("CmdOk", 0);
  });
  EXPECT_EQ("1", Stored("Machine", "Machine"));
  EXPECT_EQ("2", Stored("Machine", "FDDriveCount"));
  EXPECT_EQ("b", Stored("Machine", "FDDrive"));
}

// The drive box takes one character of any kind; the path filter of the folder box is not
// applied to it.
TEST_F(FrmSettingsTest, DriveBoxTakesOneCharacterOfAnyKind) {
  struct Case {
    std::u32string keys;
    const char* stored;
  };
  const Case cases[] = {
      {U"b", "b"}, {U"de", "d"}, {U"\\", "\\"}, {U":", ":"}, {U"1", "1"}, {U"ｱ", "ｱ"}, {U"あい", "あ"}, {U"", ""},
  };
  Store("Machine", "Machine", "2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    shown = false;
    Open([&](MemoryForm& f) {
      ChooseTab(f, 2);
      ClearAndType(f, "TxtFDDrive", c.keys);
      f.Click("CmdOk", 0);
    });
    EXPECT_EQ(c.stored, Stored("Machine", "FDDrive"));
  }
  EXPECT_EQ(0, p.ui.beeps);
}

TEST_F(FrmSettingsTest, ATypedCharacterTheCodePageCannotHoldIsRefusedBeforeAnythingIsWritten) {
  StoreEverything();
  p.ui.Expect(ErrorBox("Windows で使用できない文字が含まれているため、設定を保存できません。\r\n\r\nD:\\한글"));
  p.ui.Expect(ErrorBox("Windows で使用できない文字が含まれているため、設定を保存できません。\r\n\r\n한"));
  Open([&](MemoryForm& f) {
    f.Get("TxtStartDirName").SetText("D:\\한글");
    f.Click("CmdOk", 0);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ("TxtStartDirName", f.FocusName());
    EXPECT_TRUE(recorder.writes.empty());

    f.Get("TxtStartDirName").SetText("D:\\Good\\");
    ClearAndType(f, "TxtFDDrive", U"한");
    f.Click("CmdOk", 1);
    EXPECT_EQ(2, FrontPage(f));
    EXPECT_EQ("TxtFDDrive", f.FocusName());
    EXPECT_EQ("D:\\Good\\", f.Get("TxtStartDirName").Text()) << "nothing changes when refused";
    EXPECT_TRUE(recorder.writes.empty());

    ClearAndType(f, "TxtFDDrive", U"a");
    f.Click("CmdOk", 0);
    EXPECT_FALSE(f.IsOpen());
  });
  EXPECT_EQ("D:\\Good", Stored("Settings", "DefaultDirName"));
  EXPECT_EQ("a", Stored("Machine", "FDDrive"));
}

// A value that cannot be written is lost without a word; the others are still written.
TEST_F(FrmSettingsTest, AFailingWriteIsSilentAndTheOthersAreStillWritten) {
  p.faults.FailAt("registry.SetStringValue", 3);
  Open([&](MemoryForm& f) { f.Click("CmdOk", 0); });
  EXPECT_EQ(8u, recorder.writes.size());
  EXPECT_EQ("<missing>", Stored("Settings", "BeforeBackupTest"));
  EXPECT_EQ("c", Stored("Machine", "FDDrive"));
  EXPECT_TRUE(p.ui.shownMessages.empty());
}

// Odd stored texts are replaced by the program's own at the next OK.
TEST_F(FrmSettingsTest, OkAfterOddStoredTextsWritesCleanValues) {
  Store("Settings", "DefaultDirNameDate", "7");
  Store("Settings", "BeforeBackupTest", "-1");
  Store("Settings", "AfterBackup", "abc");
  Store("Settings", "ResFilesCopy", "abc");
  Store("Machine", "Machine", "7");
  Store("Machine", "FDDriveCount", "-1");
  Store("Machine", "FDDrive", "xyz");
  Open([&](MemoryForm& f) { f.Click("CmdOk", 0); });
  EXPECT_EQ((Writes{"Settings\\DefaultDirName=C:\\WINDOWS\\Nemuris", "Settings\\DefaultDirNameDate=0",
                    "Settings\\BeforeBackupTest=1", "Settings\\AfterBackup=0", "Settings\\ResFilesCopy=True",
                    "Machine\\Machine=2", "Machine\\FDDriveCount=1", "Machine\\FDDrive=x"}),
            recorder.writes);
}

// ---------------------------------------------------------------------------------------------
// Cancel and the close box.

TEST_F(FrmSettingsTest, LeavingWithoutOkWritesNothingAfterChangesOnEveryPage) {
  struct Case {
    const char* name;
    Script leave;
  };
  const Case cases[] = {
      {"Cancel", [](MemoryForm& f) { f.Click("CmdCancel"); }},
      {"Esc", [](MemoryForm& f) { f.PressEsc(); }},
      {"close box", [](MemoryForm& f) { EXPECT_TRUE(f.RequestClose()); }},
  };
  StoreEverything();
  const auto before = EverythingStored();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown = false;
    p.shell.browseAnswers = {"F:\\Chosen"};
    Open([&](MemoryForm& f) {
      f.Click("CmdBrowse");
      f.Click("ChkStartDirName");
      f.Click("ChkBackupTest");
      f.Click("chkAfterBackup");
      ChooseTab(f, 1);
      f.Click("OptResFiles", 1);
      ChooseTab(f, 2);
      f.Click("OptFDDCount", 0);
      ClearAndType(f, "TxtFDDrive", U"z");
      f.Click("OptMachine", 0);
      c.leave(f);
      EXPECT_FALSE(f.IsOpen());
    });
    EXPECT_TRUE(recorder.writes.empty());
    EXPECT_EQ(before, EverythingStored());
  }
}

// ---------------------------------------------------------------------------------------------
// The folder browser and the key filter.

TEST_F(FrmSettingsTest, FolderBrowserReplacesTheWholeTextOrChangesNothing) {
  struct Case {
    const char* answer;
    const char* text;
    int caret;
    bool focused;
  };
  const Case cases[] = {
      {"", "D:\\Old", 2, false},
      {"E:\\バックアップ", "E:\\バックアップ", 9, true},
      {"F:\\", "F:\\", 3, true},
  };
  Store("Settings", "DefaultDirName", "D:\\Old");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    shown = false;
    p.shell.calls.clear();
    p.shell.browseAnswers = {c.answer};
    Open([&](MemoryForm& f) {
      MemoryControl& box = f.Get("TxtStartDirName");
      box.SetSelStart(2);
      box.SetSelLength(3);
      f.Get("CmdOk", 0).SetFocus();
      f.Click("CmdBrowse");
      EXPECT_EQ(c.text, box.Text());
      EXPECT_EQ(c.caret, box.SelStart());
      EXPECT_EQ(c.focused ? 0 : 3, box.SelLength());
      EXPECT_EQ(c.focused ? "TxtStartDirName" : "CmdOk(0)", f.FocusName());
      f.Click("CmdCancel");
    });
    ASSERT_EQ(1u, p.shell.calls.size());
    EXPECT_EQ("browse", p.shell.calls[0].operation);
    EXPECT_EQ((std::vector<std::string>{"バックアップ先フォルダ選択"}), p.shell.calls[0].arguments);
  }
}

TEST_F(FrmSettingsTest, KeysTypedIntoTheFolderBoxPassThePathFilter) {
  Store("Settings", "DefaultDirName", "");
  Open([&](MemoryForm& f) {
    f.Type("TxtStartDirName", U'\\');  // a separator cannot begin a path
    EXPECT_EQ("", f.Get("TxtStartDirName").Text());
    EXPECT_EQ(1, p.ui.beeps);
    for (char32_t k : std::u32string(U"C:\\a")) f.Type("TxtStartDirName", k);
    EXPECT_EQ("C:\\a", f.Get("TxtStartDirName").Text());
    f.Click("CmdCancel");
  });
}

// ---------------------------------------------------------------------------------------------
// Opened on the machine page: start-up's first-run prompt (with the keyboard's guess) and the
// floppy checks of a backup run (with the choice as stored).

TEST_F(FrmSettingsTest, OpensOnTheMachinePage) {
  struct Case {
    const char* name;
    const char* storedMachine;  // nullptr: not stored
    int index;                  // -1: the backup run's opening, which chooses nothing
    const char* shown;
    const char* focus;
    const char* written;  // Machine after OK
  };
  const Case cases[] = {
      {"start-up, PC-9800 keyboard", nullptr, 1, "machine=1 floppy=shown", "OptMachine(1)", "2"},
      {"start-up, PC/AT keyboard", nullptr, 0, "machine=0 floppy=hidden", "OptMachine(0)", "1"},
      {"start-up, PC/AT keyboard replaces a stored PC-9800", "2", 0, "machine=0 floppy=hidden", "OptMachine(0)", "1"},
      {"backup run, machine not set", nullptr, -1, "machine=- floppy=hidden", "TabStrip", "2"},
      {"backup run, odd machine text", "7", -1, "machine=- floppy=hidden", "TabStrip", "2"},
      {"backup run, floppy drive not set", "2", -1, "machine=1 floppy=shown", "OptMachine(1)", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.registry.keys.clear();
    if (c.storedMachine != nullptr) Store("Machine", "Machine", c.storedMachine);
    recorder.writes.clear();
    std::string seen;
    bool opened = false;
    p.ui.onModal["FrmSettings"] = [&](MemoryForm& f) {
      opened = true;
      seen = "machine=" + Chosen(f, "OptMachine") + " floppy=" + Floppy(f);
      EXPECT_EQ(2, f.Get("TabStrip").SelectedTab());
      EXPECT_EQ(2, FrontPage(f));
      EXPECT_EQ(c.focus, f.FocusName());
      EXPECT_EQ(210, f.Get("Pic", 2).Left());
      EXPECT_EQ(420, f.Get("Pic", 2).Top());
      // Everything else is filled from the settings as at any opening.
      EXPECT_EQ("C:\\WINDOWS\\Nemuris", f.Get("TxtStartDirName").Text());
      EXPECT_EQ("c", f.Get("TxtFDDrive").Text());
      f.Click("CmdOk", 0);
    };
    if (c.index < 0) {
      settings::ShowSettingsOnMachinePage(window);
    } else {
      settings::ShowSettingsOnMachinePage(window, c.index);
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(c.shown, seen);
    EXPECT_EQ(c.written, Stored("Machine", "Machine"));
    EXPECT_EQ(8u, recorder.writes.size());
  }
}

TEST_F(FrmSettingsTest, MachinePageClosedWithoutOkWritesNothing) {
  p.ui.onModal["FrmSettings"] = [](MemoryForm& f) { EXPECT_TRUE(f.RequestClose()); };
  settings::ShowSettingsOnMachinePage(window, 1);
  settings::ShowSettingsOnMachinePage(window);
  EXPECT_EQ(2u, p.ui.modalForms.size());
  EXPECT_TRUE(recorder.writes.empty());
  EXPECT_EQ("<missing>", Stored("Machine", "Machine"));
}

}  // namespace
}  // namespace nemuris

namespace nemuris {
namespace {

const std::string kStartUp = "C:\\WINDOWS\\Start Menu\\Programs\\StartUp";
const std::string kLink = kStartUp + "\\ねむりす 自動バックアップ.lnk";

class AutoBackupPageTest : public FrmSettingsTest {
 protected:
  AutoBackupPageTest() {
    state.AppFolder = "C:\\Program Files\\Nemuris";
    p.fs.AddFolder(kStartUp);
    p.fs.AddFile(kStartUp + "\\Other tool.lnk", "someone else's");
  }
};

TEST_F(AutoBackupPageTest, TheTickMakesAndRemovesOnlyItsShortcutAndShowsWhatIsThere) {
  Open([&](MemoryForm& f) {
    EXPECT_EQ(0, f.Get("ChkAutoBackup").Value());
    EXPECT_EQ("5", f.Get("TxtGenerations").Text());
    f.Click("ChkAutoBackup");
    f.Click("CmdOk", 0);
  });
  EXPECT_EQ("C:\\Program Files\\Nemuris\\nemuris.exe\t/B\tC:\\Program Files\\Nemuris", *p.fs.ReadWholeFile(kLink));
  Open([&](MemoryForm& f) {
    EXPECT_EQ(1, f.Get("ChkAutoBackup").Value()) << "the shortcut is there";
    f.Click("ChkAutoBackup");
    f.Click("CmdOk", 1);
    f.Click("CmdCancel");
  });
  EXPECT_FALSE(p.fs.Exists(kLink));
  EXPECT_TRUE(p.fs.Exists(kStartUp + "\\Other tool.lnk"));
  // Cancel changes nothing, the tick included.
  Open([&](MemoryForm& f) {
    f.Click("ChkAutoBackup");
    f.Click("CmdCancel");
  });
  EXPECT_FALSE(p.fs.Exists(kLink));
}

TEST_F(AutoBackupPageTest, AShortcutThatCannotBeMadeIsSaidAndTheTickShowsTheTruth) {
  p.faults.FailAt("shell.CreateShortcut");
  p.ui.Expect({"スタートアップに自動バックアップのショートカットを作成できませんでした。", MessageIcon::Error,
               platform::MessageButtons::Ok, platform::MessageAnswer::Ok, "", 0, nullptr});
  Open([&](MemoryForm& f) {
    f.Click("ChkAutoBackup");
    f.Click("CmdOk", 1);
    EXPECT_EQ(0, f.Get("ChkAutoBackup").Value());
    f.Click("CmdCancel");
  });
  EXPECT_TRUE(p.ui.AllMessagesShown());
  EXPECT_FALSE(p.fs.Exists(kLink));
}

// The box shows the number the automatic backup uses: a whole decimal from 0 to 99 with blanks
// around it, or a DWORD in that range; anything else is the default, 5. OK with the number left
// as shown writes nothing for it.
TEST_F(AutoBackupPageTest, TheGenerationsBoxShowsTheNumberTheAutomaticBackupUses) {
  struct Case {
    const char* stored;  // text, or nullptr for the DWORD
    uint32_t dword;
    const char* shown;
  } cases[] = {
      {"3", 0, "3"},       {" 7\t", 0, "7"},  {"099", 0, "99"},  {"0", 0, "0"},     {"1e3", 0, "5"},
      {"3.5", 0, "5"},     {"100", 0, "5"},   {"-1", 0, "5"},    {"+3", 0, "5"},    {"", 0, "5"},
      {"abc", 0, "5"},     {"３", 0, "5"},    {"3 4", 0, "5"},   {nullptr, 12, "12"}, {nullptr, 0, "0"},
      {nullptr, 100, "5"}, {nullptr, 0xFFFFFFFFu, "5"},
  };
  for (const Case& c : cases) {
    const std::string what = c.stored ? std::string("\"") + c.stored + "\"" : "DWORD " + std::to_string(c.dword);
    SCOPED_TRACE(what);
    if (c.stored) {
      p.registry.SetRaw(kKey + "\\Settings", "Generations", *p.codec.ToSystem(c.stored) + '\0');
    } else {
      p.registry.SetDword(kKey + "\\Settings", "Generations", c.dword);
    }
    recorder.writes.clear();
    Open([&](MemoryForm& f) {
      EXPECT_EQ(c.shown, f.Get("TxtGenerations").Text());
      f.Click("CmdOk", 0);
    });
    for (const std::string& w : recorder.writes) EXPECT_EQ(std::string::npos, w.find("Generations")) << w;
    EXPECT_EQ(std::stoi(c.shown), settings::GenerationsSetting(p.platform));
  }
}

TEST_F(AutoBackupPageTest, TheGenerationsBoxTakesZeroToNinetyNine) {
  struct Case {
    const char* typed;
    const char* stored;  // nullptr: refused, nothing written
  } cases[] = {{"3", "3"}, {"0", "0"}, {"99", "99"}, {"07", "7"}, {"", nullptr}, {"x", nullptr}, {"-1", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    recorder.writes.clear();
    if (!c.stored) {
      p.ui.Expect({"保存する世代数は 0 から 99 までの数で指定してください。(0 はすべて残します)", MessageIcon::Error,
                   platform::MessageButtons::Ok, platform::MessageAnswer::Ok, "", 0, nullptr});
    }
    Open([&](MemoryForm& f) {
      f.Get("TxtGenerations").SetText(c.typed);
      f.Click("CmdOk", 0);
      if (f.IsOpen()) f.Click("CmdCancel");
    });
    EXPECT_TRUE(p.ui.AllMessagesShown());
    if (c.stored) {
      EXPECT_EQ(c.stored, Stored("Settings", "Generations"));
    } else {
      EXPECT_TRUE(recorder.writes.empty());
    }
  }
}

}  // namespace
}  // namespace nemuris
