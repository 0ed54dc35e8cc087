// The stand-in server under a login flood from one address: a client from another address logs
// in once a second, before, during and after the flood, and its answer time is compared with the
// one measured before the flood. Afterwards the server's CPU use and memory tell whether it went
// back to idle.
//
//   bench_serverflood [--seconds N] [--loops N] [--rate N] [--random] [--server PATH]
//
// The flood: --loops threads open connections from 127.0.0.1 at --rate connections a second in
// all (0: as fast as they can), each sending a wrong LOGIN and hanging up at once; with --random,
// each sends a burst of random protocol lines instead. The probe logs in from 127.0.0.2.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Options
{
    int seconds = 30;
    int loops = 8;
    int rate = 3300;
    bool random = false;
    QString server = QStringLiteral(PNX_TESTSERVER);
};

constexpr int SettleSeconds = 15;
constexpr int ProbeTimeoutMs = 60000;
constexpr int ReferenceProbes = 10;

bool parse(const QStringList &args, Options *o)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--seconds" && hasValue)
            o->seconds = args[++i].toInt();
        else if (a == "--loops" && hasValue)
            o->loops = args[++i].toInt();
        else if (a == "--rate" && hasValue)
            o->rate = args[++i].toInt();
        else if (a == "--server" && hasValue)
            o->server = args[++i];
        else if (a == "--random")
            o->random = true;
        else
            return false;
    }
    return o->seconds > 0 && o->loops > 0 && o->rate >= 0;
}

class Socket
{
public:
    Socket() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    bool connectFrom(const char *source, quint16 port)
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        return m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0 &&
               ::connect(m_fd, reinterpret_cast<sockaddr *>(&server), sizeof server) == 0;
    }
    bool send(const QByteArray &bytes)
    {
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // The next line without its CR LF; empty when none comes within the time.
    QByteArray line(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n");
            if (end >= 0) {
                const QByteArray text = m_buffer.left(end);
                m_buffer.remove(0, end + 2);
                return text;
            }
            pollfd p{m_fd, POLLIN, 0};
            const int left = timeoutMs - int(clock.elapsed());
            if (left <= 0 || ::poll(&p, 1, left) <= 0)
                return {};
            char chunk[4096];
            const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                return {};
            m_buffer.append(chunk, got);
        }
    }

private:
    int m_fd;
    QByteArray m_buffer;
};

// One real login from another address, in milliseconds: from LOGIN sent to its answer, and from
// the connection's start to that answer; -1 when it does not come.
struct Probe
{
    double login = -1;
    double whole = -1;
};

Probe probeLogin(quint16 port)
{
    Probe p;
    QElapsedTimer whole;
    whole.start();
    Socket s;
    if (!s.connectFrom("127.0.0.2", port) || s.line(ProbeTimeoutMs) != "ACK" ||
        !s.send("PROTOCOL\t2.1\r\n") || s.line(ProbeTimeoutMs) != "ACK")
        return p;
    QElapsedTimer login;
    login.start();
    if (!s.send("LOGIN\talice\tsecret\r\n") || s.line(ProbeTimeoutMs) != "ACK")
        return p;
    p.login = double(login.nsecsElapsed()) / 1e6;
    p.whole = double(whole.nsecsElapsed()) / 1e6;
    s.send("QUIT\r\n");
    s.line(ProbeTimeoutMs); // the server closes: nothing comes
    return p;
}

QByteArray randomField(QRandomGenerator &random)
{
    static const char *const words[] = {
        "alice", "bob",     "secret",   "wrong", "ASV", "PROFILE",          "NICK",
        "PASS",  "ACCOUNT", "parlenox", "users", "P0",  "Bavardia Accueil", "!prive",
        "+o",    "-b",      "10",       "x"};
    if (random.bounded(3) == 0) {
        QByteArray bytes(int(random.bounded(1, 12)), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random.bounded(0x20, 0x7F));
        return bytes;
    }
    return words[random.bounded(int(std::size(words)))];
}

QByteArray randomLines(QRandomGenerator &random)
{
    static const char *const keywords[] = {
        "PROTOCOL", "QUERY",   "REGISTER", "LOGIN",  "SET",     "ASV-PROFILE", "QUIT",
        "PONG",     "ENTER",   "JOIN",     "WRITE",  "AWAY",    "VISIBLE",     "ENUM-C",
        "ENUM-S",   "WRITEPV", "CLOSEPV",  "IGNORE", "PV",      "MODE",        "KICK",
        "BAN",      "ALARM",   "CONSOLE",  "LOGIN",  "REGISTER"};
    QByteArray lines = "PROTOCOL\t2.1\r\n";
    const int count = int(random.bounded(1, 30));
    for (int i = 0; i < count; ++i) {
        QByteArray line = keywords[random.bounded(int(std::size(keywords)))];
        const int fields = int(random.bounded(4));
        for (int f = 0; f < fields; ++f)
            line += '\t' + randomField(random);
        lines += line + "\r\n";
    }
    return lines;
}

