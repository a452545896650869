#include "common/batch.h"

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

int RunBatch(const std::string& dir, int timeout_seconds) {
  pid_t pid = fork();
  if (pid < 0) return -1000;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    alarm(timeout_seconds);
    execl(KORVU_BATCH, "korvu-batch", static_cast<char*>(nullptr));
    _exit(127);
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
