#include "runner/convert_batch.h"

#include <algorithm>
#include <string>

#include "platform/folders.h"

namespace quillmora {
namespace {

constexpr char kScoped[] = "-respect-parentheses";

// One convert for `parts`: each part but the last in parentheses, its picture written and dropped there, so that
// none of its settings or pictures reaches the next.
Task Join(std::vector<Task> parts) {
  Task joined;
  joined.input = parts.front().input;
  joined.arguments = {kScoped};
  for (size_t i = 0; i < parts.size(); ++i) {
    const Task& part = parts[i];
    auto first = part.arguments.begin();
    if (*first == kScoped) ++first;
    if (i + 1 < parts.size()) {
      joined.arguments.push_back("(");
      joined.arguments.insert(joined.arguments.end(), first, part.arguments.end() - 1);
      joined.arguments.insert(joined.arguments.end(), {"-write", part.arguments.back(), "+delete", ")"});
    } else {
      joined.arguments.insert(joined.arguments.end(), first, part.arguments.end());
    }
    joined.jobs.insert(joined.jobs.end(), part.jobs.begin(), part.jobs.end());
    joined.memoryNeed = std::max(joined.memoryNeed, part.memoryNeed);
  }
  joined.parts = std::move(parts);
  return joined;
}

}  // namespace

std::vector<Task> BatchTasks(std::vector<Task> tasks, unsigned concurrency) {
  std::vector<Task> batched;
  for (size_t i = 0; i < tasks.size();) {
    // A share of what is left per convert that shrinks with it: the last ones run alone.
    const size_t size =
        std::clamp<size_t>((tasks.size() - i) / (2 * std::max(concurrency, 1u)), 1, kPicturesPerConvert);
    size_t end = i + 1;
    if (tasks[i].oneDecode) {
      const std::string folder = InputFolder(tasks[i].input);
      while (end < tasks.size() && end - i < size && tasks[end].oneDecode && InputFolder(tasks[end].input) == folder) {
        ++end;
      }
    }
    if (end - i == 1) {
      batched.push_back(std::move(tasks[i]));
    } else {
      batched.push_back(Join({std::make_move_iterator(tasks.begin() + static_cast<std::ptrdiff_t>(i)),
                              std::make_move_iterator(tasks.begin() + static_cast<std::ptrdiff_t>(end))}));
    }
    i = end;
  }
  return batched;
}

}  // namespace quillmora
