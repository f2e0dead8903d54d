// Listen mode from the device to the host: lines written into a pseudo-terminal, a loopback TCP
// connection or a pipe (behind a device of the bench's own) are read by the receive thread, cut at
// CR LF, turned into text and raised as OnData on the host's thread. Throughput in bytes and
// packets per second for short lines and for lines of 4 KiB, against a bare read() loop over the
// same kind of line in the same run; the latency from the last byte written to OnData (median,
// p99); and the resident memory that a flood adds while the host falls behind.
#include "bench/connector/CountingSink.h"
#include "bench/support/RegisteredComponent.h"
#include "connector/control/Connector.h"
#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/PumpingWait.h"
#include "platform/files/UniqueFd.h"
#include "platform/sync/Event.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The bench hands the control a device of its own, as a successful Open would leave it.
class CConnectorTestAccess {
public:
    static void OpenWith(CConnector& control, std::unique_ptr<CBaseIO> device) {
        control.device_.SetDevice(std::move(device));
        control.open_ = true;
    }
};

namespace {

using bench_support::CCountingSink;
using Clock = CCountingSink::Clock;

constexpr HRESULT kTimeout = static_cast<HRESULT>(0x800705B4);
constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800704C7);

// A device over the read end of a pipe: a wait polls it with the cancel event, a read takes what
// is there.
class CPipeDevice final : public CBaseIO {
public:
    explicit CPipeDevice(int readFd) : fd_(readFd) { SetOpen(true); }

    HRESULT Open(const char*, int32_t, const char*) override { return S_OK; }
    HRESULT Close(int32_t) override { return S_OK; }
    HRESULT ReadSync(uint8_t* buffer, int32_t& count, int32_t) override {
        const ssize_t got = read(fd_, buffer, static_cast<size_t>(count));
        count = got > 0 ? static_cast<int32_t>(got) : 0;
        return count > 0 ? S_OK : kTimeout;
    }
    HRESULT WriteSync(const uint8_t*, int32_t& count, int32_t) override {
        count = 0;
        return E_NOTIMPL;
    }
    HRESULT WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable, uint32_t*,
                        int32_t* stateCount) override {
        *stateCount = 0;
        pollfd fds[] = {{fd_, POLLIN, 0}, {cancel->Fd(), POLLIN, 0}};
        poll(fds, 2, timeoutMs);
        if ((fds[1].revents & POLLIN) != 0) {
            return kCancelled;
        }
        dataAvailable = (fds[0].revents & POLLIN) != 0;
        return dataAvailable ? S_OK : kTimeout;
    }
    HRESULT TranslateState(uint32_t, uint32_t*, int32_t* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetState(uint32_t*, int32_t* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT SetState(const uint32_t*, int32_t) override { return S_OK; }
    HRESULT ClearRXBuffer() override { return S_OK; }

private:
    int fd_;
};

const std::string kLine = "The quick brown fox jumps over the lazy dog.\r\n";
constexpr int kLinesPerRound = 1000;

// Writes all bytes to a blocking fd.
void WriteAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            return;
        }
        done += static_cast<size_t>(written);
    }
}

// A raw pseudo-terminal: the bench writes into the master, the reader reads the slave.
class PseudoTerminal {
public:
    PseudoTerminal() {
        int master = -1;
        int slave = -1;
        openpty(&master, &slave, nullptr, nullptr, nullptr);
        master_ = platform::UniqueFd(master);
        slave_ = platform::UniqueFd(slave);
        path_ = ttyname(slave);
        termios raw{};
        tcgetattr(master, &raw);
        cfmakeraw(&raw);
        tcsetattr(master, TCSANOW, &raw);
    }
    const std::string& Path() const { return path_; }
    // What the bare loop reads.
    int BareReader() const { return slave_.Get(); }
    void Write(const std::string& bytes) const { WriteAll(master_.Get(), bytes); }

private:
    platform::UniqueFd master_;
    platform::UniqueFd slave_;
    std::string path_;
};

// kLinesPerRound lines of `lineSize` bytes, CR LF included.
std::string Round(int64_t lineSize) {
    // The sentence without its CR LF, cut or filled up: one CR LF per line, so one packet.
    std::string line = kLine.substr(0, kLine.size() - 2);
    line.resize(static_cast<size_t>(std::max<int64_t>(lineSize, 2)) - 2, 'x');
    line += "\r\n";
    std::string round;
    for (int count = 0; count < kLinesPerRound; ++count) {
        round += line;
    }
    return round;
}

