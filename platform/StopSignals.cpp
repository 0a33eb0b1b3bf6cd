#include "platform/StopSignals.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <QGuiApplication>
#include <QSessionManager>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace hw {

namespace {

std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

#ifndef _WIN32
// The handler may do next to nothing: it writes a byte here, and the event
// loop hears it on the other end.
int g_wakeFds[2] = {-1, -1};
volatile std::sig_atomic_t g_wakeWriter = -1; // g_wakeFds[0] once it is there

extern "C" void OnStopSignal(int signal) {
    int expected = 0;
    g_stopSignal.compare_exchange_strong(expected, signal);
    const int fd = g_wakeWriter;
    if (fd >= 0) {
        const char byte = 1;
        const ssize_t written = ::write(fd, &byte, 1);
        (void)written; // a full socket already holds a wake-up
    }
}
#endif

void EndEventLoops() {
    // Ends the dialog's loop and any message box's above it; the run then
    // goes on as after "Close": the settings are saved.
    QCoreApplication::exit(StopExitCode());
}

} // namespace

void InstallStopSignals() {
#ifndef _WIN32
    // A signal from now on is never lost: one that comes before the wake-up
    // socket is there is found when it is made.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
#endif
}

void ListenForStopSignals() {
#ifdef _WIN32
    // Windows asks every program before the session ends (logging off, shutting
    // down); the answer comes back at once, and the stop follows as after a
    // termination signal, before the session's end is told.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    QObject::connect(
        application, &QGuiApplication::commitDataRequest, application,
        [](QSessionManager&) { RequestStop(SIGTERM); }, Qt::DirectConnection);
#else
    if (g_wakeFds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_wakeFds) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(g_wakeFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(g_wakeFds[1], bytes, sizeof bytes) > 0) {
        }
        EndEventLoops();
    });
    g_wakeWriter = g_wakeFds[0];
    if (StopRequested())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { EndEventLoops(); }, Qt::QueuedConnection);
#endif
}

bool StopRequested() {
    return g_stopSignal.load() != 0;
}

int StopExitCode() {
    const int signal = g_stopSignal.load();
    return signal == 0 ? 0 : 128 + signal;
}

void RecordStopSignal(int signal) {
    int expected = 0;
    g_stopSignal.compare_exchange_strong(expected, signal);
}

void ClearStopSignal() {
    g_stopSignal = 0;
}

void RequestStop(int signal) {
    RecordStopSignal(signal);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { EndEventLoops(); }, Qt::QueuedConnection);
}

} // namespace hw
