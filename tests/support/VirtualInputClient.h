// The virtual keyboard and mouse of support/VirtualInput.cpp as a test
// drives them: started on a compositor before the program under test, one
// command at a time, each done once the compositor has it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pm::test {

class VirtualInput {
public:
    // On the compositor of runtimeDir/socket, whose output is cx x cy pixels.
    VirtualInput(const std::string& runtimeDir, const std::string& socket, int cx, int cy) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
            ::setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
            const std::string tool = std::string(TAMRIND_BUILD_DIR) + "/test_virtual_input";
            ::execl(tool.c_str(), "test_virtual_input", std::to_string(cx).c_str(), std::to_string(cy).c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = ::fdopen(out[0], "r");
        ready_ = Answer() == "ready";
    }
    ~VirtualInput() {
        if (to_ >= 0) ::close(to_);
        if (from_) std::fclose(from_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    VirtualInput(const VirtualInput&) = delete;
    VirtualInput& operator=(const VirtualInput&) = delete;

    // The keyboard and the mouse are on the seat.
    bool Ready() const { return ready_; }
    // One command (support/VirtualInput.cpp); true once the compositor has it.
    bool Do(const std::string& command) {
        const std::string line = command + "\n";
        return ready_ && ::write(to_, line.data(), line.size()) == ssize_t(line.size()) && Answer() == "ok";
    }

private:
    std::string Answer() {
        char line[64] = {};
        if (!from_ || !std::fgets(line, sizeof line, from_)) return "";
        const std::string text = line;
        return text.substr(0, text.find('\n'));
    }

    pid_t pid_ = -1;
    int to_ = -1;
    FILE* from_ = nullptr;
    bool ready_ = false;
};

}  // namespace pm::test
