#include "common/batch.h"

#include <regex>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The case folders a test program made. They go when every test of the program passed; after
// a failure they stay for the reader and the failure names them. Many tests make their case
// in a child process (a death test, a forked run that ends with _exit), so the names go to a
// list file of the test process that the children append to, not to memory only. A program
// whose process ends without returning to the test runner (a crash, a killed run) leaves them.
class CaseFolders : public testing::EmptyTestEventListener {
 public:
  static CaseFolders& Get() {
    static CaseFolders* folders = [] {
      auto* f = new CaseFolders;
      testing::UnitTest::GetInstance()->listeners().Append(f);  // the runner owns it
      return f;
    }();
    return *folders;
  }
  void Add(const std::string& path) {
    const std::string line = path + "\n";
    const int fd = open(List().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    if (write(fd, line.data(), line.size()) < 0) {  // one short append: whole, even from children
    }
    close(fd);
  }

 private:
  CaseFolders() : owner_(getpid()) {}
  // A death test in the "threadsafe" style runs its test again in a new process started by the
  // test process: its folders go to the list of that parent. A forked child keeps the owner.
  static bool DeathTestChild() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }
  std::string List() const {
    const pid_t owner = DeathTestChild() ? getppid() : owner_;
    return (fs::temp_directory_path() / ("korvu-folders-" + std::to_string(owner))).string();
  }
  std::vector<std::string> Made() const {
    std::vector<std::string> made;
    std::istringstream in(ReadFile(List()));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) made.push_back(line);
    return made;
  }
  void OnTestEnd(const testing::TestInfo& info) override {
    if (getpid() != owner_ || DeathTestChild() || !info.result()->Failed()) return;
    for (const std::string& dir : Made()) std::printf("case folder kept: %s\n", dir.c_str());
  }
  void OnTestProgramEnd(const testing::UnitTest& unit) override {
    if (getpid() != owner_ || DeathTestChild()) return;
    std::error_code ignored;
    if (unit.Passed())
      for (const std::string& dir : Made()) fs::remove_all(dir, ignored);
    fs::remove(List(), ignored);
  }
  const pid_t owner_;
};

// Made before any test runs, in the test process itself, so that children share its list.
[[maybe_unused]] const bool kCaseFoldersReady = (CaseFolders::Get(), true);

}  // namespace

std::string MakeTempCase(const std::string& name) {
  std::string tmpl = (fs::temp_directory_path() / ("korvu-" + name + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  CaseFolders::Get().Add(tmpl);
  return tmpl;
}

KeepWorkingDir::KeepWorkingDir() {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) dir_ = cwd;
}

KeepWorkingDir::~KeepWorkingDir() {
  if (!dir_.empty() && chdir(dir_.c_str()) != 0) std::perror(dir_.c_str());
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool FileExists(const std::string& path) { return fs::exists(path); }

int ParallelThreads() { return std::min(4, omp_get_num_procs()); }

std::map<int, std::vector<double>> ResultCellValues(const std::string& path) {
  std::map<int, std::vector<double>> cells;
  if (!FileExists(path)) return cells;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("C ", 0) != 0) continue;
    std::istringstream fields(line.substr(2));
    int c;
    std::vector<double> v(6);
    fields >> c >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
    cells[c] = v;
  }
  return cells;
}

std::vector<std::vector<double>> ResultCells(const std::string& path) {
  std::vector<std::vector<double>> cells;
  for (const auto& [c, v] : ResultCellValues(path)) cells.push_back(v);
  return cells;
}

void NoFurtherFileCanBeOpened() {
  // A new descriptor is always the lowest free number: a limit at that number refuses it.
  const int lowest = dup(0);
  if (lowest < 0) return;
  close(lowest);
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return;
  r.rlim_cur = static_cast<rlim_t>(lowest);
  setrlimit(RLIMIT_NOFILE, &r);
}

int RunBatch(const std::string& dir, int timeout_seconds) { return RunBatch(dir, BatchLimits{}, timeout_seconds); }

int StartBatch(const std::string& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl(KORVU_BATCH, "korvu-batch", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int RunBatch(const std::string& dir, const BatchLimits& limits, int timeout_seconds) {
  // Standard error through a pipe: the file-size limit does not reach it.
  int pipe_fds[2] = {-1, -1};
  if (!limits.stderr_path.empty() && pipe(pipe_fds) != 0) return -1000;
  pid_t pid = fork();
  if (pid < 0) return -1000;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (limits.file_size >= 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // an ignored signal stays ignored across exec
      rlimit r{static_cast<rlim_t>(limits.file_size), static_cast<rlim_t>(limits.file_size)};
      if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(127);
    }
    if (pipe_fds[1] >= 0) {
      close(pipe_fds[0]);
      if (dup2(pipe_fds[1], 2) < 0) _exit(127);
    }
    alarm(timeout_seconds);
    execl(KORVU_BATCH, "korvu-batch", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pipe_fds[0] >= 0) {
    close(pipe_fds[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(pipe_fds[0]);
    WriteFile(limits.stderr_path, text);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1000;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1000;
}

int RunControl(const std::string& control, std::string* dir, const std::string& name) {
  *dir = MakeTempCase(name);
  WriteFile(*dir + "/control", control);
  return RunBatch(*dir);
}

std::string Tail(const std::string& path, size_t n) {
  std::string s = ReadFile(path);
  return s.size() <= n ? s : s.substr(s.size() - n);
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

std::string RefusalDetail(const std::string& log) {
  if (log.empty() || log.back() != '\n') return "";
  const size_t start = log.rfind('\n', log.size() - 2);
  const std::string line = log.substr(start == std::string::npos ? 0 : start + 1);
  static const std::regex detail(
      "[A-Z]( -?[0-9]+)*(, [^:\n]*)?: read .*, (allowed|rule broken:) .*\n");
  return std::regex_match(line, detail) ? line : "";
}

std::string WithoutRefusalDetail(const std::string& log) {
  return log.substr(0, log.size() - RefusalDetail(log).size());
}

bool IsRefusalLog(const std::string& log, const std::string& expected, bool tail) {
  const std::string detail = RefusalDetail(log);
  const std::string rest = log.substr(0, log.size() - detail.size());
  auto matches = [&](const std::string& m) { return tail ? EndsWith(rest, m) : rest == m; };
  if (matches(expected)) return true;
  // A message without a line end gets one before the detail line.
  return !detail.empty() && (expected.empty() || expected.back() != '\n') && matches(expected + "\n");
}
