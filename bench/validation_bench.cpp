// The list validation on long lists with many repeats: the program's check against a naive peer
// that compares every pair and yields after each comparison, measured in the same run on the
// in-memory platform. Prints times and the ratio at a size both finish; asserts nothing.
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gui/cls_progress_bar.h"
#include "app/frm_main_form.h"
#include "gui/main_window.h"
#include "list/backup_list.h"
#include "backup/list_validation.h"
#include "tests/support/memory_platform.h"

namespace {

using namespace nemuris;

struct Window {
  Window() : formOwner(p.ui.CreateForm(app::FrmMainSpec(), {})), list((*formOwner)("LstBackUpFiles")),
             window{p.platform, *formOwner, state, list, bar} {
    bar.Target((*formOwner)("PicProgress"));
    p.ui.onModal["FrmFuseiFiles"] = [](testing::MemoryForm& f) { f.Close(); };
  }
  testing::MemoryPlatform p;
  std::unique_ptr<platform::Form> formOwner;
  SharedState state;
  list::BackupList list;
  gui::clsProgressBar bar;
  gui::MainWindow window;
};

// n entries drawn from n/4 distinct files, so about three in four entries repeat another.
void Fill(Window& w, int n, unsigned seed) {
  std::mt19937 rng(seed);
  const int distinct = std::max(1, n / 4);
  for (int i = 0; i < distinct; ++i) w.p.fs.AddFile("C:\\WINDOWS\\SYSTEM\\FILE" + std::to_string(i) + ".DLL", "x");
  for (int i = 0; i < n; ++i)
    w.list.LstBackUpFiles.AddItem("C:\\WINDOWS\\SYSTEM\\FILE" + std::to_string(rng() % distinct) + ".DLL");
}

// The duplicate pass written out as described: every comparison, a yield after each.
void NaiveDuplicatePass(Window& w) {
  platform::Control& box = w.list.LstBackUpFiles;
  const int n = box.ListCount();
  int64_t b = 2 * int64_t{n};
  w.bar.MaxValue(2 * n);
  w.bar.Infomation(true);
  w.bar.Plus(n, "");
  int l = 0, k = 0;
  for (;;) {
    if (l >= box.ListCount()) break;
    if (k != l && box.List(l) == box.List(k)) {
      box.RemoveItem(l);
      --b;
    } else {
      ++k;
    }
    if (k >= box.ListCount()) {
      ++l;
      k = 0;
      w.p.ui.DoEvents();
      w.bar.Plus(1, "正当性検査中...(" + std::to_string(n + l) + "/" + std::to_string(b) + ")");
      continue;
    }
    w.p.ui.DoEvents();
  }
  w.bar.Unload();
}

template <typename F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Program(int n) {
  Window w;
  Fill(w, n, 7);
  return Seconds([&] { backup::RunListValidation(w.window); });
}

double Naive(int n) {
  Window w;
  Fill(w, n, 7);
  return Seconds([&] { NaiveDuplicatePass(w); });
}

}  // namespace

int main() {
  const int both = 8000;
  const double naive = Naive(both);
  const double program = Program(both);
  std::printf("%6d entries: program %.4f s, naive duplicate pass alone %.4f s, ratio %.0fx\n", both, program, naive,
              naive / program);
  const double full = Program(32767);
  std::printf("%6d entries: program %.4f s (naive: quadratic, about %.0f s by extrapolation)\n", 32767, full,
              naive * (32767.0 / both) * (32767.0 / both));
  return 0;
}
