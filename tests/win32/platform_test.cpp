// The real Win32 wrappers under Wine: registry, files, shell, code page, toolkit and a message
// box found and answered from another thread by the driver.
#include <gtest/gtest.h>

#include "platform/win32/wide.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "gui/cls_progress_bar.h"
#include "gui/filter_path_key.h"
#include "app/frm_main_form.h"
#include "backup/frm_fusei_files.h"
#include "list/list_dialog.h"
#include "settings/frm_settings.h"
#include "platform/win32/toolkit_internal.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_platform.h"
#include "tests/win32/driver/driver.h"

namespace nemuris {
namespace {

// The layer's UTF-16 text as the std::wstring this test's own Windows calls take.
std::wstring Wide(const std::string& utf8) {
  const win32::WideText w = win32::Wide(utf8);
  return std::wstring(w.begin(), w.end());
}

class Win32PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = p_.Get().system.TempPath() + "nemuris-platform-test-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryW(Wide(folder_).c_str(), nullptr);
  }
  void TearDown() override {
    // Closing a main window posts WM_QUIT; it must not end the next test's message box.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    driver::RemoveFolderTree(Wide(folder_));
    p_.Get().registry.DeleteKeyTree(kKey);
  }
  std::string Path(const std::string& name) const { return folder_ + "\\" + name; }

  static constexpr const char* kKey = "Software\\Kumotobi\\NemurisPlatformTest\\Settings";
  win32::Win32Platform p_;
  std::string folder_;
};

TEST_F(Win32PlatformTest, RegistryValueRoundTripsInTheCodePage) {
  auto& reg = p_.Get().registry;
  auto& codec = p_.Get().codec;
  const std::string text = codec.ToSystem("C:\\バックアップ\\表").value();
  ASSERT_TRUE(reg.SetStringValue(kKey, "DefaultDirName", text));
  // Stored as REG_SZ: the code-page bytes and one NUL.
  EXPECT_EQ(text + std::string(1, '\0'), reg.QueryValue(kKey, "DefaultDirName").value_or("<none>"));
  ASSERT_TRUE(reg.SetStringValue(kKey, "Empty", ""));
  EXPECT_EQ(std::string(1, '\0'), reg.QueryValue(kKey, "Empty").value_or("<none>"));
  EXPECT_FALSE(reg.QueryValue(kKey, "Missing").has_value());

  HKEY raw;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, kKey, &raw));
  DWORD type = 0;
  RegQueryValueExA(raw, "DefaultDirName", nullptr, &type, nullptr, nullptr);
  RegCloseKey(raw);
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);

  EXPECT_TRUE(reg.DeleteKeyTree("Software\\Kumotobi\\NemurisPlatformTest"));
  EXPECT_FALSE(reg.KeyExists(kKey));
  EXPECT_TRUE(reg.KeyExists("Software\\Kumotobi"));
}

TEST_F(Win32PlatformTest, CopyKeepsAttributesAndWritesAreWhole) {
  auto& fs = p_.Get().fs;
  const std::string source = Path("System.dat"), copy = Path("0.ast");
  ASSERT_TRUE(fs.WriteWholeFile(source, std::string("reg\0data", 8)));
  ASSERT_TRUE(fs.SetAttributes(source, platform::kReadOnly | platform::kHidden | platform::kSystem));
  ASSERT_TRUE(fs.CopyFileWithAttributes(source, copy));
  const auto attrs = fs.GetAttributes(copy);
  ASSERT_TRUE(attrs.ok);
  EXPECT_EQ(platform::kReadOnly | platform::kHidden | platform::kSystem,
            attrs.attributes & (platform::kReadOnly | platform::kHidden | platform::kSystem));
  EXPECT_EQ(std::string("reg\0data", 8), fs.ReadWholeFile(copy).value_or(""));
  EXPECT_EQ(8, fs.FileLength(copy).value_or(-1));

  // A hidden or system file stays out of a plain directory search.
  EXPECT_TRUE(fs.Find(source, 0).empty());
  EXPECT_EQ(1u, fs.Find(source, platform::kHidden | platform::kSystem).size());

  // A read-only target is not replaced, and no temporary file is left beside it.
  EXPECT_FALSE(fs.WriteWholeFile(copy, "new"));
  EXPECT_EQ(std::string("reg\0data", 8), fs.ReadWholeFile(copy).value_or(""));
  fs.SetAttributes(copy, 0);
  fs.SetAttributes(source, 0);
  EXPECT_TRUE(fs.WriteWholeFile(copy, "new"));
  EXPECT_EQ("new", fs.ReadWholeFile(copy).value_or(""));
  EXPECT_EQ(2u, fs.Find(Path("*"), 0).size());

  EXPECT_TRUE(fs.CanOpenForRead(copy));
  EXPECT_FALSE(fs.CanOpenForRead(folder_));
  EXPECT_FALSE(fs.CanOpenForRead(Path("missing")));
  EXPECT_TRUE(fs.DeleteMatching(Path("*.ast")));
  EXPECT_FALSE(fs.CanOpenForRead(copy));
  const auto gone = fs.GetAttributes(copy);
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(static_cast<uint32_t>(ERROR_FILE_NOT_FOUND), gone.lastError);
}

