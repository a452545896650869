// Runs started again in one process, as the window program and the in-process driver start
// them: a case run a second time, or after another case, writes the files a run of its own in
// a fresh process writes, to the last digit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "common/batch.h"
#include "common/channel_case.h"
#include "run/runstart.h"

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

// The channel of 4 x 3 columns and a few iterations or steps of each computation.
struct RunCase {
  const char* name;
  const char* lines;  // task letters and options
  const char* timei;  // "" for none
};

const RunCase kFlow = {"flow", "F 2 UW\nK 1 12\nW 1 50\n", ""};
// Three steps of the sediment loop; the time series asks for the mean depth and the bed shear
// (items r and o), whose run averages the loop writes to "boogie" at its end.
const RunCase kSediment = {"sediment", "F 2 US\nK 1 12\nW 1 50\nF 37 2\nF 33 10 3\nS 1 0.0003 0.03\nN 0 1 1.0\n",
                           "O 0 3\nr 0\no 0\no 3\n"};
// Four transient steps with a time series of U in cell 1 and the mean depth.
const RunCase kTransient = {"transient", "F 2 UW\nF 33 1 4\nK 1 4\nW 1 50\n", "O 0 2\nu 1\nr 0\n"};

std::string MakeCase(const RunCase& k) {
  const ChannelCase c = FourByThreeChannel();
  const std::string dir = MakeTempCase(std::string("second-run-") + k.name);
  WriteFile(dir + "/unstruc", ChannelUnstruc(c));
  WriteFile(dir + "/control", ChannelControl(c, k.lines));
  if (*k.timei) WriteFile(dir + "/timei", k.timei);
  return dir;
}

// Every file of the case folder; of "boogie" the lines that do not depend on the clock.
Files FilesOf(const std::string& dir) {
  Files files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::string text = ReadFile(e.path().string());
    if (e.path().filename() == "boogie") {
      std::string kept;
      for (const std::string& line : TextLines(text))
        if (line.find("second") == std::string::npos) kept += line + "\n";
      text = kept;
    }
    files[e.path().filename().string()] = text;
  }
  return files;
}

// The case run by korvu-batch, a process of its own.
Files Alone(const RunCase& k) {
  const std::string dir = MakeCase(k);
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  return FilesOf(dir);
}

// The case run in this process as the window program starts a run (the start-up worker on a
// thread of its own), after whatever ran here before.
Files InThisProcess(const RunCase& k) {
  const std::string dir = MakeCase(k);
  KeepWorkingDir back;
  EXPECT_EQ(chdir(dir.c_str()), 0);
  StartRunThread();
  while (!InitialFinished.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(InitialResult.load(), 0) << Tail(dir + "/boogie", 2000);
  return FilesOf(dir);
}

void ExpectSameFiles(const Files& alone, const Files& here) {
  for (const auto& [name, text] : alone) {
    SCOPED_TRACE(name);
    ASSERT_EQ(here.count(name), 1u);
    EXPECT_EQ(here.at(name), text);
  }
  EXPECT_EQ(here.size(), alone.size());
}

// The same case twice, and a case after a different one (with sediment and the shear and depth
// averages, or transient, before one without): the second run of each pair writes the files of
// its case run alone.
TEST(SecondRun, WritesTheFilesOfItsCaseRunAlone) {
  const std::map<std::string, Files> alone = {
      {kFlow.name, Alone(kFlow)}, {kSediment.name, Alone(kSediment)}, {kTransient.name, Alone(kTransient)}};
  // The sediment case does collect the averages that a run after it must not inherit.
  ASSERT_NE(alone.at(kSediment.name).at("boogie").find("Time-averaged depth: "), std::string::npos);
  const struct {
    RunCase first, second;
  } pairs[] = {
      {kFlow, kFlow},     {kSediment, kSediment}, {kTransient, kTransient},
      {kSediment, kFlow}, {kSediment, kTransient}, {kTransient, kSediment},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::string(p.second.name) + " after " + p.first.name);
    InThisProcess(p.first);
    ExpectSameFiles(alone.at(p.second.name), InThisProcess(p.second));
  }
}

}  // namespace
