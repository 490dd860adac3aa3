// One hand-over thread, started at the first hand-over and joined when the
// process ends. The newest hand-over waits in one slot; the thread takes it,
// runs it without the lock, and posts its end to the host window, which
// takes the result on its own thread.
#include "HostHandOver.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "dos/HostSettings.h"
#include "win/Input.h"
#include "HostSession.h"

namespace pm::wp {

namespace {

class HandOvers {
public:
    ~HandOvers() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            waiting_.reset();
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    ULONG Queue(HostJob job, bool unlessOneWaits = false) {
        // The window that hears of the end belongs to the caller's thread.
        const HWND hwnd = HostWindow();
        std::lock_guard lock(mutex_);
        if (unlessOneWaits && waiting_) return 0;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        waiting_ = Job{++newest_, hwnd, std::move(job)};
        failure_.reset();
        work_.Set(true);
        wake_.notify_all();
        return newest_;
    }

    void Take(ULONG number) {
        std::optional<std::string> failure;
        {
            std::lock_guard lock(mutex_);
            if (number != newest_ || !failure_ || failure_->first != number) return;
            failure = std::move(failure_->second);
            failure_.reset();
            work_.Set(false);
        }
        if (!failure->empty()) dos::ReportOnce(*failure);
    }

    void Cancel() {
        std::unique_lock lock(mutex_);
        ++newest_;
        waiting_.reset();
        failure_.reset();
        work_.Set(false);
        RunIdle(lock);
    }

    void WhenIdle(std::function<void()> fn) {
        std::unique_lock lock(mutex_);
        idle_.push_back(std::move(fn));
        RunIdle(lock);
    }

private:
    struct Job {
        ULONG number = 0;
        HWND hwnd = NULLHANDLE;
        HostJob run;
    };

    // Calls what waits for the host to be idle, when it is (under the lock,
    // which is let go meanwhile).
    void RunIdle(std::unique_lock<std::mutex>& lock) {
        if (running_ || waiting_ || idle_.empty()) return;
        std::vector<std::function<void()>> idle;
        idle.swap(idle_);
        lock.unlock();
        for (const auto& fn : idle) fn();
        lock.lock();
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || waiting_; });
            if (stopping_) return;
            Job job = std::move(*waiting_);
            waiting_.reset();
            running_ = true;
            lock.unlock();
            std::string failure = job.run();
            lock.lock();
            running_ = false;
            RunIdle(lock);
            if (job.number != newest_) continue;  // overtaken while it ran
            failure_.emplace(job.number, std::move(failure));
            // Posted without the lock, which the window's thread takes.
            lock.unlock();
            const bool posted = job.hwnd && WinPostMsg(job.hwnd, kHostMsgHandedOver, MPFROMLONG(job.number), MPVOID);
            lock.lock();
            if (posted || !failure_ || failure_->first != job.number) continue;
            // No window to hear of it: told from here.
            if (!failure_->second.empty()) dos::ReportOnce(failure_->second);
            failure_.reset();
            work_.Set(false);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stopping_ = false;
    win::HandedOffWork work_;  // the driver runs no further step while it is pending
    ULONG newest_ = 0;
    std::optional<Job> waiting_;
    bool running_ = false;
    std::vector<std::function<void()>> idle_;  // to call once no hand-over waits or runs
    std::optional<std::pair<ULONG, std::string>> failure_;
};

// Made at the first use, after the window system's own state, so it is
// destroyed (and its thread joined) before that state goes.
HandOvers& TheHandOvers() {
    static HandOvers handOvers;
    return handOvers;
}

}  // namespace

ULONG HandToHost(HostJob job) { return TheHandOvers().Queue(std::move(job)); }

bool HandToHostUnlessOneWaits(HostJob job) { return TheHandOvers().Queue(std::move(job), true) != 0; }

void TakeHostHandOver(ULONG number) { TheHandOvers().Take(number); }

void CancelHostHandOvers() { TheHandOvers().Cancel(); }

void WhenHostIdle(std::function<void()> fn) { TheHandOvers().WhenIdle(std::move(fn)); }

}  // namespace pm::wp