// A DWORD reads as its number and a text does not read as a DWORD; a file opens alone only when
// nothing else holds it open.
TEST_F(Win32PlatformTest, DwordValuesAndFilesThatOpenAlone) {
  auto& reg = p_.Get().registry;
  ASSERT_TRUE(reg.SetStringValue(kKey, "Text", "12"));
  HKEY raw;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_CURRENT_USER, kKey, &raw));
  const DWORD twelve = 12;
  RegSetValueExA(raw, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&twelve), sizeof twelve);
  RegCloseKey(raw);
  EXPECT_EQ(12u, reg.QueryDwordValue(kKey, "Number").value_or(0));
  EXPECT_FALSE(reg.QueryDwordValue(kKey, "Text").has_value());
  EXPECT_FALSE(reg.QueryDwordValue(kKey, "Missing").has_value());

  auto& fs = p_.Get().fs;
  const std::string file = Path("20000803.exe");
  ASSERT_TRUE(fs.WriteWholeFile(file, "MZ"));
  EXPECT_TRUE(fs.OpensAlone(file));
  {
    // Held open by another reader that lets others read too, as a virus scanner or a viewer does.
    HANDLE h = CreateFileW(Wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_TRUE(fs.CanOpenForRead(file));
    EXPECT_FALSE(fs.OpensAlone(file));
    CloseHandle(h);
  }
  EXPECT_TRUE(fs.OpensAlone(file));
  EXPECT_FALSE(fs.OpensAlone(Path("missing")));
  EXPECT_FALSE(fs.OpensAlone(folder_));
}

// Every change of read-only, hidden and system sticks as asked, whichever flags the file had: as
// a user who is not root, Wine stores nothing more on a file once it is read-only.
TEST_F(Win32PlatformTest, AttributesAreSetAsAskedFromAnyStart) {
  auto& fs = p_.Get().fs;
  const uint32_t r = platform::kReadOnly, h = platform::kHidden, s = platform::kSystem, rhs = r | h | s;
  const struct {
    uint32_t from, to;
  } cases[] = {{0, rhs}, {rhs, h | s}, {rhs, 0}, {r, s}, {h | s, rhs}, {r | h, r | s}, {rhs, rhs}};
  const std::string file = Path("System.dat");
  ASSERT_TRUE(fs.WriteWholeFile(file, "reg"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    ASSERT_TRUE(fs.SetAttributes(file, c.from));
    ASSERT_EQ(c.from, fs.GetAttributes(file).attributes & rhs);
    EXPECT_TRUE(fs.SetAttributes(file, c.to));
    EXPECT_EQ(c.to, fs.GetAttributes(file).attributes & rhs);
  }
  ASSERT_TRUE(fs.SetAttributes(file, 0));
  EXPECT_FALSE(fs.SetAttributes(Path("missing"), h)) << "a file that is not there";
}

TEST_F(Win32PlatformTest, ShellMovesSeveralFilesIntoAFolderItMakes) {
  auto& fs = p_.Get().fs;
  for (const char* name : {"20000803.exe", "20000803.bat", "20000803.baklst"}) fs.WriteWholeFile(Path(name), name);
  const std::string dest = Path("Nemuris\\20000803");
  const int result = p_.Get().shell.MoveFiles(0, {Path("20000803.exe"), Path("20000803.bat"), Path("20000803.baklst")}, dest);
  EXPECT_EQ(0, result);
  for (const char* name : {"20000803.exe", "20000803.bat", "20000803.baklst"}) {
    EXPECT_EQ(name, fs.ReadWholeFile(dest + "\\" + name).value_or("")) << name;
    EXPECT_FALSE(fs.CanOpenForRead(Path(name))) << name;
  }
  fs.WriteWholeFile(Path("Start.baklst"), "x");
  EXPECT_EQ(0, p_.Get().shell.RenameFile(0, Path("Start.baklst"), Path("Default.baklst")));
  EXPECT_TRUE(fs.CanOpenForRead(Path("Default.baklst")));
}

TEST_F(Win32PlatformTest, CodePageIs932AndRefusesWhatItCannotHold) {
  auto& codec = p_.Get().codec;
  EXPECT_EQ(932u, GetACP());
  EXPECT_EQ("\x95\x5C\x83\x5C\x94\x5C", codec.ToSystem("表ソ能").value_or("<error>"));
  EXPECT_EQ("表ソ能", codec.FromSystem("\x95\x5C\x83\x5C\x94\x5C").value_or("<error>"));
  EXPECT_FALSE(codec.ToSystem("한국어").has_value());
  // Windows would give the yen sign the backslash's byte as a look-alike: refused, not bent.
  EXPECT_FALSE(codec.ToSystem("C:\\¥").has_value());
  EXPECT_FALSE(codec.FromSystem("\x81").has_value());
}

// UTF-8 and UTF-16 are converted by our own code (Windows 95 has no CP_UTF8): valid text gives
// what Windows' own UTF-8 conversion gives here, both ways; a broken sequence gives U+FFFD.
TEST(Win32Text, Utf8AndUtf16AgreeWithTheSystemAndMarkBrokenSequences) {
  for (const std::string& text : {std::string(), std::string("C:\\WINDOWS\\Win.ini"), std::string("表ソ能バックアップ"),
                                 std::string("\xF0\xA0\xAE\xB7 (U+20BB7)"), std::string("\xC2\xA5 \xE2\x80\xBE \xEF\xBF\xBD")}) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    win32::WideText system(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), system.data(), n);
    EXPECT_EQ(system, win32::Wide(text)) << text;
    EXPECT_EQ(text, win32::Utf8(system)) << text;
  }
  struct Broken { const char* bytes; win32::WideText wide; };
  for (const Broken& c : {Broken{"a\xC0\xAFz", L"a\xFFFDz"}, Broken{"\xE3\x81", L"\xFFFD"}, Broken{"\x80x", L"\xFFFDx"},
                          Broken{"\xED\xA0\x80", L"\xFFFD"}, Broken{"\xF4\x90\x80\x80", L"\xFFFD"}}) {
    EXPECT_EQ(c.wide, win32::Wide(c.bytes)) << c.bytes;
  }
  EXPECT_EQ("\xEF\xBF\xBD!", win32::Utf8(win32::WideText(L"\xD800!")));
}

