// Writes that fail and runs that are killed while writing: a run whose files cannot be
// written whole ends with "cannot write file ..." and a non-zero code, and the files a later
// run reads back are always either the previous whole file or the new whole file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "common/batch.h"
#include "common/channel_case.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// Every regular file of a directory by name.
Files Snapshot(const std::string& dir) {
  Files files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().filename().string()] = ReadFile(e.path().string());
  return files;
}

std::string CaseWith(const Files& files, const std::string& name) {
  const std::string dir = MakeTempCase(name);
  for (const auto& [file, text] : files) WriteFile(dir + "/" + file, text);
  return dir;
}

// Each file that existed before the run is unchanged or equal to what a complete run wrote;
// a run that ended by itself leaves no temporary file behind.
void ExpectOldOrNew(const Files& before, const Files& complete, const Files& after, const std::string& what,
                    bool ended = true) {
  for (const auto& [file, text] : before) {
    auto a = after.find(file);
    ASSERT_NE(a, after.end()) << what << ": " << file << " is gone";
    if (a->second == text) continue;
    auto c = complete.find(file);
    EXPECT_TRUE(c != complete.end() && a->second == c->second)
        << what << ": " << file << " is neither the previous file nor the new one (" << a->second.size() << " bytes)";
  }
  for (const auto& [file, text] : after) EXPECT_FALSE(ended && EndsWith(file, ".tmp")) << what << ": " << file << " left";
}

struct WritingTask {
  const char* name;
  Files inputs;  // the case, with earlier results in place
};

std::vector<WritingTask> WritingTasks() {
  ChannelCase c = FourByThreeChannel();
  const std::string grid = ChannelUnstruc(c);
  const std::string flow = "F 70 1\nK 1 20\nW 1 50\nF 263 2 1\n";
  const Files earlier = {{"unstruc", grid}, {"result.end", "earlier result\n"}, {"bedres.t", "earlier bedres\n"}};
  auto with = [&](const std::string& control, Files extra = {}) {
    Files f = earlier;
    f["control"] = control;
    for (auto& [k, v] : extra) f[k] = v;
    return f;
  };
  return {
      {"water flow", with(ChannelControl(c, "F 2 UWMX\n" + flow))},
      {"binary result", with(ChannelControl(c, "F 2 UWMX\nF 48 15\n" + flow), {{"resultb", "earlier\n"}})},
      {"grid file", with(ChannelControl(c, "F 2 UHX\n"))},
      {"full state", with(ChannelControl(c, "F 2 UJX\n"), {{"alldata.0", "earlier\n"}})},
      {"result outputs", with(ChannelControl(c, "F 2 UMX\n"))},
      {"generated grid", with(GeneratedChannelControl(c, "F 2 YHX\n"), {{"koosurf", ChannelKoosurfText(c)}})},
  };
}

// Under a file-size limit below the largest file a task writes (ulimit -f, SIGXFSZ ignored),
// each task ends non-zero with "cannot write file ..." and leaves every earlier file whole.
TEST(WriteFailure, FileSizeLimitEndsEveryWritingTask) {
  for (const WritingTask& t : WritingTasks()) {
    const std::string full = CaseWith(t.inputs, "write-full");
    ASSERT_EQ(RunBatch(full, 120), 0) << t.name << "\n" << Tail(full + "/boogie", 800);
    const Files complete = Snapshot(full);
    size_t largest = 0;
    for (const auto& [file, text] : complete)
      if (file != "boogie" && (!t.inputs.count(file) || t.inputs.at(file) != text)) largest = std::max(largest, text.size());
    ASSERT_GT(largest, 512u) << t.name;

    const std::string dir = CaseWith(t.inputs, "write-limit");
    BatchLimits limits;
    limits.file_size = static_cast<long>(largest / 2);
    limits.stderr_path = MakeTempCase("write-stderr") + "/stderr";
    const int code = RunBatch(dir, limits, 120);
    EXPECT_EQ(code, ExitStatus(-3)) << t.name << "\n" << Tail(dir + "/boogie", 800);
    const std::string said = ReadFile(dir + "/boogie") + ReadFile(limits.stderr_path);
    EXPECT_NE(said.find("cannot write file '"), std::string::npos) << t.name << "\n" << Tail(dir + "/boogie", 800);
    ExpectOldOrNew(t.inputs, complete, Snapshot(dir), t.name);
  }
}

// A case directory where not even "boogie" can be written says why on standard error.
TEST(WriteFailure, UnwritableLogIsReportedOnStandardError) {
  const Files inputs = WritingTasks()[0].inputs;
  const std::string dir = CaseWith(inputs, "write-nolog");
  BatchLimits limits;
  limits.file_size = 0;
  limits.stderr_path = MakeTempCase("write-stderr") + "/stderr";
  EXPECT_EQ(RunBatch(dir, limits, 60), ExitStatus(-3));
  EXPECT_NE(ReadFile(limits.stderr_path).find("boogie"), std::string::npos) << ReadFile(limits.stderr_path);
  ExpectOldOrNew(inputs, {}, Snapshot(dir), "no log");
}

// A run killed from outside at ten moments spread over its writing leaves "result.end",
// "bedres.t" and "unstruc" each either the previous whole file or the new whole file.
TEST(WriteFailure, KilledRunLeavesPreviousOrNewFiles) {
  ChannelCase c = FourByThreeChannel();
  c.nx = 24;
  c.ny = 6;
  c.nz = 6;
  // H after W and M rewrites the grid file after the results: the kills meet all three.
  const std::string control = ChannelControl(c, "F 2 UWMHX\nF 70 1\nK 1 8\nW 1 50\nF 263 2 1\n");
  Files inputs = {{"control", control}, {"unstruc", ChannelUnstruc(c)}};
  // The previous files: a shorter run of the same case.
  {
    const std::string earlier = CaseWith(inputs, "kill-earlier");
    WriteFile(earlier + "/control", ChannelControl(c, "F 2 UWMX\nF 70 1\nK 1 2\nW 1 50\nF 263 2 1\n"));
    ASSERT_EQ(RunBatch(earlier, 120), 0) << Tail(earlier + "/boogie", 800);
    for (const char* f : {"result.end", "bedres.t"}) inputs[f] = ReadFile(earlier + "/" + f);
    ASSERT_FALSE(inputs["bedres.t"].empty());
  }
  const std::string full = CaseWith(inputs, "kill-full");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunBatch(full, 120), 0) << Tail(full + "/boogie", 800);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Files complete = Snapshot(full);
  ASSERT_NE(complete.at("result.end"), inputs.at("result.end"));

  for (int k = 1; k <= 10; ++k) {
    const std::string dir = CaseWith(inputs, "kill");
    const int pid = StartBatch(dir);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds * k / 11.0));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const Files after = Snapshot(dir);
    Files kept;
    for (const char* f : {"result.end", "bedres.t", "unstruc"}) kept[f] = inputs.at(f);
    ExpectOldOrNew(kept, complete, after, "kill " + std::to_string(k), false);
  }
}

}  // namespace
