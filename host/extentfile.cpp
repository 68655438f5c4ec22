/*
 * Presents scattered byte runs of a volume as one continuous file. The constructor joins adjacent
 * runs and records the file position where each starts; read looks up the run under the current
 * position and copies piece by piece. Reading stops at the stated size or the end of the runs,
 * whichever comes first.
 */
#include "host/extentfile.h"

#include <algorithm>

namespace host {

namespace {

class ExtentFile : public InFile {
public:
    ExtentFile(std::shared_ptr<ByteSource> src, const std::vector<ByteRun>& runs, uint64_t size)
        : src_(std::move(src)), size_(size) {
        // Runs that follow on from each other are read as one.
        for (const ByteRun& r : runs) {
            if (r.length == 0) continue;
            // Runs at 1000 and 1512, the first 512 long, become a single run.
            if (!runs_.empty() && runs_.back().offset + runs_.back().length == r.offset) {
                runs_.back().length += r.length;
            } else {
                starts_.push_back(held_);
                runs_.push_back(r);
            }
            held_ += r.length;
        }
    }
    uint64_t size() const override { return size_; }
    long read(void* buffer, size_t n) override {
        auto* out = static_cast<uint8_t*>(buffer);
        size_t done = 0;
        while (done < n && pos_ < size_ && pos_ < held_) {
            // Finds the last run starting at or before pos_: with starts 0 and 1024, position 1024
            // picks run 1. The first start is 0, so the subtraction cannot go below zero.
            size_t i = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), pos_) - starts_.begin()) - 1;
            uint64_t within = pos_ - starts_[i];
            uint64_t take = std::min<uint64_t>({n - done, runs_[i].length - within, size_ - pos_});
            if (!src_->read(runs_[i].offset + within, out + done, take)) break;
            done += take;
            pos_ += take;
        }
        // Bytes read before a failure are returned first; the next call, getting none, reports -1.
        // At the end of the file the result is 0.
        if (done == 0 && n > 0 && pos_ < size_) return -1;
        return static_cast<long>(done);
    }
    bool seek(uint64_t position) override {
        // Seeking exactly to the end is allowed.
        if (position > size_) return false;
        pos_ = position;
        return true;
    }
    uint64_t tell() const override { return pos_; }

private:
    std::shared_ptr<ByteSource> src_;
    std::vector<ByteRun> runs_;
    std::vector<uint64_t> starts_;   // file position of each run
    uint64_t held_ = 0;              // bytes the runs hold
    uint64_t size_;
    uint64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<InFile> extent_file(std::shared_ptr<ByteSource> src, const std::vector<ByteRun>& runs, uint64_t size) {
    return std::make_unique<ExtentFile>(std::move(src), runs, size);
}

}  // namespace host