TEST_F(Win32PlatformTest, SystemQueries) {
  auto& sys = p_.Get().system;
  EXPECT_EQ(3u, sys.DriveTypeOf("C:\\"));
  EXPECT_TRUE(sys.FreeSpaceOf("C:\\").has_value());
  const std::string win = sys.WindowsDirectory();
  EXPECT_EQ(":\\", win.substr(1, 2));
  EXPECT_NE('\\', win.back());
  EXPECT_EQ('\\', sys.TempPath().back());
  EXPECT_TRUE(sys.ClaimSingleInstance());
}

TEST_F(Win32PlatformTest, MainWindowControlsSitAtTheirTwipPositions) {
  auto& ui = p_.Get().ui;
  auto form = ui.CreateForm(app::FrmMainSpec(), {});
  HWND main = reinterpret_cast<HWND>(form->Handle());
  EXPECT_EQ(L"ねむりす", driver::Text(main));
  RECT client;
  GetClientRect(main, &client);
  EXPECT_EQ(win32::PixelsX(4530), client.right);
  // Each control at its designed place: look them up by the id the toolkit gives (1000 + row).
  const auto& controls = app::FrmMainSpec().controls;
  for (size_t i = 0; i < controls.size(); ++i) {
    const auto& c = controls[i];
    if (c.kind == platform::ControlKind::StatusBar || c.autoSize) continue;
    HWND h = driver::ChildById(main, 1000 + static_cast<int>(i));
    ASSERT_NE(nullptr, h) << c.name;
    const RECT rc = driver::RectIn(h, main);
    EXPECT_EQ(win32::PixelsX(c.left), rc.left) << c.name;
    EXPECT_EQ(win32::PixelsY(c.top), rc.top) << c.name;
    EXPECT_EQ(win32::PixelsX(c.width), rc.right - rc.left) << c.name;
  }
  // The designed stacking: CmdBackUp above CmdCancel in the same place.
  auto& backup = (*form)("CmdBackUp");
  auto& cancel = (*form)("CmdCancel");
  EXPECT_EQ(backup.Left(), cancel.Left());
  EXPECT_TRUE(backup.Visible());
  backup.SetVisible(false);
  EXPECT_FALSE(backup.Visible());
  auto& list = (*form)("LstBackUpFiles");
  list.AddItem("C:\\Autoexec.bat");
  list.AddItem("C:\\表\\ソ.txt");
  list.SetSelected(1, true);
  EXPECT_EQ(2, list.ListCount());
  EXPECT_EQ("C:\\表\\ソ.txt", list.List(1));
  EXPECT_TRUE(list.Selected(1));
  EXPECT_FALSE(list.Selected(0));
  auto& text = (*form)("TxtBackUpDir");
  text.SetText("C:\\WINDOWS\\Nemuris\\20000803");
  text.SetSelStart(0);
  text.SetSelLength(100);
  EXPECT_EQ(0, text.SelStart());
  EXPECT_EQ(27, text.SelLength());
  form->Close();
}

// A shown window: minimised, it still reports the place it comes back to (Windows parks it at
// -32000 pixels); a bulk change of its list box repaints nothing until it ends.
TEST_F(Win32PlatformTest, MinimisedWindowKeepsItsPlaceAndBulkListChangesHoldTheRepaint) {
  auto& ui = p_.Get().ui;
  auto form = ui.CreateForm(app::FrmMainSpec(), {});
  HWND main = reinterpret_cast<HWND>(form->Handle());
  form->Show();
  form->MoveTo(1500, 1200);
  ui.DoEvents();
  const int left = form->Left(), top = form->Top(), width = form->Width(), height = form->Height();
  EXPECT_NEAR(1500, left, 15);
  EXPECT_NEAR(1200, top, 15);
  EXPECT_GT(width, 4530);  // the inner width and the frame
  const platform::ScreenArea area = ui.WorkArea();
  EXPECT_GE(area.width, width);
  EXPECT_GE(area.height, height);

  ShowWindow(main, SW_MINIMIZE);
  ui.DoEvents();
  ASSERT_TRUE(IsIconic(main));
  EXPECT_EQ(left, form->Left());
  EXPECT_EQ(top, form->Top());
  EXPECT_EQ(width, form->Width());
  ShowWindow(main, SW_RESTORE);
  ui.DoEvents();
  EXPECT_EQ(left, form->Left());

  auto& list = (*form)("LstBackUpFiles");
  HWND box = driver::ChildById(main, driver::ControlIdOf(app::FrmMainSpec(), "LstBackUpFiles"));
  ASSERT_NE(nullptr, box);
  UpdateWindow(main);
  ASSERT_FALSE(GetUpdateRect(box, nullptr, FALSE));
  {
    platform::ListUpdate update(list);
    for (int i = 0; i < 200; ++i) list.AddItem("C:\\DATA\\" + std::to_string(i));
    EXPECT_FALSE(GetUpdateRect(box, nullptr, FALSE)) << "no repaint while the update holds";
  }
  EXPECT_TRUE(GetUpdateRect(box, nullptr, FALSE)) << "one repaint when it ends";
  EXPECT_EQ(200, list.ListCount());
  UpdateWindow(box);
  list.RemoveItem(0);  // the entries in view move up
  EXPECT_TRUE(GetUpdateRect(box, nullptr, FALSE)) << "repainting is back on";
  form->Close();
}

