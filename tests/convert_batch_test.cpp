/*
 * Checks BatchTasks, which joins convert tasks whose pictures each come from one decode into
 * fewer, longer tasks for a given concurrency. OneDecode builds such a task for one picture, and
 * Sizes reduces a batch to the number of pictures in each task. The cases check that batches
 * shrink towards the end, that only neighbouring one-decode tasks of one folder are joined, and
 * that a joined task keeps each picture's settings, jobs and arguments.
 */
#include "runner/convert_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillmora {
namespace {

using Arguments = std::vector<std::string>;

// A picture's thumbnail and copy from one decode, as ShareDecode makes it, much shortened.
Task OneDecode(size_t job, const std::string& folder = "/f", uint64_t memory = 10) {
  const std::string name = folder + "/p" + std::to_string(job);
  // Fields in order: the jobs (job and job + 100, so job 1 has {1, 101}), the arguments, the
  // source picture, the memory need, true for a single decode, and no parts.
  return {{job, job + 100},
          {"-respect-parentheses", name + ".jpg", "(", "+clone", "-write", name + "_t.jpg", "+delete", ")", "-quality",
           "5", name + "_a.jpg"},
          name + ".jpg",
          memory,
          true,
          {}};
}

std::vector<size_t> Sizes(const std::vector<Task>& tasks) {
  std::vector<size_t> sizes;
  // A task without parts is one picture, so an unjoined task counts 1 and a joined one counts its
  // number of parts.
  for (const Task& task : tasks) sizes.push_back(task.parts.empty() ? 1 : task.parts.size());
  return sizes;
}

TEST(BatchTasks, JoinsFewerPicturesTowardsTheEndSoThatTheConvertsEndTogether) {
  struct Case {
    size_t tasks;
    unsigned concurrency;
    std::vector<size_t> sizes;
  };
  // 40 tasks at concurrency 2 sum to 7×4 + 3 + 2 + 7×1 = 40, and 8 at concurrency 1 sum to 4 + 2 +
  // 1 + 1; three tasks at concurrency 2 stay single.
  const Case cases[] = {
      {40, 2, {4, 4, 4, 4, 4, 4, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1}},
      {8, 1, {4, 2, 1, 1}},
      {3, 2, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tasks) + " at " + std::to_string(c.concurrency));
    std::vector<Task> tasks;
    for (size_t i = 0; i < c.tasks; ++i) tasks.push_back(OneDecode(i));
    EXPECT_EQ(Sizes(BatchTasks(tasks, c.concurrency)), c.sizes);
  }
}

TEST(BatchTasks, JoinsOnlyNeighbouringOneDecodesOfOneFolder) {
  // A convert runs in its pictures' folder: the folders must be there.
  const std::filesystem::path base = std::filesystem::temp_directory_path() / "quillmora-batch-test";
  for (const char* name : {"f", "g"}) std::filesystem::create_directories(base / name);
  std::vector<Task> tasks;
  for (size_t i = 0; i < 16; ++i) tasks.push_back(OneDecode(i, (base / (i < 10 ? "f" : "g")).string()));
  tasks[3].oneDecode = false;  // a line alone
  // Tasks 0–2 join and task 3 stays alone; 4–7 and 8–9 join up to the end of folder f; then 10–12
  // join in g and 13–15 stay single, 16 in all.
  EXPECT_EQ(Sizes(BatchTasks(tasks, 1)), (std::vector<size_t>{3, 1, 4, 2, 3, 1, 1, 1}));
  std::filesystem::remove_all(base);
}

TEST(BatchTasks, KeepsEachPicturesSettingsInItsParenthesesAndItsOwnTask) {
  const std::vector<Task> joined =
      BatchTasks({OneDecode(1, "/f", 30), OneDecode(2, "/f", 20), OneDecode(3), OneDecode(4)}, 1);
  ASSERT_EQ(joined.size(), 3u);
  const Task& task = joined[0];
  // Only the last picture keeps its plain output at the end; the earlier one is wrapped in
  // parentheses and writes its output with -write and +delete inside them.
  const Arguments expected = {"-respect-parentheses",
                              "(",
                              "/f/p1.jpg",
                              "(",
                              "+clone",
                              "-write",
                              "/f/p1_t.jpg",
                              "+delete",
                              ")",
                              "-quality",
                              "5",
                              "-write",
                              "/f/p1_a.jpg",
                              "+delete",
                              ")",
                              "/f/p2.jpg",
                              "(",
                              "+clone",
                              "-write",
                              "/f/p2_t.jpg",
                              "+delete",
                              ")",
                              "-quality",
                              "5",
                              "/f/p2_a.jpg"};
  EXPECT_EQ(task.arguments, expected);
  EXPECT_EQ(task.jobs, (std::vector<size_t>{1, 101, 2, 102}));
  // The largest need of the joined pictures, 30, not their sum of 50.
  EXPECT_EQ(task.memoryNeed, 30u);  // one picture after the other
  ASSERT_EQ(task.parts.size(), 2u);
  EXPECT_EQ(task.parts[1].arguments, OneDecode(2, "/f", 20).arguments);
}

}  // namespace
}  // namespace quillmora
