#include "shutdown_signals.h"

#include <signal.h>
#include <sys/signalfd.h>

#include <stdexcept>

namespace lxsuite::tray {

ShutdownSignals::ShutdownSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) throw std::runtime_error("cannot block signals");
    fd_ = UniqueFd(signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!fd_) throw std::runtime_error("signalfd failed");
    // A dead client must not kill the host in the middle of a reply.
    ::signal(SIGPIPE, SIG_IGN);
    // A log grown past the file size limit fails its write, which the log
    // reports; the signal would end the host first.
    ::signal(SIGXFSZ, SIG_IGN);
}

int ShutdownSignals::take() {
    signalfd_siginfo info{};
    if (::read(fd_.get(), &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
    return static_cast<int>(info.ssi_signo);
}

}  // namespace lxsuite::tray