// The main window shown with its progress picture in view: the form, the picture and its window.
struct ShownProgress {
  explicit ShownProgress(platform::Toolkit& ui)
      : form(ui.CreateForm(app::FrmMainSpec(), {})), pic((form->Show(), (*form)("PicProgress"))) {
    pic.SetVisible(true);
    ui.DoEvents();
    box = driver::ChildById(reinterpret_cast<HWND>(form->Handle()), driver::ControlIdOf(app::FrmMainSpec(), "PicProgress"));
    if (box) GetClientRect(box, &rc);
  }
  std::unique_ptr<platform::Form> form;
  platform::Control& pic;
  HWND box = nullptr;
  RECT rc{};
};

// The progress display under a long check: it redraws for every step, and the picture the
// window paints is the last state, not the first and not an overlay of the steps drawn
// between two paints (the bar is drawn in the NOT-XOR pen, so a stroke drawn twice would undo
// itself).
TEST_F(Win32PlatformTest, ProgressPaintsItsLastStateAfterManySteps) {
  auto& ui = p_.Get().ui;
  ShownProgress shown(ui);
  auto& form = shown.form;
  auto& pic = shown.pic;
  HWND box = shown.box;
  ASSERT_NE(nullptr, box);
  const RECT rc = shown.rc;
  ASSERT_GT(rc.right, 40);
  // Pixels near either end, at mid-height: the centred caption never reaches them.
  auto pixels = [&] {
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(box);
    const std::pair<COLORREF, COLORREF> p{GetPixel(dc, 3, rc.bottom / 2), GetPixel(dc, rc.right - 4, rc.bottom / 2)};
    ReleaseDC(box, dc);
    return p;
  };
  const COLORREF back = pixels().first;

  gui::clsProgressBar progress;
  progress.Target(pic);
  progress.MaxValue(1000);
  progress.Infomation(true);
  progress.Plus(0, "正当性検査中...(要時間)");
  for (int i = 1; i <= 500; ++i) progress.Plus(1, "正当性検査中...(" + std::to_string(i) + "/1000)");
  auto [left, right] = pixels();
  EXPECT_NE(back, left) << "the bar covers the left end";
  EXPECT_EQ(back, right) << "half way, the right end is still clear";
  const COLORREF bar = left;

  for (int i = 501; i <= 1000; ++i) progress.Plus(1, "正当性検査中...(" + std::to_string(i) + "/1000)");
  std::tie(left, right) = pixels();
  EXPECT_EQ(bar, left);
  EXPECT_EQ(bar, right) << "the full bar";

  // Back to a short bar: the full one is gone, and a box drawn twice over cancels out.
  pic.ClearSurface();
  pic.FillBoxNotXor(0, 0, 100, 1000, pic.ForeColour());
  std::tie(left, right) = pixels();
  EXPECT_EQ(bar, left);
  EXPECT_EQ(back, right);
  pic.FillBoxNotXor(0, 0, 100, 1000, pic.ForeColour());
  EXPECT_EQ(back, pixels().first);
  // More strokes than the picture keeps waiting for a paint: all of them, in order.
  for (int i = 0; i < 201; ++i) pic.FillBoxNotXor(0, 0, 1000, 1000, pic.ForeColour());
  std::tie(left, right) = pixels();
  EXPECT_EQ(bar, left);
  EXPECT_EQ(bar, right);
  progress.Unload();
  EXPECT_EQ(back, pixels().second);
  form->Close();
}

// What a window shows, pixel by pixel, read from its own DC without asking it to paint. (That
// Wine also hands the drawing to the display before a blocking call is shown by screenshots
// taken while the archiver packs; a Win32 test cannot read the X display itself.)
std::vector<COLORREF> Shown(HWND window) {
  RECT rc;
  GetClientRect(window, &rc);
  std::vector<COLORREF> out;
  HDC dc = GetDC(window);
  for (int y = 0; y < rc.bottom; ++y) {
    for (int x = 0; x < rc.right; ++x) out.push_back(GetPixel(dc, x, y));
  }
  ReleaseDC(window, dc);
  return out;
}
// Counts the paints of one window of this thread.
struct PaintCount {
  static inline int paints = 0;
  static inline HWND watched = nullptr;
  static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->hwnd == watched && m->message == WM_PAINT) ++paints;
    return CallNextHookEx(nullptr, code, wp, lp);
  }
};