// A TCP connection over 127.0.0.1: the bench listens, the control (or the bare loop) connects, and
// the accepted socket writes the rounds.
class LoopbackTcp {
public:
    LoopbackTcp() : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), size);
        listen(listener_.Get(), 1);
        getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    uint16_t Port() const { return port_; }
    // Takes the connection that the control or the bare reader made.
    void Accept() { writer_ = platform::UniqueFd(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC)); }
    int BareReader() {
        if (!reader_.IsValid()) {
            reader_ = platform::UniqueFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(port_);
            connect(reader_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
            Accept();
        }
        return reader_.Get();
    }
    void Write(const std::string& bytes) const { WriteAll(writer_.Get(), bytes); }

private:
    platform::UniqueFd listener_;
    platform::UniqueFd writer_;
    platform::UniqueFd reader_;
    uint16_t port_ = 0;
};

// A pipe whose read end a CPipeDevice reads.
class Pipe {
public:
    Pipe() {
        int fds[2] = {-1, -1};
        if (pipe2(fds, O_NONBLOCK) == 0) {
            read_ = platform::UniqueFd(fds[0]);
            write_ = platform::UniqueFd(fds[1]);
            fcntl(fds[1], F_SETFL, 0); // the writer blocks while the pipe is full
        }
    }
    int ReadEnd() const { return read_.Get(); }
    // What the bare loop reads.
    int BareReader() const { return read_.Get(); }
    void Write(const std::string& bytes) const { WriteAll(write_.Get(), bytes); }

private:
    platform::UniqueFd read_;
    platform::UniqueFd write_;
};

// A control listening on the pseudo-terminal (as its serial port), on a TCP connection or on a
// pipe, packets cut at CR LF; the calling thread is the host.
class ListeningControl {
public:
    explicit ListeningControl(LoopbackTcp& line) {
        Advise();
        const std::string port = std::to_string(line.Port());
        control_->put_IOType(eTCP);
        control_->put_Host(ComBstr(u"127.0.0.1").Get());
        control_->put_Service(ComBstr(std::u16string(port.begin(), port.end())).Get());
        ready_ = SUCCEEDED(control_->Open());
        line.Accept();
        ready_ = ready_ && SUCCEEDED(control_->StartListen());
    }
    explicit ListeningControl(const PseudoTerminal& line) {
        Advise();
        const ComBstr device(std::u16string(line.Path().begin(), line.Path().end()));
        control_->put_IOType(eCOM);
        control_->put_Device(device.Get());
        ready_ = SUCCEEDED(control_->Open()) && SUCCEEDED(control_->StartListen());
    }
    explicit ListeningControl(const Pipe& pipe) {
        Advise();
        CConnectorTestAccess::OpenWith(*control_, std::make_unique<CPipeDevice>(pipe.ReadEnd()));
        ready_ = SUCCEEDED(control_->StartListen());
    }
    ~ListeningControl() { control_->Close(); }

    bool Ready() const { return ready_; }
    CCountingSink& Sink() { return *sink_; }

    void PumpUntilReceived(size_t count) {
        while (sink_->received < count) {
            MsgWaitForMultipleObjects({}, platform::INFINITE);
            PumpInboundCalls();
        }
    }

private:
    void Advise() {
        control_ = CConnector::Create();
        sink_ = CCountingSink::Create();
        ComPtr<IConnectionPoint> point;
        control_->FindConnectionPoint(DIID__IVarnexEvents, &point);
        DWORD cookie = 0;
        point->Advise(sink_.Get(), &cookie);
        control_->put_UseDelimiter(VARIANT_TRUE);
        control_->put_NoOfBytes(64000);
    }

    ComPtr<CConnector> control_;
    ComPtr<CCountingSink> sink_;
    bool ready_ = false;
};

template <class Source>
void ListenModeThroughput(benchmark::State& state) {
    CoInitialize(nullptr);
    {
        Source line;
        ListeningControl control(line);
        if (!control.Ready()) {
            state.SkipWithError("the control did not start listening");
        }
        const std::string round = Round(state.range(0));
        for (auto _ : state) {
            const size_t target = control.Sink().received + kLinesPerRound;
            std::thread writer([&] { line.Write(round); });
            control.PumpUntilReceived(target);
            writer.join();
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * round.size()));
        state.counters["packets_per_s"] = benchmark::Counter(
            static_cast<double>(state.iterations() * kLinesPerRound), benchmark::Counter::kIsRate);
    }
    CoUninitialize();
}

