// Quit from the menu and a close request from the window manager, each while the water flow
// computes and the refresh timer runs: the process ends with 0 at once, the log's lines whole.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <sstream>

#include "common/batch.h"
#include "gui/gui_fixture.h"
#include "gui/shell/menu_ids.h"

namespace {

enum class Ending { kQuitCommand, kWindowManagerClose };

struct QuitRun {
  int status = -1;          // exit status of the program
  double seconds = 1e9;     // from the request to the end of the process
  std::string dir;
  std::string errors;       // what the program wrote to stderr
};

// Runs the program in a child process of its own (it ends the process), computing the
// channel with the timer at 1 s, and ends it the given way.
QuitRun RunAndEnd(Ending ending) {
  QuitRun run;
  run.dir = CopyExampleCase("channel");
  ReplaceControlLine(run.dir, "F 2 ", "F 2 U");
  const std::string stamp = run.dir + "/.requested", errors = run.dir + "/.stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    StartProgram(run.dir);
    if (!PumpUntil(StartupFinished, 60000)) _exit(90);
    Post(ID_WATER_FLOW);
    Post(ID_UPDATE_EVERY_1S);
    if (!PumpUntil([] { return Iter.load() > 30; }, 60000)) _exit(91);
    Pump(1100);  // a tick on the way
    char text[64];
    std::snprintf(text, sizeof text, "%.6f\n", MonotonicSeconds());
    WriteFile(stamp, text);
    if (ending == Ending::kQuitCommand)
      Post(ID_QUIT);
    else
      SendWindowManagerClose();
    Pump(5000);
    _exit(92);  // still alive: the request did not end the program
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double ended = MonotonicSeconds();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  if (FileExists(stamp)) run.seconds = ended - std::stod(ReadFile(stamp));
  run.errors = ReadFile(errors);
  return run;
}

// Every line of the log ends with its line end, and every iteration line is whole.
void ExpectLogLinesWhole(const std::string& log) {
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  static const std::regex whole(
      "Iter: \\d+, Resid: ( ?\\d\\.\\d\\de[+-]\\d\\d ){5} ?\\d\\.\\d\\de[+-]\\d\\d");
  std::istringstream in(log);
  int iterations = 0;
  for (std::string l; std::getline(in, l);)
    if (l.rfind("Iter:", 0) == 0) {
      ++iterations;
      EXPECT_TRUE(std::regex_match(l, whole)) << l;
    }
  EXPECT_GT(iterations, 10);
}

}  // namespace

TEST(QuitWhileComputing, QuitCommandAndWindowManagerCloseEndTheProgram) {
  for (Ending ending : {Ending::kQuitCommand, Ending::kWindowManagerClose}) {
    const char* name = ending == Ending::kQuitCommand ? "Quit" : "close request";
    const QuitRun run = RunAndEnd(ending);
    EXPECT_EQ(run.status, 0) << name << "\n" << run.errors;
    EXPECT_LT(run.seconds, 1.0) << name;
    EXPECT_EQ(run.errors.find("AddressSanitizer"), std::string::npos) << name << "\n" << run.errors;
    ExpectLogLinesWhole(ReadFile(run.dir + "/boogie"));
  }
}
