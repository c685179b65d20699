// Runs the programs under the launcher, as a user does.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

namespace {

// `status` is the raw word from wait4, not an exit code. Zero means that the shell exited normally
// with 0, so the tests compare it with 0 and nothing else.
struct job {
  int status;
  std::string out, err;
  double peak_bytes;  // of its largest process
};

std::string contents(std::FILE* file) {
  std::string text;
  // The child wrote through the same open file and left the shared offset at the end.
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

job shell(const std::string& command) {
  // Files take any amount of output, so the parent can wait for the child before it reads. With
  // pipes, a child that filled one would block and the wait would not end.
  std::FILE *out = std::tmpfile(), *err = std::tmpfile();
  const pid_t child = fork();
  if (child == 0) {
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    execlp("sh", "sh", "-c", command.c_str(), nullptr);
    // Reached when exec fails. `_exit` skips the exit handlers and the stdio buffers copied from
    // the test process, which would otherwise be flushed twice.
    _exit(127);
  }
  int status = -1;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  // Linux gives ru_maxrss in KiB. For the shell and the descendants it waited for, it is the
  // largest single value, not their sum.
  return {status, contents(out), contents(err), static_cast<double>(usage.ru_maxrss) * 1024};
}

std::string launcher(int processes, const std::string& program) {
  // The count follows MPIEXEC directly, so that macro has to end with the launcher's option for
  // the number of processes.
  return MPIEXEC " " + std::to_string(processes) + " '" + program + "'";
}

job launch(int processes, const std::string& program) {
  return shell(launcher(processes, program));
}

// Takes the size lines out of `text`, where each must be exactly once. Under a launcher of another
// MPI implementation every process is process 0 of its own job, and this fails.
std::string without_size_lines(std::string text, int exponent, int processes) {
  const long long n = 1LL << exponent;
  for (int rank = 0; rank < processes; ++rank) {
    for (const auto& [name, size] : {std::pair{"n_", n}, {"m_", 2 * n}, {"k_", n / 1024}}) {
      // With exponent 20 and 4 processes, process 0 has n_0 = 262144, m_0 = 524288 and k_0 = 256.
      const std::string line =
          name + std::to_string(rank) + " = " + std::to_string(size / processes) + " \n";
      const std::size_t at = text.find(line);
      EXPECT_NE(at, std::string::npos) << line << "is not in\n" << text;
      // Erases one occurrence. A repeated line stays in the result and fails the caller's
      // comparison.
      if (at != std::string::npos) text.erase(at, line.size());
    }
  }
  return text;
}

class Converges : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Processes, Converges, testing::Values(1, 2, 4, 6));

TEST_P(Converges, AlongTheKnownPath) {
  const job run = launch(GetParam(), PROGRAM_2_20);
  EXPECT_EQ(run.status, 0) << run.err;

  const std::string number = R"((\d\.\d{6}e[-+]\d\d))";
  const double path[] = {0.807, 0.708, 0.707, 0.707, 0.707, 0.707, 0.0707, 0.00708, 0.00089};
  std::string form = "Problem generation finished \n";
  for (std::size_t it = 0; it < std::size(path); ++it) {
    // `number` holds one group and comes three times per iteration, so iteration `it` owns groups
    // 3 * it + 1 to 3 * it + 3: the pcg residual, the error and the time.
    form += "pcg iteration \\d+ \npcg re " + number + " \nre = " + number + " at iteration " +
            std::to_string(it) + " at time " + number + " \n";
  }
  // The processes print their sizes in no fixed order, so these lines must go before the rest can
  // match a fixed form.
  const std::string progress = without_size_lines(run.out, 20, GetParam());
  std::smatch numbers;
  ASSERT_TRUE(std::regex_match(progress, numbers, std::regex(form))) << progress;
  for (std::size_t it = 0; it < std::size(path); ++it) {
    EXPECT_LE(std::stod(numbers[3 * it + 1]), 0.1);
    EXPECT_NEAR(std::stod(numbers[3 * it + 2]), path[it], 0.1 * path[it]);
  }
}

TEST(Program, NeedsAtMost15DoublesForEachUnknown) {
  // The small run cancels the memory that does not grow with the problem. Its own 1024 unknowns
  // are ignored in the division, an error of about 0.1%. The upper limit of 15 doubles comes to
  // 120 MiB.
  const double bytes = launch(1, PROGRAM_2_20).peak_bytes - launch(1, PROGRAM_2_10).peak_bytes;
  const double doubles = bytes / sizeof(double) / (1 << 20);
  EXPECT_GT(doubles, 6);  // or it was not the solver that was measured
  EXPECT_LE(doubles, 15);
}

TEST(Program, RejectsProcessCountsThatDoNotSplitTheProblem) {
  // 1048576 / 3 rounds down to 349525, which is odd. 1024 unknowns have 1024 / 1024 = 1 nonzero
  // entry, and 1 / 2 rounds down to 0.
  const std::pair<job, std::string> cases[] = {
      {launch(3, PROGRAM_2_20),
       "1048576 unknowns over 3 processes: each process would hold an odd number of them\n"},
      {launch(2, PROGRAM_2_10),
       "1024 unknowns over 2 processes: no process would hold a nonzero entry of the minimiser\n"}};
  for (const auto& [run, reason] : cases) {
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ravelin_mpi: cannot split " + reason);
  }
}

TEST(Program, AtFullSizePrintsItsSizesAndRunsOutOfMemory) {
  const job run = launch(2, PROGRAM_2_40);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(without_size_lines(run.out, 40, 2), "");
  // Each process holds 2^39 unknowns, and 57344 GiB is 56 * 2^40 bytes, so this is 112 bytes or 14
  // doubles for each unknown.
  EXPECT_NE(run.err.find("process 0 is out of memory: it needs 57344.00 GiB\n"), std::string::npos)
      << run.err;
}

TEST(Program, OneProcessOutOfMemoryEndsTheWholeJob) {
  // Process 0 gets a block that fits and goes on to wait in the first reduction.
  const job run = shell(launcher(1, PROGRAM_2_20) + " : -n 1 '" PROGRAM_2_40 "'");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("process 1 is out of memory"), std::string::npos) << run.err;
}

}  // namespace
