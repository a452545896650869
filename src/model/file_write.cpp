#include "model/file_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>

#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"

void WriteFailedExit(const std::string& name) {
  if (!LogTry("cannot write file '%s'\n", name.c_str())) std::fprintf(stderr, "cannot write file '%s'\n", name.c_str());
  EndProcess(-3);
}

void OpenFailedExit(const std::string& name, const char* status) {
  if (status)
    SetStatusText(status);
  else
    SetStatusText(("cannot open file '" + name + "' ").c_str());
  if (!LogTry("cannot open file '%s'\n", name.c_str())) std::fprintf(stderr, "cannot open file '%s'\n", name.c_str());
  EndProcess(-3);
}

std::string WholeFileTemp(const std::string& name) { return name + ".tmp"; }

FILE* OpenWhole(const std::string& name, std::string* temp, const char* mode) {
  *temp = WholeFileTemp(name);
  // A name held by something that is no file (a directory) cannot be written, as an open of
  // the name itself would find.
  struct stat st;
  if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  return std::fopen(temp->c_str(), mode);
}

bool CloseFile(FILE* f, const std::string& name, const std::string& temp) {
  if (!f) return true;
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  // The data reach the disk before the name does: a crash after the rename finds the new
  // file whole.
  if (ok && !temp.empty()) ok = fsync(fileno(f)) == 0;
  ok = std::fclose(f) == 0 && ok;
  if (temp.empty()) return ok;
  if (ok && std::rename(temp.c_str(), name.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

void CloseOrExit(FILE* f, const std::string& name, const std::string& temp) {
  if (!CloseFile(f, name, temp)) WriteFailedExit(name);
}
