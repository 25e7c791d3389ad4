#include "shutdown_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/linux/unique_fd.h"

namespace lxsuite::tray {

struct ShutdownSignals::State {
    lxappaware::platform::UniqueFd fd;
};

ShutdownSignals::ShutdownSignals() : state_(std::make_unique<State>()) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) throw std::runtime_error("cannot block signals");
    state_->fd = lxappaware::platform::UniqueFd(signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!state_->fd) throw std::runtime_error("signalfd failed");
    // A dead client must not kill the host in the middle of a reply.
    ::signal(SIGPIPE, SIG_IGN);
    // A log grown past the file size limit fails its write, which the log
    // reports; the signal would end the host first.
    ::signal(SIGXFSZ, SIG_IGN);
}

ShutdownSignals::~ShutdownSignals() = default;

intptr_t ShutdownSignals::waitable() const { return state_->fd.get(); }

std::string ShutdownSignals::take() {
    signalfd_siginfo info{};
    if (::read(state_->fd.get(), &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return {};
    return "signal " + std::to_string(info.ssi_signo);
}

}  // namespace lxsuite::tray