// Each new state shows at once, with no message handled in between: a backup run calls the
// archiver right after its caption "圧縮中..." and the archiver keeps the thread for seconds.
// A refresh that leaves the picture as shown paints nothing, and a count moving on under one
// caption waits for the screen's next frame, so the paints of a long run stay bounded: with
// one caption, at most one for each pixel the bar moves.
TEST_F(Win32PlatformTest, ProgressShowsEachNewStateAtOnceAndPaintsOnlyChanges) {
  auto& ui = p_.Get().ui;
  ShownProgress shown(ui);
  auto& form = shown.form;
  auto& pic = shown.pic;
  HWND box = shown.box;
  ASSERT_NE(nullptr, box);
  const RECT rc = shown.rc;

  int& paints = PaintCount::paints;
  PaintCount::watched = box;
  paints = 0;
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, PaintCount::Hook, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);

  gui::clsProgressBar progress;
  progress.Target(pic);
  const int steps = 3000;
  progress.MaxValue(steps + 6);
  progress.Infomation(true);
  progress.Plus(0, "バックアップ準備中...");
  for (int i = 0; i < steps; ++i) progress.Plus(1, "一時フォルダにコピー中...");
  const int copyPaints = paints;
  EXPECT_LE(copyPaints, rc.right + 2) << "one caption: a paint only where the bar moves a pixel";
  EXPECT_GE(copyPaints, 1);
  const std::vector<COLORREF> copying = Shown(box);

  progress.Plus(0, "圧縮中...");
  const std::vector<COLORREF> packing = Shown(box);  // nothing handled in between
  EXPECT_TRUE(copying != packing) << "the new caption shows at once";
  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(packing == Shown(box)) << "what shows is the whole last state";

  // The same state again paints nothing; a moved bar with the same caption paints.
  paints = 0;
  for (int i = 0; i < 100; ++i) progress.Plus(0, "圧縮中...");
  EXPECT_EQ(0, paints);
  progress.Plus(6, "自己解凍書庫に変換中...");
  EXPECT_EQ(1, paints);
  UnhookWindowsHookEx(hook);
  progress.Unload();
  form->Close();
}

// A yield between the items of a long operation may skip its look at the queue just after one
// that found it empty, but never for long: a posted click gets in at the next yield once the
// moment has passed, and a plain DoEvents always looks.
TEST_F(Win32PlatformTest, YieldsBetweenItemsStillLetMessagesIn) {
  auto& ui = p_.Get().ui;
  std::vector<std::string> clicks;
  platform::FormHandlers h;
  h.click = [&](const std::string& name, int) { clicks.push_back(name); };
  auto form = ui.CreateForm(app::FrmMainSpec(), h);
  form->Show();
  HWND main = reinterpret_cast<HWND>(form->Handle());
  HWND button = driver::ChildById(main, driver::ControlIdOf(app::FrmMainSpec(), "CmdBackUp"));
  ASSERT_NE(nullptr, button);
  for (int i = 0; i < 1000; ++i) ui.DoEventsBetweenItems();  // a long check's yields, nothing waiting

  ui.DoEvents();
  PostMessageW(button, BM_CLICK, 0, 0);
  ui.DoEvents();
  EXPECT_EQ(std::vector<std::string>{"CmdBackUp"}, clicks) << "a plain DoEvents right after an empty look";

  ui.DoEvents();
  PostMessageW(button, BM_CLICK, 0, 0);
  Sleep(5);
  ui.DoEventsBetweenItems();
  EXPECT_EQ((std::vector<std::string>{"CmdBackUp", "CmdBackUp"}), clicks) << "a yield once the moment has passed";

  // While yields come back to back, the click still gets in, a moment later.
  PostMessageW(button, BM_CLICK, 0, 0);
  for (int yields = 0; yields < 1000000 && clicks.size() < 3; ++yields) ui.DoEventsBetweenItems();
  EXPECT_EQ(3u, clicks.size());
  form->Close();
}

