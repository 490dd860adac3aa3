// One loader thread, started at the first request and joined when the
// process ends. Requests and results pass through two slots under one lock:
// the newest request waiting to be decoded, and the newest finished result
// waiting to be taken. A request that arrives during a decode waits in its
// slot, so at most one decode runs and at most one picture waits.
#include "BackgroundLoader.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "win/Input.h"
#include "LockupPicture.h"

namespace pm::wp {

namespace {

struct Request {
    ULONG number = 0;
    HWND hwnd = NULLHANDLE;
    std::string path;
    int cx = 0, cy = 0;
};

struct Finished {
    ULONG number = 0;
    LoadedBackground result;
};

class Loader {
public:
    ~Loader()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    ULONG Request(HWND hwnd, std::string_view path, int cx, int cy)
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { Run(); });
        waiting_ = wp::Request{++newest_, hwnd, std::string(path), cx, cy};
        finished_.reset();  // overtaken: nobody will take it
        SetPending(true);
        wake_.notify_all();
        return newest_;
    }

    std::optional<LoadedBackground> Take(ULONG number)
    {
        std::lock_guard lock(mutex_);
        if (number != newest_ || !finished_ || finished_->number != number)
            return std::nullopt;
        LoadedBackground result = std::move(finished_->result);
        finished_.reset();
        SetPending(false);
        return result;
    }

    void Cancel()
    {
        std::lock_guard lock(mutex_);
        ++newest_;  // whatever is decoding now is overtaken
        waiting_.reset();
        finished_.reset();
        SetPending(false);
    }

    bool Pending()
    {
        std::lock_guard lock(mutex_);
        return pending_;
    }

    void SetHook(std::function<void(std::string_view)> hook)
    {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }

private:
    // The driver runs no further step while a picture is on its way.
    void SetPending(bool pending)
    {
        if (pending == pending_)
            return;
        pending_ = pending;
        if (pending)
            win::BeginHandedOffWork();
        else
            win::EndHandedOffWork();
    }

    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || waiting_; });
            if (stopping_)
                return;
            wp::Request request = std::move(*waiting_);
            waiting_.reset();
            lock.unlock();
            LoadedBackground result;
            result.path = request.path;
            result.picture = LoadScreenPicture(request.path, request.cx, request.cy, &result.error);
            std::function<void(std::string_view)> hook;
            {
                std::lock_guard hookLock(mutex_);
                hook = hook_;
            }
            if (hook)
                hook(request.path);
            lock.lock();
            if (request.number != newest_)
                continue;  // overtaken while it decoded: dropped here
            finished_ = Finished{request.number, std::move(result)};
            lock.unlock();
            WinPostMsg(request.hwnd, kMsgBackgroundReady, MPFROMLONG(request.number), MPVOID);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stopping_ = false;
    bool pending_ = false;
    ULONG newest_ = 0;
    std::optional<wp::Request> waiting_;
    std::optional<Finished> finished_;
    std::function<void(std::string_view)> hook_;
};

// Made at the first use, after the window system's own state, so it is
// destroyed (and its thread joined) before that state goes.
Loader& TheLoader()
{
    static Loader loader;
    return loader;
}

}  // namespace

ULONG RequestBackground(HWND hwndNotify, std::string_view os2Path, int cx, int cy)
{
    return TheLoader().Request(hwndNotify, os2Path, cx, cy);
}

std::optional<LoadedBackground> TakeBackground(ULONG request)
{
    return TheLoader().Take(request);
}

void CancelBackgroundRequests()
{
    TheLoader().Cancel();
}

bool BackgroundPending()
{
    return TheLoader().Pending();
}

void SetBackgroundDecodedHookForTesting(std::function<void(std::string_view os2Path)> hook)
{
    TheLoader().SetHook(std::move(hook));
}

}  // namespace pm::wp
