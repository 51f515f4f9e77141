// The help file in an outside viewer: F1 in the real nemuris.exe opens Nemuris.hlp through the
// program's own ShellExecute call, and Wine's winhlp32 (started by the prefix's .hlp file type)
// shows its contents topic and, after a click on a jump, the topic the jump names; the last topic
// shows its last line and the index (索引) lists every keyword. Each page is saved as a PNG beside
// the build's bin folder (help-contents.png, help-jump.png, help-last.png, help-index.png,
// help-index-kana.png) so a person can look at the Japanese text. A hidden help file counts as
// missing.
#include "platform/win32/wide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/win32/driver/driver.h"
#include "tests/win32/shipped_bin.h"

namespace nemuris {
namespace {

using driver::Process;

constexpr const char* kKey = "Software\\Kumotobi\\Nemuris";
const std::wstring kInstall = L"C:\\nemuris-help-e2e";
const DWORD kWait = 30000;

std::wstring Here() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\'));
}

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// The help sources, through Wine's Z: drive.
std::wstring SourceFile(const std::string& name) {
  std::wstring p = L"Z:" + Wide(std::string(NEMURIS_HELP_SOURCES) + "/" + name);
  std::replace(p.begin(), p.end(), L'/', L'\\');
  return p;
}

std::vector<std::wstring> SourceLines(const std::string& name) {
  std::ifstream in(SourceFile(name).c_str());
  std::vector<std::wstring> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(Wide(line));
  return lines;
}

// The title of topic `id`: the first line of help/NN-id.txt without "# ".
std::wstring TopicTitle(const std::wstring& id) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(SourceFile("?\?-").append(id).append(L".txt").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return L"";
  FindClose(h);
  std::string name;
  for (wchar_t c : std::wstring(fd.cFileName)) name += static_cast<char>(c);
  const auto lines = SourceLines(name);
  return lines.empty() ? L"" : lines[0].substr(2);
}

// The file name (NN-id.txt) of the last topic.
std::string LastTopicFile() {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(SourceFile("?\?-*.txt").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return "";
  std::wstring last;
  do {
    last = std::max(last, std::wstring(fd.cFileName));
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return std::string(last.begin(), last.end());
}

// What a source line shows: a bullet as "・", a jump as its text.
std::wstring Shown(std::wstring line) {
  if (line.rfind(L"* ", 0) == 0) line = L"・" + line.substr(2);
  for (size_t a; (a = line.find(L"[[")) != std::wstring::npos;) {
    const size_t bar = line.find(L'|', a), end = line.find(L"]]", a);
    if (end == std::wstring::npos) break;
    line = line.substr(0, a) + (bar < end ? line.substr(bar + 1, end - bar - 1) : TopicTitle(line.substr(a + 2, end - a - 2))) +
           line.substr(end + 2);
  }
  return line;
}

HWND ChildWithText(HWND parent, const std::wstring& text) {
  for (HWND h : driver::Descendants(parent)) {
    if (driver::Text(h) == text) return h;
  }
  return nullptr;
}

void SetMachine(const char* value) {
  HKEY key;
  RegCreateKeyA(HKEY_CURRENT_USER, (std::string(kKey) + "\\Machine").c_str(), &key);
  RegSetValueExA(key, "Machine", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
  RegCloseKey(key);
}

// --- a PNG of what the screen shows in a window's rectangle ----------------------------------

uint32_t Crc(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFF) {
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return c;
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  auto be32 = [&](uint32_t v) { for (int s = 24; s >= 0; s -= 8) out += static_cast<char>(v >> s); };
  be32(static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  be32(~Crc(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

bool SaveScreenPng(HWND window, const std::wstring& path) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  const bool copied = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  // Rows of filter byte 0 and RGB, in stored deflate blocks.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw += '\0';
    const uint8_t* row = static_cast<const uint8_t*>(bits) + y * stride;
    for (int x = 0; x < w; ++x) raw += {static_cast<char>(row[x * 3 + 2]), static_cast<char>(row[x * 3 + 1]), static_cast<char>(row[x * 3])};
  }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  if (!copied) return false;
  std::string z = "\x78\x01";
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z += static_cast<char>(at + n >= raw.size() ? 1 : 0);
    z += {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(~n), static_cast<char>(~n >> 8)};
    z += raw.substr(at, n);
  }
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
  const uint32_t adler = b << 16 | a;
  for (int s = 24; s >= 0; s -= 8) z += static_cast<char>(adler >> s);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  for (uint32_t v : {static_cast<uint32_t>(w), static_cast<uint32_t>(h)})
    for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>(v >> s);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", "");
  std::ofstream out(path.c_str(), std::ios::binary);
  out << png;
  return static_cast<bool>(out);
}

// --- the viewer ------------------------------------------------------------------------------

HWND FindViewer(DWORD timeoutMs) {
  const DWORD until = GetTickCount() + timeoutMs;
  do {
    for (HWND h : driver::Windows(Process{})) {
      if (driver::ClassOf(h) == L"MS_WINHELP") return h;
    }
    Sleep(200);
  } while (GetTickCount() < until);
  return nullptr;
}

HWND PageOf(HWND viewer) {
  for (HWND h : driver::Descendants(viewer)) {
    if (driver::ClassOf(h).rfind(L"RichEdit", 0) == 0) return h;
  }
  return nullptr;
}

// The page's text with each paragraph end as one character, as the control counts them.
std::wstring PageText(HWND page) {
  std::wstring t = driver::Text(page);
  std::wstring out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == L'\r' && i + 1 < t.size() && t[i + 1] == L'\n') continue;
    out += t[i] == L'\n' ? L'\r' : t[i];
  }
  return out;
}

bool WaitPageStartsWith(HWND viewer, const std::wstring& title, DWORD timeoutMs) {
  const DWORD until = GetTickCount() + timeoutMs;
  do {
    HWND page = PageOf(viewer);
    if (page && PageText(page).rfind(title, 0) == 0) return true;
    Sleep(200);
  } while (GetTickCount() < until);
  return false;
}

// Clicks the jump whose shown text starts at `index` in the page. Wine's winhlp32 places its
// hotspots by the byte count of the Shift-JIS text, not by characters, so the spot to click is
// the character whose position equals the jump's byte offset.
void ClickJump(HWND page, const std::wstring& text, size_t index) {
  size_t bytes = 0;
  for (size_t i = 0; i < index; ++i) {
    char mb[4];
    const int n = WideCharToMultiByte(932, 0, &text[i], 1, mb, sizeof mb, nullptr, nullptr);
    bytes += n > 0 ? static_cast<size_t>(n) : 1;
  }
  const LRESULT at = SendMessageW(page, EM_POSFROMCHAR, bytes + 1, 0);
  const LPARAM point = MAKELPARAM(LOWORD(at) + 1, HIWORD(at) + 4);
  PostMessageW(page, WM_MOUSEMOVE, 0, point);
  PostMessageW(page, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(page, WM_LBUTTONUP, 0, point);
}

void CloseViewers() {
  for (int round = 0; round < 20; ++round) {
    HWND v = FindViewer(0);
    if (!v) return;
    PostMessageW(v, WM_CLOSE, 0, 0);
    Sleep(500);
  }
}

class HelpEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseViewers();
    CreateDirectoryW(kInstall.c_str(), nullptr);
    SetFileAttributesW((kInstall + L"\\Nemuris.hlp").c_str(), FILE_ATTRIBUTE_NORMAL);
    for (const wchar_t* f : {L"nemuris.exe", L"Unlha32.dll", L"Nemuris.hlp"}) {
      ASSERT_TRUE(CopyFileW((ShippedBin() + L"\\" + f).c_str(), (kInstall + L"\\" + f).c_str(), FALSE)) << f;
    }
    SetMachine("1");
  }
  void TearDown() override {
    CloseViewers();
    for (auto& p : started_) driver::Kill(p);
  }
  HWND StartAndPressF1(Process& p) {
    p = driver::Start(kInstall + L"\\nemuris.exe", L"");
    started_.push_back(p);
    HWND main = driver::WaitWindow(p, L"NemurisForm", L"ねむりす", kWait);
    if (!main) return nullptr;
    SetForegroundWindow(main);
    Sleep(300);
    AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(main, nullptr), TRUE);
    SetFocus(main);
    keybd_event(VK_F1, 0, 0, 0);
    keybd_event(VK_F1, 0, KEYEVENTF_KEYUP, 0);
    return main;
  }
  std::vector<Process> started_;
};

TEST_F(HelpEndToEnd, F1OpensTheContentsInWinhlp32AndAJumpOpensItsTopic) {
  const auto contents = SourceLines("00-contents.txt");
  ASSERT_FALSE(contents.empty());
  const std::wstring title = contents[0].substr(2);
  // The first jump of the contents topic: its target and its shown text.
  std::wstring target, shown;
  for (size_t i = 1; i < contents.size() && target.empty(); ++i) {
    const size_t a = contents[i].find(L"[[");
    if (a == std::wstring::npos || contents[i].rfind(L"K:", 0) == 0) continue;
    const size_t bar = contents[i].find(L'|', a), end = contents[i].find(L"]]", a);
    ASSERT_NE(std::wstring::npos, end);
    target = contents[i].substr(a + 2, std::min(bar, end) - a - 2);
    shown = bar < end ? contents[i].substr(bar + 1, end - bar - 1) : TopicTitle(target);
  }
  ASSERT_FALSE(target.empty()) << "the contents topic has no jump";
  const std::wstring targetTitle = TopicTitle(target);
  ASSERT_FALSE(targetTitle.empty()) << target;

  Process p;
  HWND main = StartAndPressF1(p);
  ASSERT_NE(nullptr, main);
  HWND viewer = FindViewer(kWait);
  ASSERT_NE(nullptr, viewer) << "F1 opened no help viewer";
  EXPECT_EQ(0u, driver::Text(viewer).rfind(L"ねむりす ヘルプ", 0)) << driver::Text(viewer);
  ASSERT_TRUE(WaitPageStartsWith(viewer, title, kWait)) << "the viewer does not show the contents topic";
  HWND page = PageOf(viewer);
  const std::wstring text = PageText(page);
  Sleep(1000);
  EXPECT_TRUE(SaveScreenPng(viewer, Here() + L"\\..\\help-contents.png"));

  const size_t at = text.find(shown, title.size());
  ASSERT_NE(std::wstring::npos, at) << "the jump's text is not on the page";
  ClickJump(page, text, at);
  EXPECT_TRUE(WaitPageStartsWith(viewer, targetTitle, kWait))
      << "the jump to " << std::string(target.begin(), target.end()) << " did not open its topic";
  Sleep(1000);
  EXPECT_TRUE(SaveScreenPng(viewer, Here() + L"\\..\\help-jump.png"));

  driver::Close(main);
  EXPECT_EQ(0u, driver::WaitExit(p, kWait));
}

// The viewer opened on the last topic: its page ends with the last line of the source, which
// the help file keeps out of the last link. Then its index: every keyword of the sources, once.
TEST_F(HelpEndToEnd, TheLastTopicEndsWithItsLastLineAndTheIndexListsEveryKeyword) {
  const std::string file = LastTopicFile();
  ASSERT_FALSE(file.empty());
  const std::wstring id(file.begin() + 3, file.end() - 4);
  const auto lines = SourceLines(file);
  std::wstring lastLine;
  for (const auto& l : lines) {
    if (l.find_first_not_of(L" \t\r") != std::wstring::npos) lastLine = l.substr(0, l.find_last_not_of(L" \t\r") + 1);
  }
  std::set<std::wstring> keywords;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(SourceFile("?\?-*.txt").c_str(), &fd);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  do {
    const std::wstring name = fd.cFileName;
    for (const auto& l : SourceLines(std::string(name.begin(), name.end()))) {
      if (l.rfind(L"K:", 0) != 0) continue;
      for (size_t at = 2; at <= l.size();) {
        const size_t end = std::min(l.find(L';', at), l.size());
        std::wstring k = l.substr(at, end - at);
        k.erase(0, k.find_first_not_of(L' '));
        k.erase(k.find_last_not_of(L" \r") + 1);
        if (!k.empty()) keywords.insert(k);
        at = end + 1;
      }
    }
  } while (FindNextFileW(h, &fd));
  FindClose(h);

  Process v = driver::Start(L"C:\\windows\\winhlp32.exe", L"-i " + id + L" " + kInstall + L"\\Nemuris.hlp");
  started_.push_back(v);
  HWND viewer = FindViewer(kWait);
  ASSERT_NE(nullptr, viewer);
  ASSERT_TRUE(WaitPageStartsWith(viewer, TopicTitle(id), kWait)) << "the viewer does not show the last topic";
  HWND page = PageOf(viewer);
  std::wstring text = PageText(page);
  text.erase(text.find_last_not_of(L"\r") + 1);
  const std::wstring shown = Shown(lastLine);
  EXPECT_EQ(shown, text.substr(text.size() - std::min(text.size(), shown.size())))
      << "the last topic does not end with its last line";
  SendMessageW(page, WM_VSCROLL, SB_BOTTOM, 0);
  Sleep(1000);
  EXPECT_TRUE(SaveScreenPng(viewer, Here() + L"\\..\\help-last.png"));

  HWND button = ChildWithText(viewer, L"索引(&I)");
  ASSERT_NE(nullptr, button) << "the viewer has no index button";
  PostMessageW(button, BM_CLICK, 0, 0);
  HWND list = nullptr, dialog = nullptr;
  for (DWORD until = GetTickCount() + kWait; !list && GetTickCount() < until; Sleep(200)) {
    for (HWND w : driver::Windows(v)) {
      if (driver::ClassOf(w) != L"#32770") continue;
      for (HWND c : driver::Descendants(w)) {
        if (driver::ClassOf(c) == L"ListBox" && SendMessageW(c, LB_GETCOUNT, 0, 0) > 0) list = c, dialog = w;
      }
    }
  }
  ASSERT_NE(nullptr, list) << "the index shows no keywords";
  const std::vector<std::wstring> items = driver::ListItems(list);
  EXPECT_EQ(std::multiset<std::wstring>(keywords.begin(), keywords.end()),
            std::multiset<std::wstring>(items.begin(), items.end()));
  Sleep(1000);
  EXPECT_TRUE(SaveScreenPng(dialog, Here() + L"\\..\\help-index.png"));
  // The Japanese part of the index, from its first hiragana keyword on.
  const auto kana = std::find_if(items.begin(), items.end(), [](const std::wstring& k) { return !k.empty() && k[0] >= L'\u3041'; });
  SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(kana - items.begin()), 0);
  Sleep(500);
  EXPECT_TRUE(SaveScreenPng(dialog, Here() + L"\\..\\help-index-kana.png"));
  PostMessageW(dialog, WM_CLOSE, 0, 0);
}

TEST_F(HelpEndToEnd, AHiddenHelpFileIsReportedMissing) {
  const std::wstring help = kInstall + L"\\Nemuris.hlp";
  ASSERT_TRUE(SetFileAttributesW(help.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN), GetFileAttributesW(help.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  Process p;
  HWND main = StartAndPressF1(p);
  ASSERT_NE(nullptr, main);
  HWND box = driver::WaitMessageBox(p, L"ヘルプ(Nemuris.hlp)が見つかりませんでした。", kWait);
  ASSERT_NE(nullptr, box);
  EXPECT_NE(std::wstring::npos, driver::MessageBoxText(box).find(L"ファイルをダウンロードし直してください。"));
  driver::PressButton(box, L"OK");
  EXPECT_EQ(nullptr, FindViewer(2000)) << "a viewer opened for a hidden file";
  SetFileAttributesW(help.c_str(), FILE_ATTRIBUTE_NORMAL);
  driver::Close(main);
  EXPECT_EQ(0u, driver::WaitExit(p, kWait));
}

}  // namespace
}  // namespace nemuris
