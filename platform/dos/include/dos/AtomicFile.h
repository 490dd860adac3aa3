// Replacing a file whole: the new content goes to a temporary file beside the
// target, is flushed to the disk, and is renamed over the target, so that a
// reader (or a crash) sees either the old file or the new one, never a mix.
// The disk starts writing the content while it is still being written, so
// the flush before the rename waits for little more than the last part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace pm::dos {

// The steps of a save, in order. A test can make any of them fail.
enum class SaveStep { Open, Write, Sync, Close, Rename };

struct SaveFault {
    SaveStep step = SaveStep::Open;
    // For SaveStep::Write: how many bytes reach the temporary file before the
    // write fails.
    size_t bytesBeforeFailure = 0;
};

// The next saves fail as described until reset with std::nullopt.
void SetSaveFaultForTesting(std::optional<SaveFault> fault);

// A watcher learns of a replacement when a copy of a whole file into it
// begins (the file copied is given), when its content is complete, before
// the flush (the temporary file is given), and then whether it took the
// target's place. A reader that wants the new content can start on it while
// the copy runs and the disk catches up. `content` is a descriptor open for
// reading, valid during the call only (-1 at the last two stages). Called
// on the thread that replaces; it must be quick and must not replace a file.
enum class ReplaceStage { CopyBegins, ContentComplete, InPlace, Abandoned };
using ReplaceWatcher = void (*)(const std::filesystem::path& target, int content, ReplaceStage stage);
void SetReplaceWatcher(ReplaceWatcher watcher);

// One replacement of one file. Nothing reaches the target until Commit();
// destroying an uncommitted writer removes its temporary file.
class AtomicWriter {
public:
    AtomicWriter() = default;
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;
    ~AtomicWriter();

    // Each returns 0 or an errno value; after a failure the writer is spent.
    // A file that is replaced keeps its owner and group (as far as the
    // process may give them) and, without a mode, its permissions; a file
    // that is new gets newMode less the umask. With a mode, the result gets
    // exactly that mode (a copy keeps its source's). The temporary file is
    // readable by its owner only until it has its final mode, so a private
    // file is never readable by others, not even for a moment.
    int Open(const std::filesystem::path& target, std::optional<unsigned> mode = std::nullopt, unsigned newMode = 0666);
    int Write(std::span<const uint8_t> bytes);
    // Appends the rest of an open file, copied inside the kernel where the
    // file systems allow it (no trip through this process's memory).
    int CopyFrom(int fd);
    int Commit();

private:
    void Abandon();
    void Wrote(size_t bytes);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    size_t written_ = 0;
    size_t handedToDisk_ = 0;  // bytes whose writing to the disk was started
};

// Replaces target with data, as AtomicWriter does. Returns 0 or an errno value.
int WriteFileAtomic(const std::filesystem::path& target, std::span<const uint8_t> data,
                    std::optional<unsigned> mode = std::nullopt, unsigned newMode = 0666);

}  // namespace pm::dos
