#include "harness.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "common/channel_case.h"
#include "control/kread.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/process.h"

// The files a reading opens: a reader that ends the process leaves its file open, which the
// program's exit closes. In the harness that exit is a return, so the harness closes them
// (the link wraps fopen and fclose: -Wl,--wrap=fopen,--wrap=fclose).
extern "C" FILE* __real_fopen(const char* name, const char* mode);
extern "C" int __real_fclose(FILE* f);

namespace {

struct ProcessEnded {
  int code;
};

bool tracking = false;
std::set<FILE*>& OpenFiles() {
  static std::set<FILE*> files;
  return files;
}

[[noreturn]] void ThrowProcessEnd(int code) { throw ProcessEnded{code}; }

std::string case_dir;
std::string start_dir;  // the fuzzer's own directory: its corpus and input paths are relative to it

// The case directory goes with the process.
void RemoveCaseDir() {
  if (case_dir.empty()) return;
  nftw(
      case_dir.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

// Arrays of a harness: far below the machine's memory, far above the example cases.
constexpr double kArrayBudget = 512e6;

}  // namespace

extern "C" FILE* __wrap_fopen(const char* name, const char* mode) {
  FILE* f = __real_fopen(name, mode);
  if (f && tracking) OpenFiles().insert(f);
  return f;
}

extern "C" int __wrap_fclose(FILE* f) {
  OpenFiles().erase(f);
  return __real_fclose(f);
}

void StartHarness(bool channel) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  std::string dir = std::string(base) + "/korvu-fuzz-XXXXXX";
  char here[4096];
  if (!getcwd(here, sizeof here) || !mkdtemp(dir.data())) {
    std::perror("korvu fuzz harness: temporary case directory");
    std::abort();
  }
  case_dir = dir;
  start_dir = here;
  std::atexit(RemoveCaseDir);
  SetEndProcessHook([](int code) { ThrowProcessEnd(code); });
  SetArrayMemoryBudget(kArrayBudget);
  ResetArrayPointers();
  if (channel) {
    WriteCaseFile("control", HarnessControl());
    WriteCaseFile("unstruc", HarnessGrid());
  }
}

void WriteCaseFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = __real_fopen((case_dir + "/" + name).c_str(), "wb");
  if (!f) {
    std::perror(name);
    std::abort();
  }
  if (size > 0) std::fwrite(data, 1, size, f);
  __real_fclose(f);
}

void WriteCaseFile(const char* name, const std::string& text) {
  WriteCaseFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void RemoveCaseFile(const char* name) { std::remove((case_dir + "/" + name).c_str()); }

int RunReading(void (*reading)()) {
  int code = 0;
  // The readers open their files by name in the working directory.
  if (chdir(case_dir.c_str()) != 0) std::abort();
  tracking = true;
  try {
    reading();
  } catch (const ProcessEnded& e) {
    code = e.code;
  }
  tracking = false;
  for (FILE* f : OpenFiles()) __real_fclose(f);
  OpenFiles().clear();
  // KORVU_FUZZ_SHOW_LOG=1: the reading's "boogie" and exit code on stderr (to see what one
  // input does: fuzz_<harness> FILE).
  static const bool show = std::getenv("KORVU_FUZZ_SHOW_LOG") != nullptr;
  if (show) {
    if (FILE* f = __real_fopen("boogie", "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) std::fwrite(buf, 1, n, stderr);
      __real_fclose(f);
    }
    std::fprintf(stderr, "[exit code %d]\n", code);
  }
  if (chdir(start_dir.c_str()) != 0) std::abort();
  return code;
}

bool SplitNamedInput(const uint8_t* data, size_t size, std::initializer_list<const char*> names, std::string* name,
                     std::string* text) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
  if (!end) return false;
  const std::string first(reinterpret_cast<const char*>(data), end - data);
  for (const char* n : names)
    if (first == n) {
      *name = first;
      text->assign(reinterpret_cast<const char*>(end + 1), size - (end + 1 - data));
      return true;
    }
  return false;
}

void ReadNamedCaseFile(const std::string& name, const std::string& text, const std::string& extra,
                       void (*reading)()) {
  WriteCaseFile("control", HarnessControl(extra));
  WriteCaseFile(name.c_str(), text);
  RunReading(reading);
  RemoveCaseFile(name.c_str());
}

std::string HarnessControl(const std::string& extra) {
  return "T reader harness\nG 1 64 12 12 1\nF 65 2000 8000 4000 10000 1000\n" + extra;
}

std::string HarnessGrid() { return ChannelUnstruc(FourByThreeChannel()); }

void ReadControlAndGrid() {
  kread();
  ReadUnstructure();
}