// Events reach the form's handlers as the user makes them: a click in the list changes the
// selection, a shortcut key chooses its menu item, a toolbar button reports its number.
TEST_F(Win32PlatformTest, UserEventsReachTheHandlers) {
  auto& ui = p_.Get().ui;
  std::vector<std::string> events;
  platform::FormHandlers h;
  h.selectionChange = [&](const std::string& name, int) { events.push_back("select " + name); };
  h.menu = [&](const std::string& menu) { events.push_back("menu " + menu); };
  h.toolbarButton = [&](int button) { events.push_back("toolbar " + std::to_string(button)); };
  h.click = [&](const std::string& name, int) { events.push_back("click " + name); };
  auto form = ui.CreateForm(app::FrmMainSpec(), h);
  form->Show();
  HWND main = reinterpret_cast<HWND>(form->Handle());
  auto& list = (*form)("LstBackUpFiles");
  list.AddItem("C:\\Autoexec.bat");
  list.AddItem("C:\\Config.sys");
  HWND box = driver::ChildById(main, driver::ControlIdOf(app::FrmMainSpec(), "LstBackUpFiles"));
  RECT item;
  SendMessageW(box, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  const LPARAM at = MAKELPARAM(item.left + 5, item.top + 2);
  SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(box, WM_LBUTTONUP, 0, at);
  ui.DoEvents();
  EXPECT_TRUE(list.Selected(1));

  SetForegroundWindow(main);
  SetFocus(box);
  PostMessageW(box, WM_KEYDOWN, VK_F1, 0);
  ui.DoEvents();
  HWND bar = FindWindowExW(driver::ChildById(main, driver::ControlIdOf(app::FrmMainSpec(), "Toolbar")), nullptr,
                           TOOLBARCLASSNAMEW, nullptr);
  ASSERT_NE(nullptr, bar);
  SendMessageW(bar, TB_PRESSBUTTON, 3011, TRUE);
  SendMessageW(GetParent(bar), WM_COMMAND, MAKEWPARAM(3011, BN_CLICKED), reinterpret_cast<LPARAM>(bar));
  PostMessageW(driver::ChildById(main, driver::ControlIdOf(app::FrmMainSpec(), "CmdBackUp")), BM_CLICK, 0, 0);
  ui.DoEvents();
  EXPECT_EQ((std::vector<std::string>{"select LstBackUpFiles", "menu MnuHelpOpen", "toolbar 11", "click CmdBackUp"}),
            events);
  form->Close();
}

// The toolbar as comctl32 4.00 (a bare Windows 95) makes it, with no image list, and as later
// versions make it: every picture on its button, and a click reports the button's number.
TEST_F(Win32PlatformTest, ToolbarWorksWithTheCommonControlsOfABareWindows95) {
  for (const auto controls : {win32::Win32Toolkit::CommonControls::Version400, win32::Win32Toolkit::CommonControls::AsInstalled}) {
    const bool bare = controls == win32::Win32Toolkit::CommonControls::Version400;
    SCOPED_TRACE(bare ? "comctl32 4.00" : "as installed");
    win32::Win32Toolkit ui(controls);
    EXPECT_EQ(!bare, ui.toolbarImageLists());
    std::vector<int> pressed;
    platform::FormHandlers h;
    h.toolbarButton = [&](int button) { pressed.push_back(button); };
    auto form = ui.CreateForm(app::FrmMainSpec(), h);
    form->Show();
    ui.DoEvents();
    HWND main = reinterpret_cast<HWND>(form->Handle());
    HWND bar = FindWindowExW(driver::ChildById(main, driver::ControlIdOf(app::FrmMainSpec(), "Toolbar")), nullptr,
                             TOOLBARCLASSNAMEW, nullptr);
    ASSERT_NE(nullptr, bar);
    const auto& design = app::FrmMainSpec().controls;
    const auto toolbar = std::find_if(design.begin(), design.end(), [](const auto& c) { return c.name == "Toolbar"; });
    ASSERT_NE(design.end(), toolbar);
    ASSERT_EQ(static_cast<LRESULT>(toolbar->buttons.size()), SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
    std::set<int> pictures;
    int shown = 0;
    for (size_t i = 0; i < toolbar->buttons.size(); ++i) {
      TBBUTTON b = {};
      ASSERT_TRUE(SendMessageW(bar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b)));
      if (toolbar->buttons[i].separator) continue;
      EXPECT_GE(b.iBitmap, 0) << i;
      pictures.insert(b.iBitmap);
      // The picture is drawn: inside its edges the button is not one plain face.
      RECT rc;
      SendMessageW(bar, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc));
      RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      HDC dc = GetDC(bar);
      std::set<COLORREF> colours;
      for (int y = rc.top + 3; y < rc.bottom - 3; ++y) {
        for (int x = rc.left + 3; x < rc.right - 3; ++x) colours.insert(GetPixel(dc, x, y));
      }
      ReleaseDC(bar, dc);
      if (colours.size() >= 2) ++shown;
    }
    const size_t pictured = static_cast<size_t>(std::count_if(toolbar->buttons.begin(), toolbar->buttons.end(),
                                                              [](const auto& b) { return !b.separator; }));
    EXPECT_EQ(pictured, pictures.size()) << "each button its own picture";
    EXPECT_EQ(static_cast<int>(pictured), shown) << "every picture drawn";
    SendMessageW(GetParent(bar), WM_COMMAND, MAKEWPARAM(3001, BN_CLICKED), reinterpret_cast<LPARAM>(bar));
    ui.DoEvents();
    EXPECT_EQ(std::vector<int>{1}, pressed);
    form->Close();
    ui.DoEvents();
  }
}

// The list check's report: Enter and Esc press its button wherever the focus is, the read-only
// report text (where the dialog opens) included.
TEST_F(Win32PlatformTest, EnterAndEscPressTheReportsButtonWhereverTheFocusIs) {
  auto& ui = p_.Get().ui;
  for (const char* focus : {"TxtFuseiFiles", "CmdOk"}) {
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
      SCOPED_TRACE(std::string(focus) + (key == VK_RETURN ? " Enter" : " Esc"));
      std::vector<std::string> clicks;
      platform::FormHandlers h;
      h.click = [&](const std::string& name, int) { clicks.push_back(name); };
      auto form = ui.CreateForm(backup::FrmFuseiFilesSpec(), h);
      (*form)("TxtFuseiFiles").SetText("\r\nC:\\gone.txt");
      form->Show();
      (*form)(focus).SetFocus();
      ASSERT_TRUE((*form)(focus).HasFocus());
      const HWND target = driver::ChildById(reinterpret_cast<HWND>(form->Handle()),
                                            driver::ControlIdOf(backup::FrmFuseiFilesSpec(), focus));
      PostMessageW(target, WM_KEYDOWN, key, 0);
      ui.DoEvents();
      EXPECT_EQ(std::vector<std::string>{"CmdOk"}, clicks);
      form->Close();
    }
  }
}

