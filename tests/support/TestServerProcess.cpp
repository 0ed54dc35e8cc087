/*
 * Runs the server program as a child process and learns its port from the first line it prints.
 * start() must succeed before endpoint() means anything; pause() and resume() then act on the
 * process by signal, and stop() ends it in whatever state it is.
 */
#include "TestServerProcess.h"

#include "WaitFor.h"

#include <QFile>
#include <csignal>
#include <sys/wait.h>

namespace {

// Applies to each wait separately: start() may take this long to launch and as long again for the
// first line.
constexpr int StartMs = 10000;

} // namespace

TestServerProcess::TestServerProcess(const QString &program) : m_program(program) {}

TestServerProcess::~TestServerProcess()
{
    stop();
}

bool TestServerProcess::start(const QByteArray &accounts, const QStringList &extra)
{
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0")};
    if (!accounts.isEmpty()) {
        // The file closes at the end of this block, which writes it out before the server is
        // started to read it.
        QFile file(m_dir.filePath(QStringLiteral("accounts.txt")));
        if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly) ||
            file.write(accounts) != accounts.size())
            return false;
        arguments << QStringLiteral("--accounts") << file.fileName();
    }
    m_process.setProgram(m_program);
    m_process.setArguments(arguments + extra);
    m_process.start();
    if (!m_process.waitForStarted(StartMs) ||
        !waitUntil([this] { return m_process.canReadLine(); }, StartMs))
        return false;
    m_listening = m_process.readLine().trimmed();
    static const QByteArray Prefix = "listening on 127.0.0.1:";
    m_port = m_listening.startsWith(Prefix) ? m_listening.mid(Prefix.size()).toUShort() : 0;
    return m_port != 0;
}

void TestServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A kill also ends a process that is paused, which a polite request to terminate would not.
    m_process.kill();
    m_process.waitForFinished(StartMs);
}

QString TestServerProcess::endpoint() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

bool TestServerProcess::pause()
{
    const qint64 pid = m_process.processId();
    // The id is 0 when nothing runs, and kill() with 0 would stop the test's own process group.
    if (pid <= 0 || ::kill(pid_t(pid), SIGSTOP) != 0)
        return false;
    // Returns once the child has stopped, or died; WNOWAIT leaves its state for QProcess.
    siginfo_t info{};
    if (::waitid(P_PID, id_t(pid), &info, WSTOPPED | WEXITED | WNOWAIT) != 0)
        return false;
    return info.si_code == CLD_STOPPED;
}

bool TestServerProcess::resume()
{
    const qint64 pid = m_process.processId();
    return pid > 0 && ::kill(pid_t(pid), SIGCONT) == 0;
}

qint64 TestServerProcess::peakMemoryKiB() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmHWM:   5120 kB" yields 5120: the six characters of the label go, then the first word
        // is read.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