// The same rounds read with plain read() calls and cut at LF, nothing else.
template <class Source>
void BareReadThroughput(benchmark::State& state) {
    Source line;
    const int reader = line.BareReader();
    const std::string round = Round(state.range(0));
    std::vector<char> buffer(64000);
    for (auto _ : state) {
        std::thread writer([&] { line.Write(round); });
        size_t total = 0;
        size_t lines = 0;
        while (total < round.size()) {
            pollfd fd{reader, POLLIN, 0};
            poll(&fd, 1, -1);
            const ssize_t got = read(reader, buffer.data(), buffer.size());
            if (got <= 0) {
                break;
            }
            lines += static_cast<size_t>(std::count(buffer.begin(), buffer.begin() + got, '\n'));
            total += static_cast<size_t>(got);
        }
        writer.join();
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * round.size()));
    state.counters["packets_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kLinesPerRound), benchmark::Counter::kIsRate);
}

template <class Source>
void LastByteToOnDataLatency(benchmark::State& state) {
    CoInitialize(nullptr);
    {
        Source line;
        ListeningControl control(line);
        if (!control.Ready()) {
            state.SkipWithError("the control did not start listening");
        }
        std::vector<double> latencies;
        for (auto _ : state) {
            const size_t target = control.Sink().received + 1;
            const auto written = Clock::now();
            line.Write(kLine);
            control.PumpUntilReceived(target);
            latencies.push_back(
                std::chrono::duration<double, std::micro>(control.Sink().lastArrival - written).count());
        }
        std::sort(latencies.begin(), latencies.end());
        if (!latencies.empty()) {
            state.counters["median_us"] = latencies[latencies.size() / 2];
            state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        }
    }
    CoUninitialize();
}

// The process's resident memory in bytes.
int64_t ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

// A peer floods 300 MB of short lines over TCP while the host does not pump for a few seconds,
// then pumps until every line arrived: the most resident memory the process gained meanwhile.
void FloodIntoAHostThatFallsBehind(benchmark::State& state) {
    constexpr int64_t kFloodBytes = 300'000'000;
    constexpr auto kBehind = std::chrono::seconds(3);
    CoInitialize(nullptr);
    {
        LoopbackTcp line;
        ListeningControl control(line);
        if (!control.Ready()) {
            state.SkipWithError("the control did not start listening");
        }
        const std::string round = Round(46);
        const int64_t rounds = kFloodBytes / static_cast<int64_t>(round.size());
        for (auto _ : state) {
            const int64_t before = ResidentBytes();
            std::atomic<int64_t> peak{before};
            std::atomic<bool> done{false};
            std::thread sampler([&] {
                while (!done) {
                    peak = std::max(peak.load(), ResidentBytes());
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
            std::thread writer([&] {
                for (int64_t count = 0; count < rounds; ++count) {
                    line.Write(round);
                }
            });
            std::this_thread::sleep_for(kBehind);
            const int64_t behind = peak.load();
            control.PumpUntilReceived(static_cast<size_t>(rounds * kLinesPerRound));
            writer.join();
            done = true;
            sampler.join();
            state.counters["growth_behind_MB"] = static_cast<double>(behind - before) / 1e6;
            state.counters["growth_MB"] = static_cast<double>(peak.load() - before) / 1e6;
        }
    }
    CoUninitialize();
}

// Line sizes: short packets, and packets of 4 KiB.
BENCHMARK_TEMPLATE(BareReadThroughput, PseudoTerminal)->Arg(46)->Arg(4096)->UseRealTime();
BENCHMARK_TEMPLATE(BareReadThroughput, Pipe)->Arg(46)->Arg(4096)->UseRealTime();
BENCHMARK_TEMPLATE(BareReadThroughput, LoopbackTcp)->Arg(46)->Arg(4096)->UseRealTime();
BENCHMARK_TEMPLATE(ListenModeThroughput, PseudoTerminal)->Arg(46)->Arg(4096)->UseRealTime();
BENCHMARK_TEMPLATE(ListenModeThroughput, Pipe)->Arg(46)->Arg(4096)->UseRealTime();
BENCHMARK_TEMPLATE(ListenModeThroughput, LoopbackTcp)->Arg(46)->Arg(4096)->UseRealTime();
BENCHMARK_TEMPLATE(LastByteToOnDataLatency, PseudoTerminal)->UseRealTime();
BENCHMARK_TEMPLATE(LastByteToOnDataLatency, Pipe)->UseRealTime();
BENCHMARK_TEMPLATE(LastByteToOnDataLatency, LoopbackTcp)->UseRealTime();
BENCHMARK(FloodIntoAHostThatFallsBehind)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench_support::RunWithRegisteredComponent(argc, argv, VARNEX_LIBRARY);
}