// The settings dialog with its machine page in front: an access key reaches only a control
// that is shown, so the keys of the pages behind it change nothing. Alt+A is the key of Apply,
// of the backup page's "close after backup" box and of the PC/AT option: the buttons under the
// pages come first, so it presses Apply.
TEST_F(Win32PlatformTest, AccessKeysReachOnlyThePageInFront) {
  auto& ui = p_.Get().ui;
  std::vector<std::string> clicks;
  platform::FormHandlers h;
  h.click = [&](const std::string& name, int index) { clicks.push_back(name + "(" + std::to_string(index) + ")"); };
  auto form = ui.CreateForm(settings::FrmSettingsSpec(), h);
  for (int page = 0; page < 3; ++page) (*form)("Pic", page).SetVisible(page == 2);
  form->Show();
  const HWND window = reinterpret_cast<HWND>(form->Handle());
  SetForegroundWindow(window);
  const struct {
    char key;
    std::vector<std::string> clicked;
    const char* focus;  // the control that has the focus after the key ("" for any)
  } cases[] = {
      {'D', {}, ""}, {'W', {}, ""}, {'C', {}, ""}, {'N', {}, ""},  // the backup and restore pages' keys
      // PC/&AT and 適用(&A) share the key (終了する(&A) is on a hidden page): the focus goes
      // from one to the next, and neither is pressed.
      {'A', {}, "CmdOk"},
      {'9', {"OptMachine(1)"}, ""},
  };
  ASSERT_TRUE((*form)("OptMachine", 0).HasFocus()) << "the page's first control has the focus";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("Alt+") + c.key);
    clicks.clear();
    PostMessageW(window, WM_SYSKEYDOWN, c.key, 1 << 29);
    ui.DoEvents();
    EXPECT_EQ(c.clicked, clicks);
    if (*c.focus != '\0') {
      EXPECT_TRUE((*form)(c.focus, 1).HasFocus());
    }
    EXPECT_EQ(0, (*form)("chkAfterBackup").Value());
    EXPECT_EQ(1, (*form)("ChkBackupTest").Value());
  }
  form->Close();
}

