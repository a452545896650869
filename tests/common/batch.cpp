#include "common/batch.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string MakeTempCase(const std::string& name) {
  std::string tmpl = (fs::temp_directory_path() / ("korvu-" + name + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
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
