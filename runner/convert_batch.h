#pragma once
// Several pictures in one convert. Starting ImageMagick (loading its libraries and settings) costs about a fifth
// of what a 12-megapixel photo's thumbnail and copy cost; one start for several pictures saves most of it.
#include <vector>

#include "runner/job.h"

namespace quillmora {

/// The most pictures one convert makes.
inline constexpr size_t kPicturesPerConvert = 4;

/// `tasks` with runs of neighbouring one-decode tasks (Task::oneDecode) of one folder joined into one convert
/// each: up to kPicturesPerConvert while many are left, fewer towards the end, so that the `concurrency`
/// converts running at once end close together. A joined task keeps its parts, to run each alone when the
/// joined one fails or says anything. ImageMagick keeps each part's settings to the part.
std::vector<Task> BatchTasks(std::vector<Task> tasks, unsigned concurrency);

}  // namespace quillmora