// A drop from the file manager: WM_DROPFILES with a shell drop handle, on the list and on the
// window itself.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  size_t chars = 1;
  for (const auto& p : paths) chars += p.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  for (const auto& p : paths) {
    std::copy(p.begin(), p.end(), out);
    out += p.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST_F(Win32PlatformTest, DroppedFilesReachTheHandler) {
  std::vector<std::pair<std::string, std::vector<std::string>>> drops;
  platform::FormHandlers h;
  h.drop = [&](const std::string& name, const std::vector<std::string>& files) { drops.push_back({name, files}); };
  auto form = p_.Get().ui.CreateForm(app::FrmMainSpec(), h);
  HWND main = reinterpret_cast<HWND>(form->Handle());
  HWND list = driver::ChildById(main, driver::ControlIdOf(app::FrmMainSpec(), "LstBackUpFiles"));
  SendMessageW(list, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({L"C:\\a.txt", L"C:\\表\\ソ.txt"})), 0);
  SendMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({L"C:\\list.baklst"})), 0);
  ASSERT_EQ(2u, drops.size());
  EXPECT_EQ("LstBackUpFiles", drops[0].first);
  EXPECT_EQ((std::vector<std::string>{"C:\\a.txt", "C:\\表\\ソ.txt"}), drops[0].second);
  EXPECT_EQ("", drops[1].first);
  EXPECT_EQ((std::vector<std::string>{"C:\\list.baklst"}), drops[1].second);
  EXPECT_NE(0, GetWindowLongW(list, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_NE(0, GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  form->Close();
}

TEST_F(Win32PlatformTest, MessageBoxIsFoundAndAnsweredByTheDriver) {
  auto& ui = p_.Get().ui;
  driver::BoxAnswerer answer(GetCurrentProcessId(), L"保存しますか", L"いいえ(&N)");
  platform::MessageRequest request;
  request.text = "リストの内容は変更されています。保存しますか？";
  request.icon = platform::MessageIcon::Warning;
  request.buttons = platform::MessageButtons::YesNoCancel;
  EXPECT_EQ(platform::MessageAnswer::No, ui.ShowMessage(nullptr, request));
  EXPECT_TRUE(answer.answered());
  EXPECT_EQ(L"リストの内容は変更されています。保存しますか？", answer.seenText());
}

// Names whose Shift-JIS trail byte is 0x5C go through the A file functions whole: a folder and a
// file made, written, replaced, found and measured, and nothing left behind by the replacement.
TEST_F(Win32PlatformTest, JapaneseNamesWithTrailByteBackslashThroughTheFileFunctions) {
  auto& fs = p_.Get().fs;
  const std::string folder = Path("表");
  const std::string file = folder + "\\ソ.txt";
  ASSERT_TRUE(fs.CreateFolder(folder));
  ASSERT_TRUE(fs.WriteWholeFile(file, "first"));
  ASSERT_TRUE(fs.WriteWholeFile(file, "second text"));
  EXPECT_EQ("second text", fs.ReadWholeFile(file).value_or("<none>"));
  EXPECT_EQ(11, fs.FileLength(file).value_or(-1));
  const auto found = fs.Find(folder + "\\*.*", 0);
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ("ソ.txt", found[0].name);
  EXPECT_TRUE(fs.GetAttributes(file).ok);
  EXPECT_FALSE(fs.FileLength(folder).has_value());
  EXPECT_TRUE(fs.DeleteFile(file));
  EXPECT_TRUE(fs.Find(folder + "\\*.*", 0).empty());
}

// Typing into TxtBackUpDir, an A window: a double-byte character arrives as its lead and trail
// WM_CHAR (or as one WM_IME_CHAR) and must reach the path key filter as one character. 表 and ソ
// end in 0x5C, the backslash's byte: taken apart, the filter would see a backslash.
TEST_F(Win32PlatformTest, ShiftJisTypedIntoTheBackupFolderReachesTheFilterWhole) {
  auto& ui = p_.Get().ui;
  std::unique_ptr<platform::Form> form;
  std::vector<char32_t> seen;
  platform::FormHandlers h;
  h.keyPress = [&](const std::string& name, int, char32_t& key) {
    seen.push_back(key);
    if (name == "TxtBackUpDir") gui::FilterPathKey((*form)("TxtBackUpDir"), key, ui);
  };
  form = ui.CreateForm(app::FrmMainSpec(), h);
  form->Show();
  auto& text = (*form)("TxtBackUpDir");
  HWND box = driver::ChildById(reinterpret_cast<HWND>(form->Handle()),
                               driver::ControlIdOf(app::FrmMainSpec(), "TxtBackUpDir"));
  text.SetText("C:\\");
  text.SetSelStart(3);
  auto type = [&](std::initializer_list<std::pair<UINT, WPARAM>> messages) {
    for (const auto& [msg, wp] : messages) ASSERT_TRUE(PostMessageA(box, msg, wp, 1));
    ui.DoEvents();
  };
  type({{WM_CHAR, 0x95}, {WM_CHAR, 0x5C}});  // 表 as two bytes
  EXPECT_EQ("C:\\表", text.Text());
  EXPECT_EQ(4, text.SelStart());
  type({{WM_CHAR, '\\'}});  // after 表: a separator where none is next to it, let through
  EXPECT_EQ("C:\\表\\", text.Text());
  type({{WM_IME_CHAR, 0x835C}});  // ソ from the input method
  EXPECT_EQ("C:\\表\\ソ", text.Text());
  type({{WM_CHAR, '\\'}, {WM_CHAR, '\\'}});  // the second one lies next to the first: refused
  EXPECT_EQ("C:\\表\\ソ\\", text.Text());
  EXPECT_EQ(7, text.SelStart());
  EXPECT_EQ((std::vector<char32_t>{U'表', U'\\', U'ソ', U'\\', U'\\'}), seen);
  // Carets count characters over double-byte text too.
  text.SetSelStart(3);
  text.SetSelLength(1);
  EXPECT_EQ(3, text.SelStart());
  EXPECT_EQ(1, text.SelLength());
  form->Close();
}

// The dialogs hand over the path the user chose and nothing more: the buffer, preset with a
// longer name, still holds that name's tail past a shorter path's NUL. A multiple selection
// comes as folder NUL name NUL name; one too long for its buffer is refused, never cut.
TEST_F(Win32PlatformTest, FileDialogsGiveTheChosenPathWithoutThePresetsTail) {
  auto& fs = p_.Get().fs;
  const std::string folder = Path("表");
  fs.CreateFolder(folder);
  ASSERT_NE(0u, fs.GetAttributes(folder).attributes & platform::kDirectory);
  for (const char* name : {"y.baklst", "a.txt", "b.txt"}) ASSERT_TRUE(fs.WriteWholeFile(folder + "\\" + name, name));
  const std::string preset(120, 'p');  // longer than every path typed below
  using Outcome = platform::FileDialogResult::Outcome;
  const std::string nul(1, '\0');
  const struct Case {
    bool save;
    uint32_t flags;
    int bufferSize;
    std::string typed;
    Outcome outcome;
    std::set<std::string> chosen;  // the parts between NULs: folder and names
  } cases[] = {
      {true, list::kSaveDialogFlags, 260, folder + "\\abc", Outcome::Ok, {folder + "\\abc"}},
      {true, list::kSaveDialogFlags, 260, folder + "\\y.txt", Outcome::Ok, {folder + "\\y.txt"}},
      {true, list::kSaveDialogFlags, 260, "D:\\list", Outcome::Ok, {"D:\\list"}},
      {false, list::kOpenDialogFlags, 260, folder + "\\y.baklst", Outcome::Ok, {folder + "\\y.baklst"}},
      {false, list::kAddDialogFlags, 8192, folder + "\\a.txt", Outcome::Ok, {folder + "\\a.txt"}},
      {false, list::kAddDialogFlags, 8192, "\"a.txt\" \"b.txt\"", Outcome::Ok, {folder, "a.txt", "b.txt"}},
      {false, list::kAddDialogFlags, static_cast<int>(folder.size()) + 8, "\"a.txt\" \"b.txt\"", Outcome::BufferTooSmall, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " in a buffer of " + std::to_string(c.bufferSize));
    platform::FileDialogRequest request;
    request.save = c.save;
    request.title = "ダイアログの試験";
    request.filter = "すべてのファイル(*.*)|*.*";
    request.initialFolder = folder;
    request.fileName = preset;
    request.flags = c.flags;
    request.maxFileSize = c.bufferSize;
    bool answered = false;
    std::thread user([&] {
      answered = driver::AnswerFileDialog(driver::Process{nullptr, GetCurrentProcessId()}, L"ダイアログの試験",
                                          Wide(c.typed), true, 15000);
    });
    const platform::FileDialogResult result = p_.Get().ui.ShowFileDialog(nullptr, request);
    user.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(c.outcome, result.outcome);
    std::set<std::string> parts;
    for (size_t start = 0; start < result.fileName.size();) {
      const size_t end = std::min(result.fileName.find('\0', start), result.fileName.size());
      parts.insert(result.fileName.substr(start, end - start));
      start = end + 1;
    }
    EXPECT_EQ(c.chosen, parts);
  }
}

}  // namespace
}  // namespace nemuris