void floodLoop(quint16 port, const Options &o, int index, std::atomic<bool> *stop,
               std::atomic<qint64> *opened)
{
    using Clock = std::chrono::steady_clock;
    QRandomGenerator random(quint32(index + 1));
    const auto gap = o.rate > 0 ? std::chrono::nanoseconds(1000000000LL * o.loops / o.rate)
                                : std::chrono::nanoseconds(0);
    auto next = Clock::now();
    while (!stop->load()) {
        {
            Socket s;
            if (s.connectFrom("127.0.0.1", port)) {
                s.send(o.random ? randomLines(random)
                                : QByteArray("PROTOCOL\t2.1\r\nLOGIN\tbob\twrong\r\n"));
                ++*opened;
            }
        } // hung up at once
        if (gap.count() > 0) {
            next += gap;
            std::this_thread::sleep_until(next);
        }
    }
}

struct Usage
{
    double cpuSeconds = 0;
    qint64 rssKiB = 0;
};

Usage usageOf(qint64 pid)
{
    Usage u;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
        if (f.size() > 12)
            u.cpuSeconds =
                double(f[11].toLongLong() + f[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                u.rssKiB = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return u;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double worst(const std::vector<double> &values)
{
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

void printProbes(const char *what, const std::vector<Probe> &probes, double reference)
{
    std::vector<double> login, whole;
    for (const Probe &p : probes) {
        if (p.login >= 0) {
            login.push_back(p.login);
            whole.push_back(p.whole);
        }
    }
    std::printf("%-24s %2zu logins: LOGIN answered in median %8.2f ms (x%.1f), worst %8.2f ms "
                "(x%.1f); from connecting: median %8.2f ms, worst %8.2f ms; %zu unanswered in "
                "%d s\n",
                what, probes.size(), median(login), median(login) / reference, worst(login),
                worst(login) / reference, median(whole), worst(whole), probes.size() - login.size(),
                ProbeTimeoutMs / 1000);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments(), &o)) {
        std::fprintf(stderr, "usage: bench_serverflood [--seconds N] [--loops N] [--rate N] "
                             "[--random] [--server PATH]\n");
        return 2;
    }
    QTemporaryDir dir;
    QFile accounts(dir.filePath(QStringLiteral("accounts.txt")));
    if (!accounts.open(QIODevice::WriteOnly) ||
        accounts.write("alice\tsecret\tF\t1\t1\nbob\tsecret\tH\t1\t1\n") < 0)
        return 1;
    accounts.close();
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(o.server, {"--port", "0", "--accounts", accounts.fileName()});
    if (!server.waitForStarted() || !server.waitForReadyRead(30000))
        return 1;
    const QByteArray listening = server.readLine().trimmed();
    const quint16 port = listening.mid(listening.lastIndexOf(':') + 1).toUShort();
    const qint64 pid = server.processId();
    std::printf("server %s, flood of %s from 127.0.0.1: %d loops, %s, %d s\n",
                listening.constData(), o.random ? "random protocol lines" : "wrong logins", o.loops,
                o.rate > 0 ? qPrintable(QStringLiteral("%1 connections/s").arg(o.rate))
                           : "as fast as they go",
                o.seconds);

    std::vector<Probe> reference;
    std::vector<double> referenceLogins;
    for (int i = 0; i < ReferenceProbes; ++i) {
        reference.push_back(probeLogin(port));
        referenceLogins.push_back(reference.back().login);
    }
    const double ref = median(referenceLogins);
    const Usage idle = usageOf(pid);
    printProbes("before the flood", reference, ref);

    std::atomic<bool> stop = false;
    std::atomic<qint64> opened = 0;
    std::vector<std::thread> loops;
    for (int i = 0; i < o.loops; ++i)
        loops.emplace_back(floodLoop, port, std::cref(o), i, &stop, &opened);
    // Probes go on in their own thread, a second apart, so a slow answer does not make the
    // flood last longer.
    std::vector<Probe> during;
    std::atomic<bool> flooding = true;
    std::thread prober([&] {
        while (flooding.load()) {
            const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            during.push_back(probeLogin(port));
            std::this_thread::sleep_until(next);
        }
    });
    QElapsedTimer flood;
    flood.start();
    std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
    stop = true;
    for (std::thread &t : loops)
        t.join();
    flooding = false;
    const double floodSeconds = double(flood.elapsed()) / 1000;
    const Usage atEnd = usageOf(pid);
    // What the server still does once the flood has stopped, second by second.
    std::vector<Usage> settling{atEnd};
    for (int s = 1; s <= SettleSeconds; ++s) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        settling.push_back(usageOf(pid));
    }
    prober.join(); // its last login may have waited behind the flood
    printProbes("during the flood", during, ref);
    std::printf("flood: %lld connections, %.0f a second; server CPU %.1f s, memory %lld KiB "
                "(idle %lld KiB)\n",
                static_cast<long long>(opened.load()), double(opened.load()) / floodSeconds,
                atEnd.cpuSeconds - idle.cpuSeconds, static_cast<long long>(atEnd.rssKiB),
                static_cast<long long>(idle.rssKiB));
    std::printf("after the flood, each second: server CPU in %% of one core, memory KiB\n");
    for (size_t s = 1; s < settling.size(); ++s)
        std::printf("  %2zu s: %6.1f %%  %8lld\n", s,
                    100 * (settling[s].cpuSeconds - settling[s - 1].cpuSeconds),
                    static_cast<long long>(settling[s].rssKiB));
    std::vector<Probe> after;
    for (int i = 0; i < ReferenceProbes; ++i)
        after.push_back(probeLogin(port));
    printProbes("after the flood settled", after, ref);
    server.kill();
    server.waitForFinished();
    return 0;
}
